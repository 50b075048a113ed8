#pragma once

#include <QString>

namespace orvalo::ui {

// Brazilian phone numbers as the onboarding takes them: digits only, at
// most 11 (area code and number).
QString phoneDigits(const QString &typed);
// 10 or 11 digits whose two first (the area code) are 1 to 9.
bool isValidPhone(const QString &digits);
// "(31) 99999-9999" while typing: each prefix of the digits formats too.
QString formatPhone(const QString &digits);

} // namespace orvalo::ui
