#pragma once

#include "service/wire/accountrecords.h"
#include "service/wire/formats.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace orvalo::service::wire {

// Where the app sends the browser for a sign-in, and what it polls with.
struct SignInStart
{
    QString authUrl;
    QString state;
};
QJsonObject toJson(const SignInStart &start);

// Where the app sends the browser to link a calendar.
struct ConsentStart
{
    QString authUrl;
};
QJsonObject toJson(const ConsentStart &start);

struct LinkStatus
{
    bool isConnected = false;
    // The linked Google account, when there is one.
    QString email;
};
QJsonObject toJson(const LinkStatus &status);

struct CalendarEntry
{
    QString id;
    QString name;
    std::optional<QString> description;
    bool primary = false;
    bool isSelected = false;
    QString color;
};
QJsonArray toJson(const QList<CalendarEntry> &calendars);

struct CalendarEvent
{
    // "google-" first: the app never moves or edits such an item.
    QString id;
    QString title;
    qint64 start = 0;
    qint64 end = 0;
    bool allDay = false;
    QString calendarId;
};
// The list as JSON text, in the order given.
QByteArray eventsJson(const QList<CalendarEvent> &events);

} // namespace orvalo::service::wire
