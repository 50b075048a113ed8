/*
 * Sends a named command through the shell's bridge and returns the reply's value; a missing bridge
 * and a reply not marked ok both end as CommandError.
 */
#include "shellcommand.h"

#include "platform/commandbridge.h"

#include <qcorofuture.h>

namespace orvalo::ui {

QCoro::Task<QJsonValue> invokeCommand(QString name, QJsonObject args)
{
    auto *bridge = platform::CommandBridge::instance();
    if (!bridge)
        throw CommandError(QStringLiteral("the shell's command bridge is not available"));
    const platform::CommandReply reply = co_await bridge->invoke(name, args);
    if (!reply.ok)
        throw CommandError(reply.error);
    co_return reply.value;
}

} // namespace orvalo::ui
