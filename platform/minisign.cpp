/*
 * Reads minisign keys and signatures from text and checks data against them with libsodium. The
 * parsers admit only fields of exact length, and the checks rely on that, since libsodium is
 * handed bare pointers. A check compares key ids, then verifies the content's signature, then the
 * global signature over the trusted comment; the first step that fails names the result. Content
 * comes from memory or from a file, and both ways lead to the same answers.
 */
#include "minisign.h"

#include <QFile>
#include <QList>
#include <algorithm>
#include <sodium.h>

namespace orvalo::platform {
namespace {

constexpr qsizetype kAlgorithmBytes = 2;
constexpr qsizetype kKeyIdBytes = 8;
constexpr qsizetype kSignatureBytes = crypto_sign_BYTES;
constexpr qsizetype kPublicKeyBytes = crypto_sign_PUBLICKEYBYTES;
constexpr QByteArrayView kUntrusted = "untrusted comment:";
// The closing space belongs to the prefix: this length is cut off the line, and the signed comment
// starts after it.
constexpr QByteArrayView kTrusted = "trusted comment: ";

bool sodiumReady()
{
    // Idempotent and thread-safe; only a failure to start its random source
    // fails it, which signature checks do not need but libsodium insists on.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Callers may pass no `why` when the reason does not matter to them.
void tell(QString *why, const char *what)
{
    if (why)
        *why = QString::fromLatin1(what);
}

// Lines without their ends, CRLF or LF; a last empty line is dropped.
QList<QByteArray> linesOf(QByteArrayView text)
{
    // "a\r\nb\n" splits into "a\r", "b" and an empty piece, and comes out as "a" and "b".
    QList<QByteArray> lines = QByteArray(text.data(), text.size()).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

std::optional<QByteArray> strictBase64(QByteArrayView text)
{
    // Without the abort option Qt skips characters that are not base64, and a garbled line could
    // still decode to something.
    auto decoded = QByteArray::fromBase64Encoding(QByteArray(text.data(), text.size()),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

std::optional<MinisignKey> keyFromLine(QByteArrayView line, QString *why)
{
    const auto raw = strictBase64(line.trimmed());
    // The exact length makes the last slice below precisely the 32 bytes that verifyDetached()
    // reads.
    if (!raw || raw->size() != kAlgorithmBytes + kKeyIdBytes + kPublicKeyBytes) {
        tell(why, "the key line is not a minisign public key");
        return std::nullopt;
    }
    if (!raw->startsWith("Ed")) {
        tell(why, "the key is not an Ed25519 minisign key");
        return std::nullopt;
    }
    return MinisignKey{raw->mid(kAlgorithmBytes, kKeyIdBytes),
                       raw->mid(kAlgorithmBytes + kKeyIdBytes)};
}

// The signature must hold 64 bytes and the key 32: only the message's length is passed on.
bool verifyDetached(const QByteArray &signature, QByteArrayView message, const QByteArray &key)
{
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char *>(signature.constData()),
               reinterpret_cast<const unsigned char *>(message.data()),
               static_cast<unsigned long long>(message.size()),
               reinterpret_cast<const unsigned char *>(key.constData())) == 0;
}

SignatureCheck checkGlobal(const MinisignKey &key, const MinisignSignature &signature)
{
    // The global signature covers the 64 signature bytes followed by the comment, which ties the
    // comment to this one signature.
    const QByteArray signedPart = signature.signature + signature.trustedComment;
    return verifyDetached(signature.globalSignature, signedPart, key.publicKey)
               ? SignatureCheck::Valid
               : SignatureCheck::BadTrustedComment;
}

QByteArray blake2b512(QByteArrayView data)
{
    // The longest digest, 64 bytes, and no key: this is the BLAKE2b-512 that prehashed signatures
    // sign.
    QByteArray digest(crypto_generichash_BYTES_MAX, '\0');
    crypto_generichash(reinterpret_cast<unsigned char *>(digest.data()), digest.size(),
                       reinterpret_cast<const unsigned char *>(data.data()),
                       static_cast<unsigned long long>(data.size()), nullptr, 0);
    return digest;
}

} // namespace

std::optional<MinisignKey> MinisignKey::fromText(QByteArrayView text, QString *why)
{
    const QList<QByteArray> lines = linesOf(text);
    // A single line is taken as the key itself, without its comment.
    if (lines.size() == 1)
        return keyFromLine(lines.first(), why);
    if (lines.size() != 2 || !lines.first().startsWith(kUntrusted)) {
        tell(why, "a minisign public key file has a comment line and a key line");
        return std::nullopt;
    }
    return keyFromLine(lines.last(), why);
}

std::optional<MinisignKey> MinisignKey::fromSetting(QByteArrayView setting, QString *why)
{
    const QByteArrayView trimmed = setting.trimmed();
    if (trimmed.isEmpty()) {
        tell(why, "no public key is set");
        return std::nullopt;
    }
    // The bare key line decodes to binary; the encoded file to its text.
    if (const auto text = strictBase64(trimmed); text && text->startsWith(kUntrusted))
        return fromText(*text, why);
    // A bare key decodes to bytes starting with "Ed", so it is not taken for the file's text
    // above. The two-line file in plain form is refused here; it must be base64 as a whole.
    return keyFromLine(trimmed, why);
}

QString MinisignKey::keyIdText() const
{
    // minisign prints the id as a little-endian number.
    QByteArray reversed(keyId.size(), '\0');
    // Bytes 01 02 03 04 05 06 07 08 read as 0807060504030201.
    std::reverse_copy(keyId.begin(), keyId.end(), reversed.begin());
    return QString::fromLatin1(reversed.toHex().toUpper());
}

std::optional<MinisignSignature> MinisignSignature::fromText(QByteArrayView text, QString *why)
{
    const QList<QByteArray> lines = linesOf(text);
    if (lines.size() != 4 || !lines[0].startsWith(kUntrusted) || !lines[2].startsWith(kTrusted)) {
        tell(why, "a minisign signature has four lines: two comments and two signatures");
        return std::nullopt;
    }
    const auto head = strictBase64(lines[1]);
    if (!head || head->size() != kAlgorithmBytes + kKeyIdBytes + kSignatureBytes) {
        tell(why, "the signature line is not a minisign signature");
        return std::nullopt;
    }
    MinisignSignature signature;
    // The two marks differ only in the case of one letter, so the comparison must stay
    // case-sensitive.
    if (head->startsWith("ED")) {
        signature.algorithm = Algorithm::Prehashed;
    } else if (head->startsWith("Ed")) {
        signature.algorithm = Algorithm::Legacy;
    } else {
        tell(why, "the signature's algorithm is neither Ed nor ED");
        return std::nullopt;
    }
    signature.keyId = head->mid(kAlgorithmBytes, kKeyIdBytes);
    signature.signature = head->mid(kAlgorithmBytes + kKeyIdBytes);
    // Kept byte for byte, without trimming, because checkGlobal() verifies exactly these bytes.
    signature.trustedComment = lines[2].mid(kTrusted.size());
    const auto global = strictBase64(lines[3]);
    if (!global || global->size() != kSignatureBytes) {
        tell(why, "the global signature line is not a signature");
        return std::nullopt;
    }
    signature.globalSignature = *global;
    return signature;
}

std::optional<MinisignSignature> MinisignSignature::fromManifest(QByteArrayView field, QString *why)
{
    const QByteArrayView trimmed = field.trimmed();
    if (trimmed.startsWith(kUntrusted))
        return fromText(field, why);
    // Base64 here wraps the whole four-line text, whose second and fourth lines are base64 again;
    // fromText() decodes those.
    const auto text = strictBase64(trimmed);
    if (!text) {
        tell(why, "the signature is neither a minisign signature nor its base64");
        return std::nullopt;
    }
    return fromText(*text, why);
}

SignatureCheck verifyMinisign(const MinisignKey &key, const MinisignSignature &signature,
                              QByteArrayView data)
{
    if (!sodiumReady())
        return SignatureCheck::Unreadable;
    // The id only tells a wrong key from altered content; the signature checks below are what
    // decide.
    if (signature.keyId != key.keyId)
        return SignatureCheck::OtherKey;
    const QByteArray digest = signature.algorithm == MinisignSignature::Algorithm::Prehashed
                                  ? blake2b512(data)
                                  : QByteArray();
    // A prehashed digest has 64 bytes even for empty data, so an empty one means the legacy
    // algorithm, which signs the data itself.
    const QByteArrayView message = digest.isEmpty() ? data : QByteArrayView(digest);
    if (!verifyDetached(signature.signature, message, key.publicKey))
        return SignatureCheck::BadSignature;
    return checkGlobal(key, signature);
}

SignatureCheck verifyMinisign(const MinisignKey &key, const MinisignSignature &signature,
                              const QString &path)
{
    if (!sodiumReady())
        return SignatureCheck::Unreadable;
    if (signature.keyId != key.keyId)
        return SignatureCheck::OtherKey;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return SignatureCheck::Unreadable;
    if (signature.algorithm == MinisignSignature::Algorithm::Legacy) {
        // The legacy algorithm signs the whole file as one message.
        if (file.size() == 0)
            return verifyMinisign(key, signature, QByteArrayView());
        // Mapping avoids a copy of the whole file in memory. An empty file is handled above
        // because zero bytes cannot be mapped. `file` lives until the check has returned, and the
        // mapping with it.
        const uchar *mapped = file.map(0, file.size());
        if (!mapped)
            return SignatureCheck::Unreadable;
        return verifyMinisign(key, signature,
                              QByteArrayView(reinterpret_cast<const char *>(mapped), file.size()));
    }
    crypto_generichash_state state;
    // Key and digest length must match blake2b512(): BLAKE2b mixes the length into its start
    // state, so another length gives a wholly different digest, not a shorter one.
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    // Blocks of 1 MiB keep memory use level however large the file is.
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(block.data(), block.size());
        // A read error must not pass for the end of the file, or a digest of only the first part
        // would be checked and reported as BadSignature.
        if (read < 0)
            return SignatureCheck::Unreadable;
        if (read == 0)
            break;
        crypto_generichash_update(&state,
                                  reinterpret_cast<const unsigned char *>(block.constData()),
                                  static_cast<unsigned long long>(read));
    }
    QByteArray digest(crypto_generichash_BYTES_MAX, '\0');
    crypto_generichash_final(&state, reinterpret_cast<unsigned char *>(digest.data()),
                             digest.size());
    if (!verifyDetached(signature.signature, digest, key.publicKey))
        return SignatureCheck::BadSignature;
    return checkGlobal(key, signature);
}

} // namespace orvalo::platform
