/*
 * Reduces typed text to at most 11 digits, and checks and formats such digits.
 */
#include "phonenumber.h"

namespace orvalo::ui {

QString phoneDigits(const QString &typed)
{
    QString digits;
    for (const QChar c : typed) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    return digits.left(11);
}

bool isValidPhone(const QString &digits)
{
    if (digits.size() < 10 || digits.size() > 11 || phoneDigits(digits) != digits)
        return false;
    return digits[0] != u'0' && digits[1] != u'0';
}

QString formatPhone(const QString &digits)
{
    if (digits.size() <= 2)
        return digits;
    const QString area = digits.left(2);
    QString rest = digits.mid(2);
    if (rest.size() > 4) {
        // Up to 8 digits after the area code break after the fourth, so 3133334444 gives (31)
        // 3333-4444; a ninth digit moves the hyphen one place on.
        const int split = rest.size() > 8 ? 5 : 4;
        rest = rest.left(split) + u'-' + rest.mid(split);
    }
    return QStringLiteral("(%1) %2").arg(area, rest);
}

} // namespace orvalo::ui
