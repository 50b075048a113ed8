#pragma once

#include "platform/commandbridge.h"

#include <QStringList>
#include <QThreadPool>
#include <functional>
#include <variant>
#include <vector>

namespace orvalo::shell {

class SessionState;
class WindowManager;
using platform::CommandReply;

// Receives every command call of both windows: selects the command by its
// exact name, decodes and checks the arguments before anything runs, and
// runs the command on the worker pool.
class CommandHandler : public platform::CommandBridge
{
public:
    CommandHandler(SessionState &session, WindowManager &windows,
                   QThreadPool *pool = QThreadPool::globalInstance());

    QFuture<CommandReply> invoke(const QString &name, const QJsonObject &args) override;

    // The command names in registration order.
    QStringList commandNames() const;

private:
    using Run = std::function<CommandReply()>;
    // Decodes the arguments into a ready-to-run command, or answers the
    // bridge's rejection.
    using Prepare = std::function<std::variant<QString, Run>(const QJsonObject &)>;
    struct Entry
    {
        QString name;
        Prepare prepare;
    };

    std::vector<Entry> m_commands;
    QThreadPool *m_pool;
};

} // namespace orvalo::shell
