#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVariant>
#include <optional>

namespace orvalo::service::wire {

qint64 nowMs();
QString newId();
bool isUuid(const QString &text);
bool isEmail(const QString &text);

// The text UTF-8 bytes hold, every character kept: QString::fromUtf8 takes a U+FEFF
// that opens them for a byte order mark and drops it.
QString utf8Text(QByteArrayView utf8);

// ISO 8601 in UTC with milliseconds, e.g. "2025-03-01T12:00:00.000Z".
QString isoUtc(qint64 msecsSinceEpoch);
// The same into 24 characters at `out`; false for years outside 0–9999.
bool formatIsoUtc(qint64 msecsSinceEpoch, char *out);
// A nullable value as a wire value: null when there is none.
QJsonValue textOrNull(const QVariant &text);
QJsonValue textOrNull(const std::optional<QString> &text);
QJsonValue isoOrNull(const std::optional<qint64> &msecsSinceEpoch);
QJsonArray toJson(const QStringList &texts);

// A text without an offset is a local time of `zone`.
std::optional<qint64> parseTimestamp(const QString &text, const QTimeZone &zone);

// "HH:MM", 24-hour, two digits each.
bool isTimeOfDay(const QString &text);
int minutesOfDay(const QString &timeOfDay);

// The caller's zone from its IANA name, or the service's own zone.
QTimeZone zoneFromHeader(const QByteArray &ianaName);

} // namespace orvalo::service::wire
