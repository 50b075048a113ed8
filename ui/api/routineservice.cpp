/*
 * Sends the routine, group mapping and onboarding requests through the ApiClient and turns the
 * answers into records. Nothing is caught or logged here, so a failed request and a
 * ValidationError from reading the answer both reach whoever awaits the task. The client is held
 * by reference and must outlive this object and its running tasks.
 */
#include "routineservice.h"

#include "apiclient.h"
#include "servicesupport.h"

#include <QJsonObject>

namespace orvalo::ui {
namespace {

QString routinePath(const QString &id)
{
    return QStringLiteral("/user/routines/") + pathSegment(id);
}

} // namespace

RoutineService::RoutineService(ApiClient &api) : m_api(api) {}

QCoro::Task<QList<Routine>> RoutineService::list()
{
    const QJsonValue answer = co_await m_api.get(QStringLiteral("/user/routines"));
    // One element that does not fit fails the whole list, after the rest have been read for their
    // issues too.
    co_return readRecordList<Routine>(answer, &Routine::fromJson);
}

// The fields are taken by value so that the coroutine frame owns them while the request is
// pending.
QCoro::Task<Routine> RoutineService::create(RoutineFields fields)
{
    const QJsonObject body = fields.toJson();
    co_return Routine::fromJson(co_await m_api.post(QStringLiteral("/user/routines"), body));
}

QCoro::Task<Routine> RoutineService::update(QString id, RoutineFields fields)
{
    const QJsonObject body = fields.toJson();
    co_return Routine::fromJson(co_await m_api.patch(routinePath(id), body));
}

QCoro::Task<void> RoutineService::remove(QString id)
{
    co_await m_api.del(routinePath(id));
}

QCoro::Task<QJsonValue> RoutineService::completeOnboarding(OnboardingRequest request)
{
    const QJsonObject body = request.toJson();
    co_return co_await m_api.post(QStringLiteral("/user/onboarding/complete"), body);
}

QCoro::Task<QList<GroupRoutineMapping>> RoutineService::listMappings()
{
    const QJsonValue answer = co_await m_api.get(QStringLiteral("/user/group-routine-mappings"));
    co_return readRecordList<GroupRoutineMapping>(answer, &GroupRoutineMapping::fromJson);
}

QCoro::Task<GroupRoutineMapping> RoutineService::setMapping(QString groupName, QString routineId)
{
    const QJsonObject body{{QStringLiteral("groupName"), groupName},
                           {QStringLiteral("routineId"), routineId}};
    co_return GroupRoutineMapping::fromJson(
        co_await m_api.post(QStringLiteral("/user/group-routine-mappings"), body));
}

// The group name, not the mapping's id, picks what is removed; it is encoded because a name may
// hold a slash or a space.
QCoro::Task<void> RoutineService::removeMapping(QString groupName)
{
    co_await m_api.del(QStringLiteral("/user/group-routine-mappings/") + pathSegment(groupName));
}

} // namespace orvalo::ui
