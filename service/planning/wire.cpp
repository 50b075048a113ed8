/*
 * Turns the service's inner values into the text it exchanges and back, and checks the shape of
 * text it receives. Moments are held as milliseconds since the Unix epoch: isoUtc writes them in
 * UTC, and parseTimestamp reads them, using the caller's zone just for text that names no offset.
 * The UUID and email checks look at form alone, so text that passes may still name nothing.
 */
#include "wire.h"

#include <QDateTime>
#include <QRegularExpression>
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
    return text.size() <= 254 && pattern.match(text).hasMatch();
}

QString isoUtc(qint64 msecsSinceEpoch)
{
    // Lists format thousands of these per answer; QDateTime::toString goes through
    // printf-style formatting and dominated the time of a large list.
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::UTC);
    const QDate date = utc.date();
    const QTime time = utc.time();
    // Outside 0 to 9999 the year does not fit the four digits reserved below, so Qt formats those.
    if (date.year() < 0 || date.year() > 9999)
        return utc.toString(Qt::ISODateWithMs);
    // Exactly 24 characters with no terminator, hence the length given at the end.
    char text[24];
    // Fills from the last digit back, which pads with zeros: put(20, 7, 3) writes 007.
    auto put = [&text](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i) {
            text[at + i] = char('0' + value % 10);
            value /= 10;
        }
    };
    put(0, date.year(), 4);
    text[4] = '-';
    put(5, date.month(), 2);
    text[7] = '-';
    put(8, date.day(), 2);
    text[10] = 'T';
    put(11, time.hour(), 2);
    text[13] = ':';
    put(14, time.minute(), 2);
    text[16] = ':';
    put(17, time.second(), 2);
    text[19] = '.';
    put(20, time.msec(), 3);
    text[23] = 'Z';
    return QString::fromLatin1(text, 24);
}

QJsonValue isoOrNull(const QVariant &msecsSinceEpoch)
{
    if (msecsSinceEpoch.isNull())
        return QJsonValue::Null;
    return isoUtc(msecsSinceEpoch.toLongLong());
}

QJsonValue textOrNull(const QVariant &text)
{
    return text.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(text.toString());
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
    // No offset in the text: the same wall clock is read in `zone`. 09:00 in a zone three hours
    // behind UTC becomes 12:00 UTC.
    if (parsed.timeSpec() == Qt::LocalTime)
        parsed = QDateTime(parsed.date(), parsed.time(), zone);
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
    // Expects text that isTimeOfDay accepts, with its two-digit hour: 08:30 gives 8 * 60 + 30 =
    // 510.
    return timeOfDay.left(2).toInt() * 60 + timeOfDay.mid(3, 2).toInt();
}

QTimeZone zoneFromHeader(const QByteArray &ianaName)
{
    // An empty, overlong or unknown name quietly gives the machine's own zone.
    const QByteArray name = ianaName.trimmed();
    if (!name.isEmpty() && name.size() < 64 && QTimeZone::isTimeZoneIdAvailable(name))
        return QTimeZone(name);
    return QTimeZone::systemTimeZone();
}

} // namespace orvalo::service::wire
