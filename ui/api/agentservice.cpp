#include "agentservice.h"

#include "apiclient.h"
#include "apierror.h"
#include "servicesupport.h"

#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAgent, "orvalo.api.agent")

namespace orvalo::ui {

AgentService::AgentService(ApiClient &api) : m_api(api) {}

QCoro::Task<PlanningAnswer> AgentService::invokeAgent(QString message)
{
    std::exception_ptr failure;
    if (message.isEmpty()) {
        failure = std::make_exception_ptr(ValidationError({QStringLiteral("Message is required")}));
        passOnFailure(lcAgent(), "Error invoking agent:", failure);
    }
    try {
        const QJsonObject body{{QStringLiteral("message"), message}};
        co_return PlanningAnswer::fromJson(
            co_await m_api.post(QStringLiteral("/agents/invoke"), body));
    } catch (...) {
        failure = std::current_exception();
    }
    failOperation(lcAgent(), "Error invoking agent:", failure,
                  QStringLiteral("Failed to invoke agent"));
}

} // namespace orvalo::ui
