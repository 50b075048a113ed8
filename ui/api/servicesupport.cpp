/*
 * Supports the service classes with failure reporting, the wire forms of path segments and
 * timestamps, and further field readers built on RecordReader. The readers file their issues in
 * the reader they are given and throw nothing for a bad field, so the caller still ends with
 * finish(). Instants pass from text through a format check and parsing into local time.
 */
#include "servicesupport.h"

#include "apierror.h"

#include <QUrl>

namespace orvalo::ui {

void CallFailure::log(std::exception_ptr failure) const
{
    qCCritical(category).noquote() << logText << failureMessage(failure);
}

// Logs first, so the original failure is on record even when the plain message replaces it.
// `failure` must not be null, as rethrowing a null pointer is undefined; serviceCall() gets here
// only after its catch block has set it.
void CallFailure::raise(std::exception_ptr failure) const
{
    log(failure);
    if (message)
        throw OperationError(*message);
    std::rethrow_exception(failure);
}

QString pathSegment(const QString &value)
{
    // A slash is encoded too, so "a/b" becomes "a%2Fb". The encoded bytes are plain ASCII, so the
    // Latin-1 conversion loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString isoTimestamp(const QDateTime &instant)
{
    // Converting to UTC first is what yields the "Z" suffix: 13:00 at +01:00 is written as
    // 12:00:00.000Z.
    return instant.toUTC().toString(Qt::ISODateWithMs);
}

QDateTime parseTimestamp(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

bool isTimestamp(const QString &text)
{
    // A bare date parses too, but every timestamp of the service has a time.
    return text.contains(u'T') && parseTimestamp(text).isValid();
}

QString readTimestamp(RecordReader &reader, const char *key)
{
    const auto before = reader.issues().size();
    const QString value = reader.text(key);
    if (reader.issues().size() == before && !isTimestamp(value))
        reader.addIssue(QStringLiteral("%1: Invalid datetime").arg(reader.path(key)));
    return value;
}

std::optional<QString> readOptionalTimestamp(RecordReader &reader, const char *key)
{
    const auto value = reader.optionalText(key);
    if (value && !isTimestamp(*value))
        reader.addIssue(QStringLiteral("%1: Invalid datetime").arg(reader.path(key)));
    return value;
}

QDateTime readInstant(RecordReader &reader, const char *key)
{
    // A failed read yields an invalid date-time here, next to the issue already filed.
    return parseTimestamp(readTimestamp(reader, key)).toLocalTime();
}

std::optional<QDateTime> readOptionalInstant(RecordReader &reader, const char *key)
{
    const auto text = readOptionalTimestamp(reader, key);
    return text ? std::optional(parseTimestamp(*text).toLocalTime()) : std::nullopt;
}

std::optional<QString> readNullableText(RecordReader &reader, const char *key)
{
    // optionalText() treats a missing key like null, so absence has to be caught beforehand.
    if (reader.isObject() && !reader.json().contains(QLatin1String(key))) {
        reader.addIssue(QStringLiteral("%1: Required").arg(reader.path(key)));
        return std::nullopt;
    }
    return reader.optionalText(key);
}

namespace {
bool isAbsent(const RecordReader &reader, const char *key)
{
    // For a non-object json() is empty, so every key counts as absent and no further issue is
    // filed. A key holding null is present, and the required reader then refuses it.
    return !reader.json().contains(QLatin1String(key));
}
} // namespace

std::optional<QString> readTextOrAbsent(RecordReader &reader, const char *key)
{
    if (isAbsent(reader, key))
        return std::nullopt;
    return reader.text(key);
}

std::optional<double> readNumberOrAbsent(RecordReader &reader, const char *key)
{
    if (isAbsent(reader, key))
        return std::nullopt;
    return reader.number(key);
}

std::optional<QJsonObject> readObjectOrAbsent(RecordReader &reader, const char *key)
{
    if (isAbsent(reader, key))
        return std::nullopt;
    return reader.object(key);
}

QJsonArray readArrayOrAbsent(RecordReader &reader, const char *key)
{
    if (isAbsent(reader, key))
        return {};
    return reader.array(key);
}

QStringList readTextList(RecordReader &reader, const QJsonArray &array, const char *key)
{
    QStringList texts;
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array.at(i).isString()) {
            // The issue carries the position in the array, as in "key.2". Refused elements are
            // skipped, so positions in the result match the array only when there was no issue.
            reader.addIssue(QStringLiteral("%1.%2: Expected string").arg(reader.path(key)).arg(i));
            continue;
        }
        texts.append(array.at(i).toString());
    }
    return texts;
}

} // namespace orvalo::ui
