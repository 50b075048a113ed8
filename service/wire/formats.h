#pragma once

#include <QJsonValue>
#include <QString>
#include <QTimeZone>
#include <QVariant>
#include <optional>

namespace orvalo::service::wire {

qint64 nowMs();
QString newId();
bool isUuid(const QString &text);
bool isEmail(const QString &text);

// ISO 8601 in UTC with milliseconds, e.g. "2025-03-01T12:00:00.000Z".
QString isoUtc(qint64 msecsSinceEpoch);
// The same into 24 characters at `out`; false for years outside 0–9999.
bool formatIsoUtc(qint64 msecsSinceEpoch, char *out);
// A stored nullable time column as a wire value.
QJsonValue isoOrNull(const QVariant &msecsSinceEpoch);
QJsonValue textOrNull(const QVariant &text);

// A text without an offset is a local time of `zone`.
std::optional<qint64> parseTimestamp(const QString &text, const QTimeZone &zone);

// "HH:MM", 24-hour, two digits each.
bool isTimeOfDay(const QString &text);
int minutesOfDay(const QString &timeOfDay);

// The caller's zone from its IANA name, or the service's own zone.
QTimeZone zoneFromHeader(const QByteArray &ianaName);

} // namespace orvalo::service::wire
