/*
 * Hashes and checks passwords with libsodium, whose output string carries its own salt and cost
 * settings, so a check needs only that string and the password.
 */
#include "service/auth/passwords.h"

#include "service/wire/domainerror.h"
#include "service/wire/wording.h"

#include <sodium.h>

namespace orvalo::service::passwords {

QString hash(const QString &password)
{
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), utf8.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw wire::error(wire::Reply::OutOfMemory);
    }
    return QString::fromLatin1(out);
}

bool verify(const QString &storedHash, const QString &password)
{
    const QByteArray stored = storedHash.toLatin1();
    // Must stay the same encoding as in `hash`, or stored hashes stop matching.
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(), utf8.size()) == 0;
}

void verifyAgainstDummy(const QString &password)
{
    // Built on the first call and kept, so later calls pay only for the verification.
    static const QString dummy = hash(QStringLiteral("orvalo-dummy-password"));
    verify(dummy, password);
}

} // namespace orvalo::service::passwords
