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
    const CallFailure how{lcAgent(),
                          "Error invoking agent:", QStringLiteral("Failed to invoke agent")};
    if (message.isEmpty())
        how.reject(ValidationError({QStringLiteral("Message is required")}));
    // Built apart from the co_await: a closure made inside a co_await
    // expression is destroyed twice by this compiler.
    auto call = serviceCall(how, [=, this]() -> QCoro::Task<PlanningAnswer> {
        const QJsonObject body{{QStringLiteral("message"), message}};
        co_return PlanningAnswer::fromJson(
            co_await m_api.post(QStringLiteral("/agents/invoke"), body));
    });
    co_return co_await std::move(call);
}

} // namespace orvalo::ui
