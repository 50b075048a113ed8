#pragma once

#include "assistantrecords.h"

#include <QString>
#include <qcorotask.h>

namespace orvalo::ui {

class ApiClient;

// The assistant's single-shot planning: the service itself creates the
// tasks and slots it reports.
class AgentService
{
public:
    explicit AgentService(ApiClient &api);

    QCoro::Task<PlanningAnswer> invokeAgent(QString message);

private:
    ApiClient &m_api;
};

} // namespace orvalo::ui
