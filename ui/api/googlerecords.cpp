/*
 * Parses the Google answers with two degrees of strictness. Events are read leniently and fail
 * only when the element is no object, while calendars, connection status and the consent address
 * go through RecordReader, which gathers issues until finish() throws them together.
 */
#include "googlerecords.h"

#include "apierror.h"
#include "recordreader.h"
#include "servicesupport.h"

#include <QJsonObject>

namespace orvalo::ui {

GoogleEvent GoogleEvent::fromJson(const QJsonValue &value, const QString &where)
{
    if (!value.isObject())
        throw ValidationError({where.isEmpty() ? QStringLiteral("Expected object")
                                               : QStringLiteral("%1: Expected object").arg(where)});
    const QJsonObject object = value.toObject();
    // toString() gives an empty string for a missing key, null or any other type, so a numeric
    // title reads as "".
    auto text = [&object](const char *key) { return object.value(QLatin1String(key)).toString(); };
    return {text("id"), text("title"), text("startDate"), text("endDate")};
}

GoogleCalendarEntry GoogleCalendarEntry::fromJson(const QJsonValue &value, const QString &where)
{
    RecordReader reader(value, where);
    GoogleCalendarEntry entry;
    entry.id = reader.text("id");
    entry.name = reader.text("name");
    entry.description = readTextOrAbsent(reader, "description");
    // Google leaves `primary` out on every calendar but the main one.
    entry.primary = reader.booleanOr("primary", false);
    entry.isSelected = reader.booleanOr("isSelected", false);
    // Must come before the return, since a missing id or name has so far only been noted in the
    // reader.
    reader.finish();
    return entry;
}

GoogleConnectionStatus GoogleConnectionStatus::fromJson(const QJsonValue &value)
{
    RecordReader reader(value);
    // A missing flag is an error here, not a "not connected".
    GoogleConnectionStatus status{reader.boolean("isConnected")};
    reader.finish();
    return status;
}

GoogleConsentStart GoogleConsentStart::fromJson(const QJsonValue &value)
{
    RecordReader reader(value);
    GoogleConsentStart start{reader.text("authUrl")};
    reader.finish();
    return start;
}

} // namespace orvalo::ui
