/*
 * Reaches the Google Calendar endpoints through ApiClient and parses their answers into the Google
 * records. Each coroutine awaits one request directly, with no serviceCall around it, so
 * exceptions from the request or the parsing reach the caller unchanged. The ApiClient reference
 * is the only state and must outlive the service.
 */
#include "googlecalendarservice.h"

#include "apiclient.h"
#include "servicesupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>

namespace orvalo::ui {

GoogleCalendarService::GoogleCalendarService(ApiClient &api) : m_api(api) {}

QCoro::Task<GoogleConsentStart> GoogleCalendarService::connectGoogle()
{
    co_return GoogleConsentStart::fromJson(
        co_await m_api.get(QStringLiteral("/schedules/google/connect")));
}

QCoro::Task<GoogleConnectionStatus> GoogleCalendarService::getConnectionStatus()
{
    co_return GoogleConnectionStatus::fromJson(
        co_await m_api.get(QStringLiteral("/schedules/google/status")));
}

QCoro::Task<QList<GoogleEvent>>
GoogleCalendarService::getGoogleEvents(std::optional<QDateTime> startDate,
                                       std::optional<QDateTime> endDate)
{
    // Each bound is independent: with neither given the query stays empty, and with just one the
    // range is open on the other side.
    QUrlQuery query;
    if (startDate)
        query.addQueryItem(QStringLiteral("startDate"), isoTimestamp(*startDate));
    if (endDate)
        query.addQueryItem(QStringLiteral("endDate"), isoTimestamp(*endDate));
    const QJsonValue answer = co_await m_api.get(QStringLiteral("/schedules/google"), query);
    co_return readRecordList<GoogleEvent>(answer, &GoogleEvent::fromJson);
}

QCoro::Task<QList<GoogleCalendarEntry>> GoogleCalendarService::listAvailableCalendars()
{
    const QJsonValue answer = co_await m_api.get(QStringLiteral("/schedules/google/calendars"));
    co_return readRecordList<GoogleCalendarEntry>(answer, &GoogleCalendarEntry::fromJson);
}

QCoro::Task<void> GoogleCalendarService::updateSelectedCalendars(QStringList calendarIds)
{
    // Sends the full list of chosen ids, not a difference from an earlier choice; an empty list
    // goes out as an empty array.
    const QJsonObject body{
        {QStringLiteral("calendarIds"), QJsonArray::fromStringList(calendarIds)}};
    co_await m_api.put(QStringLiteral("/schedules/google/calendars"), body);
}

QCoro::Task<QJsonValue> GoogleCalendarService::getSelectedCalendars()
{
    // The answer is returned as raw JSON without any check, so the caller must test its shape
    // before use.
    co_return co_await m_api.get(QStringLiteral("/schedules/google/calendars/selected"));
}

QCoro::Task<void> GoogleCalendarService::disconnectGoogle()
{
    co_await m_api.del(QStringLiteral("/schedules/google/disconnect"));
}

} // namespace orvalo::ui
