#pragma once

#include "routinerecords.h"

#include <QJsonValue>
#include <QString>
#include <qcorotask.h>

namespace orvalo::ui {

class ApiClient;

// The user's routines, group mappings and onboarding completion. Failures
// reach the callers as they are: the settings dialog and the onboarding
// show the service's own words.
class RoutineService
{
public:
    explicit RoutineService(ApiClient &api);

    QCoro::Task<QList<Routine>> list();
    QCoro::Task<Routine> create(RoutineFields fields);
    QCoro::Task<Routine> update(QString id, RoutineFields fields);
    QCoro::Task<void> remove(QString id);
    // The answer as received: the caller copies the day window and
    // `onboardingCompletedAt` from it.
    QCoro::Task<QJsonValue> completeOnboarding(OnboardingRequest request);

    QCoro::Task<QList<GroupRoutineMapping>> listMappings();
    QCoro::Task<GroupRoutineMapping> setMapping(QString groupName, QString routineId);
    QCoro::Task<void> removeMapping(QString groupName);

private:
    ApiClient &m_api;
};

} // namespace orvalo::ui
