#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace orvalo::platform {

// A minisign public key: the Ed25519 key and the 8-byte id that names it.
struct MinisignKey
{
    QByteArray keyId;
    QByteArray publicKey;

    // From the key file's text (an untrusted comment line, then the key line),
    // or from its key line alone.
    static std::optional<MinisignKey> fromText(QByteArrayView text, QString *why = nullptr);
    // From a build setting: the base64 of the key file's text, or the bare key
    // line as `minisign -P` takes it.
    static std::optional<MinisignKey> fromSetting(QByteArrayView setting, QString *why = nullptr);
    // The id as minisign prints it ("431AEAB4844AADAF").
    QString keyIdText() const;
};

// A minisign signature file: the file's signature, made over the file itself
// (legacy, "Ed") or over its BLAKE2b-512 (prehashed, "ED"), and the global
// signature that binds the trusted comment to it.
struct MinisignSignature
{
    enum class Algorithm { Legacy, Prehashed };

    Algorithm algorithm = Algorithm::Prehashed;
    QByteArray keyId;
    QByteArray signature;
    QByteArray trustedComment;
    QByteArray globalSignature;

    // From the signature file's four lines.
    static std::optional<MinisignSignature> fromText(QByteArrayView text, QString *why = nullptr);
    // From a release manifest: the base64 of the file's text, or the text itself.
    static std::optional<MinisignSignature> fromManifest(QByteArrayView field,
                                                         QString *why = nullptr);
};

enum class SignatureCheck {
    Valid,
    // Signed by another key than the one trusted.
    OtherKey,
    // The file is not the one that was signed.
    BadSignature,
    // The trusted comment was changed after signing.
    BadTrustedComment,
    // The file could not be read.
    Unreadable,
};

// Checks the file at `path` against `signature` and `key`: the key id, the
// file's signature, and the global signature over the trusted comment. A
// prehashed signature reads the file in blocks; a legacy one maps it whole.
SignatureCheck verifyMinisign(const MinisignKey &key, const MinisignSignature &signature,
                              const QString &path);
// The same over bytes in memory.
SignatureCheck verifyMinisign(const MinisignKey &key, const MinisignSignature &signature,
                              QByteArrayView data);

} // namespace orvalo::platform
