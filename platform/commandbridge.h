#pragma once

#include <QFuture>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace orvalo::platform {

// The answer of one command: a JSON value, or the one error text.
struct CommandReply
{
    bool ok = true;
    QJsonValue value;
    QString error;

    static CommandReply success(QJsonValue value = QJsonValue::Null)
    {
        return {true, std::move(value), {}};
    }
    static CommandReply failure(QString error)
    {
        return {false, QJsonValue::Null, std::move(error)};
    }
};

// The one door from the user interface to the shell: named commands with a
// JSON argument object. The native side installs the implementation at start.
class CommandBridge
{
public:
    virtual ~CommandBridge() = default;

    // Starts the named command. The future finishes off the calling thread;
    // awaiting it (QCoro) resumes the caller on its own thread.
    virtual QFuture<CommandReply> invoke(const QString &name, const QJsonObject &args) = 0;

    static void install(CommandBridge *bridge);
    static CommandBridge *instance();
};

} // namespace orvalo::platform
