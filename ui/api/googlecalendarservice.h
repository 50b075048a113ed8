#pragma once

#include "googlerecords.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QStringList>
#include <optional>
#include <qcorotask.h>

namespace orvalo::ui {

class ApiClient;

// The Google Calendar link held by the service. Nothing is logged or
// replaced here: the store tells a lost link (403 with its code) apart.
class GoogleCalendarService
{
public:
    explicit GoogleCalendarService(ApiClient &api);

    QCoro::Task<GoogleConsentStart> connectGoogle();
    QCoro::Task<GoogleConnectionStatus> getConnectionStatus();
    QCoro::Task<QList<GoogleEvent>> getGoogleEvents(std::optional<QDateTime> startDate,
                                                    std::optional<QDateTime> endDate);
    QCoro::Task<QList<GoogleCalendarEntry>> listAvailableCalendars();
    QCoro::Task<void> updateSelectedCalendars(QStringList calendarIds);
    QCoro::Task<QJsonValue> getSelectedCalendars();
    QCoro::Task<void> disconnectGoogle();

private:
    ApiClient &m_api;
};

} // namespace orvalo::ui
