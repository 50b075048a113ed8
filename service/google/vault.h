#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace orvalo::service::google {

// Seals what Google hands us for later (refresh tokens, a flow's PKCE verifier)
// before it reaches the database, so that a copy of the database opens no Google
// account. Each sealed text is bound to its context (the row it belongs to): moved
// to another row, it no longer opens.
class TokenVault
{
public:
    static constexpr int kKeyBytes = 32;

    // From the key itself.
    static std::optional<TokenVault> fromKey(const QByteArray &key, QString *error);
    // From a key file, made with owner-only permissions when missing. A file that
    // others may read, or of the wrong size, is refused.
    static std::optional<TokenVault> fromFile(const QString &path, QString *error);

    QString seal(const QByteArray &secret, const QByteArray &context) const;
    // Nothing when the text was not sealed by this key for this context.
    std::optional<QByteArray> open(const QString &sealed, const QByteArray &context) const;

private:
    explicit TokenVault(QByteArray key) : m_key(std::move(key)) {}
    QByteArray m_key;
};

} // namespace orvalo::service::google
