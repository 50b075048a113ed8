/*
 * Encrypts and decrypts secrets with XChaCha20-Poly1305 under one 32-byte key. A vault starts from
 * the key itself or from a key file, filled with random bytes if it is missing. Both ways check
 * the size, so seal() and open() hand the key to libsodium without checking it again. seal()
 * writes a version mark and then base64url of nonce, ciphertext and tag; open() takes the same
 * layout apart. Refusals come back as an empty optional, and the two factories also put a text in
 * *error, which must not be null.
 */
#include "service/google/vault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvalo::service::google {

namespace {

const QLatin1String kVersion("v1:");

// Makes the key file in one step that cannot be seen half written: the key goes
// into a temporary file, reaches the disk, and is then linked under its name, which
// fails if another process made one first (several instances may start together).
bool createKeyFile(const QString &path, QString *error)
{
    const QFileInfo info(path);
    // Made in the target's own folder because a hard link cannot cross file systems.
    // QTemporaryFile creates the file for its owner alone, and removes the temporary name when it
    // goes out of scope, so the linked name is the one that stays.
    QTemporaryFile file(info.absolutePath() + QStringLiteral("/.google-key-XXXXXX"));
    if (!file.open()) {
        *error = QStringLiteral("cannot create the Google token key file in %1: %2")
                     .arg(info.absolutePath(), file.errorString());
        return false;
    }
    QByteArray key(TokenVault::kKeyBytes, '\0');
    randombytes_buf(key.data(), size_t(key.size()));
    const bool written =
        file.write(key) == key.size() && file.flush() && ::fsync(int(file.handle())) == 0;
    sodium_memzero(key.data(), size_t(key.size()));
    if (!written) {
        *error = QStringLiteral("cannot write the Google token key file %1").arg(path);
        return false;
    }
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    // EEXIST counts as success: another process's key is in place, ours is dropped, and fromFile()
    // goes on to read the file that won.
    if (::link(QFile::encodeName(file.fileName()).constData(), target.constData()) != 0 &&
        errno != EEXIST) {
        *error = QStringLiteral("cannot create the Google token key file %1: %2")
                     .arg(path, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // Syncing the folder makes the new name itself last through a crash. Losing it would lose the
    // key, and with it every text sealed since.
    const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

} // namespace

std::optional<TokenVault> TokenVault::fromKey(const QByteArray &key, QString *error)
{
    // The key is raw bytes, not decoded here: the base64 text of 32 bytes has 44 characters and
    // would be refused.
    if (key.size() != kKeyBytes) {
        *error = QStringLiteral("the Google token key must be %1 bytes (base64 of %1 random "
                                "bytes), not %2")
                     .arg(kKeyBytes)
                     .arg(key.size());
        return std::nullopt;
    }
    return TokenVault(key);
}

std::optional<TokenVault> TokenVault::fromFile(const QString &path, QString *error)
{
    struct stat status = {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &status) != 0) {
        // Creation is tried for a missing file alone. Any other error, such as a folder that may
        // not be searched, must not lead to a new key.
        if (errno != ENOENT) {
            *error = QStringLiteral("cannot read the Google token key file %1: %2")
                         .arg(path, QString::fromLocal8Bit(strerror(errno)));
            return std::nullopt;
        }
        if (!createKeyFile(path, error))
            return std::nullopt;
        if (::stat(name.constData(), &status) != 0) {
            *error = QStringLiteral("cannot read the Google token key file %1").arg(path);
            return std::nullopt;
        }
    }
    // Also checks a file just created, which may be another process's. Mode 0600 & 077 gives 0 and
    // passes; 0640 & 077 gives 040 and is refused.
    if (!S_ISREG(status.st_mode) || (status.st_mode & 077) != 0) {
        *error = QStringLiteral("the Google token key file %1 must be a file only its owner "
                                "may read (chmod 600)")
                     .arg(path);
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the Google token key file %1: %2")
                     .arg(path, file.errorString());
        return std::nullopt;
    }
    // One byte more than needed is asked for, so that a longer file shows: a key followed by a
    // newline reads as 33 bytes and is refused.
    QByteArray key = file.read(kKeyBytes + 1);
    if (key.size() != kKeyBytes) {
        *error = QStringLiteral("the Google token key file %1 must hold exactly %2 bytes")
                     .arg(path)
                     .arg(kKeyBytes);
        return std::nullopt;
    }
    return TokenVault(std::move(key));
}

QString TokenVault::seal(const QByteArray &secret, const QByteArray &context) const
{
    // One buffer holds nonce (24 bytes), ciphertext and tag (16). A 43-byte secret takes 83 bytes,
    // which become 111 characters of base64url, 114 with the mark.
    QByteArray out(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + secret.size() +
                       crypto_aead_xchacha20poly1305_ietf_ABYTES,
                   '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    // A fresh nonce for each call, since reusing one under the same key would break the cipher.
    // The same secret therefore seals to a different text each time.
    randombytes_buf(nonce, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    unsigned long long length = 0;
    // The context is authenticated but not stored in the result, so the caller must be able to
    // give open() the very same bytes later.
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, &length,
        reinterpret_cast<const unsigned char *>(secret.constData()), size_t(secret.size()),
        reinterpret_cast<const unsigned char *>(context.constData()), size_t(context.size()),
        nullptr, nonce, reinterpret_cast<const unsigned char *>(m_key.constData()));
    return kVersion + QString::fromLatin1(out.toBase64(QByteArray::Base64UrlEncoding |
                                                       QByteArray::OmitTrailingEquals));
}

std::optional<QByteArray> TokenVault::open(const QString &sealed, const QByteArray &context) const
{
    if (!sealed.startsWith(kVersion))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
        sealed.mid(kVersion.size()).toLatin1(),
        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    const qsizetype overhead =
        crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + crypto_aead_xchacha20poly1305_ietf_ABYTES;
    // This check must precede the subtraction below, which would go negative for a box under 40
    // bytes. Exactly 40 is valid and opens to an empty secret.
    if (!decoded || decoded.decoded.size() < overhead)
        return std::nullopt;
    const QByteArray &box = decoded.decoded;
    const auto *nonce = reinterpret_cast<const unsigned char *>(box.constData());
    QByteArray secret(box.size() - overhead, '\0');
    unsigned long long length = 0;
    // A non-zero result means that the tag did not match: another key, another context or altered
    // bytes, which cannot be told apart here.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char *>(secret.data()), &length, nullptr,
            nonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES,
            size_t(box.size()) - crypto_aead_xchacha20poly1305_ietf_NPUBBYTES,
            reinterpret_cast<const unsigned char *>(context.constData()), size_t(context.size()),
            nonce, reinterpret_cast<const unsigned char *>(m_key.constData())) != 0)
        return std::nullopt;
    secret.truncate(qsizetype(length));
    return secret;
}

} // namespace orvalo::service::google
