/*
 * Checks and converts the fields of a JSON object, and holds the text patterns for uuids, emails
 * and times of day. The typed readers get their value through field(), which settles absence and
 * null, then check its JSON type and convert it. A mismatch goes into the shared issue list and
 * the reader hands back a placeholder, so reading goes on and one pass can gather several issues.
 * Callers therefore read their fields first and call finish() before they rely on the results.
 */
#include "recordreader.h"

#include "apierror.h"

#include <QRegularExpression>
#include <QUuid>
#include <cmath>

namespace orvalo::ui {

bool isUuid(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    return pattern.match(text).hasMatch();
}

bool isEmail(const QString &text)
{
    // The form that sign-up forms accept: one @, a dotted domain, no blanks.
    static const QRegularExpression pattern(
        QStringLiteral("^(?!\\.)(?!.*\\.\\.)[A-Za-z0-9_'+\\-\\.]*[A-Za-z0-9_+\\-]@([A-Za-z0-9][A-"
                       "Za-z0-9\\-]*\\.)+[A-Za-z]{2,}$"));
    return pattern.match(text).hasMatch();
}

// Hours run from 00 to 23 and both parts need two digits, so "23:59" fits while "24:00" and "7:00"
// do not.
bool isTimeOfDay(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    return pattern.match(text).hasMatch();
}

// toObject() gives an empty object for any other JSON type, so m_isObject has to keep the
// difference between "not an object" and "an object without keys".
RecordReader::RecordReader(const QJsonValue &value, QString where)
    : m_object(value.toObject()), m_where(std::move(where)), m_isObject(value.isObject())
{
    if (!m_isObject)
        addIssue(m_where.isEmpty() ? QStringLiteral("Expected object")
                                   : QStringLiteral("%1: Expected object").arg(m_where));
}

// With `where` "user" the key "email" gives "user.email"; at the top level the bare key stands
// alone.
QString RecordReader::path(const char *key) const
{
    return m_where.isEmpty() ? QString::fromLatin1(key) : m_where + u'.' + QLatin1String(key);
}

void RecordReader::addIssue(const QString &issue)
{
    m_issues.append(issue);
}

// Reports all gathered issues in one exception. Without this call a failed read goes unnoticed, as
// its placeholder looks like an ordinary empty text, 0 or false.
void RecordReader::finish() const
{
    if (!m_issues.isEmpty())
        throw ValidationError(m_issues);
}

std::optional<QJsonValue> RecordReader::field(const char *key, bool required)
{
    // The constructor has already filed "Expected object", so no "Required" is added here for the
    // key.
    if (!m_isObject)
        return std::nullopt;
    const QJsonValue value = m_object.value(QLatin1String(key));
    // A required null is passed on as a value: the caller's type check then files "Expected
    // string" or the like, while "Required" is kept for a missing key.
    if (value.isUndefined() || (!required && value.isNull())) {
        if (required)
            addIssue(QStringLiteral("%1: Required").arg(path(key)));
        return std::nullopt;
    }
    return value;
}

QString RecordReader::text(const char *key)
{
    const auto value = field(key, true);
    if (!value)
        return {};
    if (!value->isString()) {
        addIssue(QStringLiteral("%1: Expected string").arg(path(key)));
        return {};
    }
    return value->toString();
}

std::optional<QString> RecordReader::optionalText(const char *key)
{
    const auto value = field(key, false);
    if (!value)
        return std::nullopt;
    if (!value->isString()) {
        addIssue(QStringLiteral("%1: Expected string").arg(path(key)));
        return std::nullopt;
    }
    return value->toString();
}

QString RecordReader::uuid(const char *key)
{
    // The issue count shows whether text() has already complained. If it has, the format check is
    // skipped, so a key missing from an object gives "Required" without "Invalid uuid" on top.
    const auto before = m_issues.size();
    const QString value = text(key);
    if (m_issues.size() == before && !isUuid(value))
        addIssue(QStringLiteral("%1: Invalid uuid").arg(path(key)));
    return value;
}

QString RecordReader::email(const char *key)
{
    const auto before = m_issues.size();
    const QString value = text(key);
    if (m_issues.size() == before && !isEmail(value))
        addIssue(QStringLiteral("%1: Invalid email").arg(path(key)));
    return value;
}

QString RecordReader::timeOfDay(const char *key)
{
    const auto before = m_issues.size();
    const QString value = text(key);
    if (m_issues.size() == before && !isTimeOfDay(value))
        addIssue(QStringLiteral("%1: Invalid time of day").arg(path(key)));
    return value;
}

std::optional<QString> RecordReader::optionalTimeOfDay(const char *key)
{
    // A text of the wrong form is still returned along with its issue; only finish() stops it from
    // being used.
    const auto value = optionalText(key);
    if (value && !isTimeOfDay(*value))
        addIssue(QStringLiteral("%1: Invalid time of day").arg(path(key)));
    return value;
}

double RecordReader::number(const char *key)
{
    const auto value = field(key, true);
    if (!value)
        return 0;
    if (!value->isDouble()) {
        addIssue(QStringLiteral("%1: Expected number").arg(path(key)));
        return 0;
    }
    return value->toDouble();
}

std::optional<double> RecordReader::optionalNumber(const char *key)
{
    const auto value = field(key, false);
    if (!value)
        return std::nullopt;
    if (!value->isDouble()) {
        addIssue(QStringLiteral("%1: Expected number").arg(path(key)));
        return std::nullopt;
    }
    return value->toDouble();
}

int RecordReader::wholeNumber(const char *key)
{
    const auto before = m_issues.size();
    const double value = number(key);
    // JSON numbers arrive as doubles, so 30.0 passes as 30, while 2.5 truncates to 2, differs and
    // is filed as an issue.
    if (m_issues.size() == before && std::trunc(value) != value) {
        addIssue(QStringLiteral("%1: Expected integer").arg(path(key)));
        return 0;
    }
    return int(value);
}

std::optional<int> RecordReader::optionalWholeNumber(const char *key)
{
    const auto value = optionalNumber(key);
    if (value && std::trunc(*value) != *value) {
        addIssue(QStringLiteral("%1: Expected integer").arg(path(key)));
        return std::nullopt;
    }
    return value ? std::optional(int(*value)) : std::nullopt;
}

bool RecordReader::boolean(const char *key)
{
    const auto value = field(key, true);
    if (!value)
        return false;
    if (!value->isBool()) {
        addIssue(QStringLiteral("%1: Expected boolean").arg(path(key)));
        return false;
    }
    return value->toBool();
}

bool RecordReader::booleanOr(const char *key, bool fallback)
{
    const auto value = field(key, false);
    if (!value)
        return fallback;
    // The fallback also comes back for a value of the wrong type, but then with an issue, so
    // finish() still refuses the record.
    if (!value->isBool()) {
        addIssue(QStringLiteral("%1: Expected boolean").arg(path(key)));
        return fallback;
    }
    return value->toBool();
}

QString RecordReader::oneOf(const char *key, const QStringList &allowed)
{
    const auto before = m_issues.size();
    const QString value = text(key);
    // The comparison is case-sensitive. All three texts go into one arg() call, which fills the
    // places in a single pass, so a received value that itself contains "%1" is not expanded.
    if (m_issues.size() == before && !allowed.contains(value))
        addIssue(QStringLiteral("%1: Invalid enum value. Expected %2, received '%3'")
                     .arg(path(key), allowed.join(QStringLiteral(" | ")), value));
    return value;
}

QJsonObject RecordReader::object(const char *key)
{
    const auto value = field(key, true);
    if (!value)
        return {};
    if (!value->isObject()) {
        addIssue(QStringLiteral("%1: Expected object").arg(path(key)));
        return {};
    }
    return value->toObject();
}

std::optional<QJsonObject> RecordReader::optionalObject(const char *key)
{
    const auto value = field(key, false);
    if (!value)
        return std::nullopt;
    if (!value->isObject()) {
        addIssue(QStringLiteral("%1: Expected object").arg(path(key)));
        return std::nullopt;
    }
    return value->toObject();
}

QJsonArray RecordReader::array(const char *key)
{
    // A missing key and a wrong type both give an empty array, which looks the same as a genuinely
    // empty one; the issue list tells them apart.
    const auto value = field(key, true);
    if (!value)
        return {};
    if (!value->isArray()) {
        addIssue(QStringLiteral("%1: Expected array").arg(path(key)));
        return {};
    }
    return value->toArray();
}

} // namespace orvalo::ui
