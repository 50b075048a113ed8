#pragma once

#include <QString>

namespace orvalo::service::passwords {

// Argon2id in libsodium's self-describing string form.
QString hash(const QString &password);
bool verify(const QString &storedHash, const QString &password);
// Costs as much as a real verification, so that an unknown e-mail cannot be
// told apart from a wrong password by timing.
void verifyAgainstDummy(const QString &password);

} // namespace orvalo::service::passwords
