/*
 * Builds the JSON answers for signing in, linking a calendar, and listing calendars and their
 * events from plain records. Optional details are left out of an object when they are missing, not
 * sent as null, so a reader has to test for the key. Events go one step further than the other
 * records and come back as finished compact text.
 */
#include "service/wire/googlerecords.h"

#include "service/wire/formats.h"

#include <QJsonDocument>

namespace orvalo::service::wire {

QJsonObject toJson(const SignInStart &start)
{
    return {{QStringLiteral("authUrl"), start.authUrl}, {QStringLiteral("state"), start.state}};
}

QJsonObject toJson(const ConsentStart &start)
{
    return {{QStringLiteral("authUrl"), start.authUrl}};
}

QJsonObject toJson(const LinkStatus &status)
{
    QJsonObject json{{QStringLiteral("isConnected"), status.isConnected}};
    // An address still held by a record that is not connected is not sent.
    if (status.isConnected && !status.email.isEmpty())
        json.insert(QStringLiteral("email"), status.email);
    return json;
}

QJsonArray toJson(const QList<CalendarEntry> &calendars)
{
    QJsonArray list;
    for (const CalendarEntry &calendar : calendars) {
        QJsonObject json{{QStringLiteral("id"), calendar.id},
                         {QStringLiteral("name"), calendar.name},
                         {QStringLiteral("primary"), calendar.primary},
                         {QStringLiteral("isSelected"), calendar.isSelected}};
        // A description that is set but empty is still sent, whereas an empty color counts as
        // none.
        if (calendar.description)
            json.insert(QStringLiteral("description"), *calendar.description);
        if (!calendar.color.isEmpty())
            json.insert(QStringLiteral("color"), calendar.color);
        list.append(json);
    }
    return list;
}

QByteArray eventsJson(const QList<CalendarEvent> &events)
{
    QJsonArray list;
    for (const CalendarEvent &event : events) {
        // All-day events also carry full UTC instants; only the "allDay" flag sets them apart.
        list.append(QJsonObject{{QStringLiteral("id"), event.id},
                                {QStringLiteral("title"), event.title},
                                {QStringLiteral("startDate"), isoUtc(event.start)},
                                {QStringLiteral("endDate"), isoUtc(event.end)},
                                {QStringLiteral("allDay"), event.allDay},
                                {QStringLiteral("calendarId"), event.calendarId}});
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

} // namespace orvalo::service::wire
