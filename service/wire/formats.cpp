/*
 * Turns identifiers, text, instants, times of day and zones into the forms used on the wire, and
 * checks or reads such forms coming in. Instants are milliseconds since the epoch throughout:
 * formatIsoUtc does the calendar arithmetic, isoUtc wraps it with a QDateTime fallback, and
 * parseTimestamp goes the other way. Checking and reading a time of day are separate steps, so
 * isTimeOfDay has to accept a text before minutesOfDay is given it. The only state kept is the
 * regular expressions, built once on first use.
 */
#include "service/wire/formats.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUuid>

namespace orvalo::service::wire {

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool isUuid(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    return pattern.match(text).hasMatch();
}

bool isEmail(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    // The length test comes first, so a text over 254 characters never reaches the pattern.
    return text.size() <= 254 && pattern.match(text).hasMatch();
}

QString utf8Text(QByteArrayView utf8)
{
    if (!utf8.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(utf8);
    // ConvertInitialBom makes the decoder hand the opening mark over as a character.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder(utf8);
}

bool formatIsoUtc(qint64 msecsSinceEpoch, char *out)
{
    // Lists format thousands of these per answer, so this is plain arithmetic on
    // the proleptic Gregorian calendar instead of QDateTime formatting.
    constexpr qint64 dayMs = 24 * 3600 * 1000;
    qint64 days = msecsSinceEpoch / dayMs;
    qint64 rest = msecsSinceEpoch % dayMs;
    // Division truncates toward zero, so instants before 1970 need a step back: -1 ms gives day 0
    // and rest -1, corrected to day -1 and rest 86399999.
    if (rest < 0) {
        rest += dayMs;
        --days;
    }
    // Days now count from 0000-03-01, which puts a leap day last in its year. The epoch itself
    // gives 719468: era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306, monthIndex 10, hence 1
    // January 1970.
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February close a year that began in March, so they belong to the next calendar
    // year.
    const qint64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    // Tested before the first write, so `out` is untouched when the answer is false.
    if (year < 0 || year > 9999)
        return false;
    auto put = [out](int at, qint64 value, int digits) {
        for (int i = digits - 1; i >= 0; --i) {
            out[at + i] = char('0' + value % 10);
            value /= 10;
        }
    };
    put(0, year, 4);
    out[4] = '-';
    put(5, month, 2);
    out[7] = '-';
    put(8, day, 2);
    out[10] = 'T';
    put(11, rest / 3600000, 2);
    out[13] = ':';
    put(14, rest / 60000 % 60, 2);
    out[16] = ':';
    put(17, rest / 1000 % 60, 2);
    out[19] = '.';
    put(20, rest % 1000, 3);
    out[23] = 'Z';
    return true;
}

QString isoUtc(qint64 msecsSinceEpoch)
{
    // Exactly the 24 characters, with no terminator; the length is therefore passed on below.
    char text[24];
    if (!formatIsoUtc(msecsSinceEpoch, text))
        return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::UTC).toString(Qt::ISODateWithMs);
    return QString::fromLatin1(text, 24);
}

QJsonValue textOrNull(const QVariant &text)
{
    return text.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(text.toString());
}

QJsonValue isoOrNull(const std::optional<qint64> &msecsSinceEpoch)
{
    return msecsSinceEpoch ? QJsonValue(isoUtc(*msecsSinceEpoch)) : QJsonValue();
}

QJsonValue textOrNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue();
}

QJsonArray toJson(const QStringList &texts)
{
    return QJsonArray::fromStringList(texts);
}

std::optional<qint64> parseTimestamp(const QString &text, const QTimeZone &zone)
{
    static const QRegularExpression shape(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}([T ]\\d{2}:\\d{2}(:\\d{2}(\\.\\d{1,9})?)?"
                       "(Z|[+-]\\d{2}(:?\\d{2})?)?)?$"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (!date.isValid())
            return std::nullopt;
        parsed = QDateTime(date, QTime(0, 0));
    }
    // The clock time is kept and read anew in `zone`, not converted: 12:00 in a zone three hours
    // behind UTC becomes 15:00Z.
    if (parsed.timeSpec() == Qt::LocalTime)
        parsed = QDateTime(parsed.date(), parsed.time(), zone);
    // An invalid `zone` shows up only here, as an invalid date-time.
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toMSecsSinceEpoch();
}

bool isTimeOfDay(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d$"));
    return pattern.match(text).hasMatch();
}

int minutesOfDay(const QString &timeOfDay)
{
    // Works by position: "13:45" gives 13 * 60 + 45 = 825. Parts that are not numbers would count
    // as 0.
    return timeOfDay.left(2).toInt() * 60 + timeOfDay.mid(3, 2).toInt();
}

QTimeZone zoneFromHeader(const QByteArray &ianaName)
{
    const QByteArray name = ianaName.trimmed();
    if (!name.isEmpty() && name.size() < 64 && QTimeZone::isTimeZoneIdAvailable(name))
        return QTimeZone(name);
    return QTimeZone::systemTimeZone();
}

} // namespace orvalo::service::wire
