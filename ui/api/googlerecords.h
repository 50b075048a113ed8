#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

namespace orvalo::ui {

// An event of the linked Google account. The events answer is taken as it
// comes: only these four fields are read, and one of another type reads
// as empty.
struct GoogleEvent
{
    QString id;
    QString title;
    QString startDate;
    QString endDate;

    static GoogleEvent fromJson(const QJsonValue &value, const QString &where = {});
};

// One of the linked account's calendars, offered for display.
struct GoogleCalendarEntry
{
    QString id;
    QString name;
    std::optional<QString> description;
    bool primary = false;
    bool isSelected = false;

    static GoogleCalendarEntry fromJson(const QJsonValue &value, const QString &where = {});
};

struct GoogleConnectionStatus
{
    bool isConnected = false;

    static GoogleConnectionStatus fromJson(const QJsonValue &value);
};

// Where the browser goes to give consent.
struct GoogleConsentStart
{
    QString authUrl;

    static GoogleConsentStart fromJson(const QJsonValue &value);
};

} // namespace orvalo::ui
