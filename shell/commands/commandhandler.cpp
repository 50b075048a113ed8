/*
 * Turns a command name and its JSON arguments into a call on the session, the task window or the
 * URL opener. The constructor builds a table that pairs each name with a step, which either
 * rejects the arguments or hands back a closure holding the decoded values. invoke runs that step
 * on the calling thread and the closure on the pool, so bad arguments never take up a worker. The
 * closures keep references to the session and window manager, which must outlive the handler and
 * its queued calls.
 */
#include "commandhandler.h"

#include "openurl.h"
#include "shell/session/authdata.h"
#include "shell/session/sessionstate.h"
#include "shell/windows/taskwindowcommands.h"

#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <limits>

namespace orvalo::shell {
namespace {

// Argument checks of the bridge; each answers the rejection text or empty.
class Args
{
public:
    Args(QString command, const QJsonObject &args) : m_command(std::move(command)), m_args(args) {}

    // Returns empty on success, so callers chain the checks and stop at the first text that is not
    // empty. The output is written after the type check has passed; a rejected key leaves it as it
    // was.
    QString text(const char *key, QString *out) const
    {
        const QJsonValue value = m_args.value(QLatin1String(key));
        // Undefined means the key is absent. A key present with the value null is not undefined
        // and falls through to the type error below.
        if (value.isUndefined())
            return missing(key);
        if (!value.isString())
            return invalid(key, QStringLiteral("expected a string"));
        *out = value.toString();
        return {};
    }

    QString number(const char *key, double *out) const
    {
        const QJsonValue value = m_args.value(QLatin1String(key));
        if (value.isUndefined())
            return missing(key);
        if (!value.isDouble())
            return invalid(key, QStringLiteral("expected a number"));
        *out = value.toDouble();
        return {};
    }

    QString object(const char *key, QJsonObject *out) const
    {
        const QJsonValue value = m_args.value(QLatin1String(key));
        if (value.isUndefined())
            return missing(key);
        if (!value.isObject())
            return invalid(key, QStringLiteral("expected an object"));
        *out = value.toObject();
        return {};
    }

    QString invalid(const char *key, const QString &reason) const
    {
        // The three-argument form of arg fills the places in one pass, so a percent sign followed
        // by a digit inside the reason is not taken for another place to fill.
        return QStringLiteral("invalid args `%1` for command `%2`: %3")
            .arg(QLatin1String(key), m_command, reason);
    }

private:
    QString missing(const char *key) const
    {
        return QStringLiteral(
                   "invalid args `%1` for command `%2`: command %2 missing required key %1")
            .arg(QLatin1String(key), m_command);
    }

    QString m_command;
    // A reference, not a copy: an Args must not outlive the JSON object it was built on. The
    // command closures therefore capture the decoded values and leave the Args behind.
    const QJsonObject &m_args;
};

// The task window's record: checked whole, then discarded.
QString checkTaskData(const QJsonObject &task)
{
    for (const char *key : {"title", "event_type"}) {
        const QJsonValue value = task.value(QLatin1String(key));
        if (value.isUndefined())
            return QStringLiteral("missing field `%1`").arg(QLatin1String(key));
        if (!value.isString())
            return QStringLiteral("invalid type for `%1`: expected a string")
                .arg(QLatin1String(key));
    }
    for (const char *key : {"time_remaining", "progress"}) {
        const QJsonValue value = task.value(QLatin1String(key));
        if (value.isUndefined())
            return QStringLiteral("missing field `%1`").arg(QLatin1String(key));
        const double number = value.toDouble();
        if (!value.isDouble() || std::trunc(number) != number ||
            number < std::numeric_limits<qint32>::min() ||
            number > std::numeric_limits<qint32>::max())
            return QStringLiteral("invalid value for `%1`: expected a 32-bit integer")
                .arg(QLatin1String(key));
    }
    return {};
}

} // namespace

CommandHandler::CommandHandler(SessionState &session, WindowManager &windows, QThreadPool *pool)
    : m_pool(pool)
{
    // Adapter for commands without parameters: it drops the JSON unread, so extra arguments cause
    // no rejection.
    auto noArgs = [](Run run) {
        return [run](const QJsonObject &) -> std::variant<QString, Run> { return run; };
    };

    // invoke takes the first entry whose name matches, so a second entry with the same name would
    // not be reached.
    m_commands = {
        {QStringLiteral("open_task_window"),
         [&windows](const QJsonObject &json) -> std::variant<QString, Run> {
             const Args args(QStringLiteral("open_task_window"), json);
             QJsonObject task;
             if (QString error = args.object("taskData", &task); !error.isEmpty())
                 return error;
             // checkTaskData knows nothing of the command, so its text is wrapped here: a record
             // without a title is reported as invalid taskData with the reason that the field
             // title is missing.
             if (QString error = checkTaskData(task); !error.isEmpty())
                 return args.invalid("taskData", error);
             return Run([&windows] { return open_task_window(windows); });
         }},
        {QStringLiteral("close_task_window"),
         noArgs([&windows] { return close_task_window(windows); })},
        {QStringLiteral("is_task_window_open"),
         noArgs([&windows] { return is_task_window_open(windows); })},
        {QStringLiteral("resize_task_window"),
         [&windows](const QJsonObject &json) -> std::variant<QString, Run> {
             const Args args(QStringLiteral("resize_task_window"), json);
             double width = 0;
             double height = 0;
             if (QString error = args.number("width", &width); !error.isEmpty())
                 return error;
             if (QString error = args.number("height", &height); !error.isEmpty())
                 return error;
             return Run(
                 [&windows, width, height] { return resize_task_window(windows, width, height); });
         }},
        {QStringLiteral("store_auth_data"),
         [&session](const QJsonObject &json) -> std::variant<QString, Run> {
             const Args args(QStringLiteral("store_auth_data"), json);
             QString token;
             QString refreshToken;
             QJsonObject userJson;
             if (QString error = args.text("token", &token); !error.isEmpty())
                 return error;
             if (QString error = args.text("refreshToken", &refreshToken); !error.isEmpty())
                 return error;
             if (QString error = args.object("user", &userJson); !error.isEmpty())
                 return error;
             QString reason;
             const auto user = userDataFromJson(userJson, &reason);
             if (!user)
                 return args.invalid("user", reason);
             // Copies the strings and the record into the closure, since the locals are gone by
             // the time a worker runs it.
             return Run([&session, token, refreshToken, user = *user] {
                 return session.store_auth_data(token, refreshToken, user);
             });
         }},
        {QStringLiteral("get_auth_data"), noArgs([&session] { return session.get_auth_data(); })},
        {QStringLiteral("clear_auth_data"),
         noArgs([&session] { return session.clear_auth_data(); })},
        {QStringLiteral("is_authenticated"),
         noArgs([&session] { return session.is_authenticated(); })},
        {QStringLiteral("update_access_token"),
         [&session](const QJsonObject &json) -> std::variant<QString, Run> {
             const Args args(QStringLiteral("update_access_token"), json);
             QString token;
             if (QString error = args.text("token", &token); !error.isEmpty())
                 return error;
             return Run([&session, token] { return session.update_access_token(token); });
         }},
        {QStringLiteral("refresh_access_token"),
         noArgs([&session] { return session.refresh_access_token(); })},
        {QStringLiteral("open_url"),
         [](const QJsonObject &json) -> std::variant<QString, Run> {
             const Args args(QStringLiteral("open_url"), json);
             QString url;
             if (QString error = args.text("url", &url); !error.isEmpty())
                 return error;
             return Run([url] { return open_url(url); });
         }},
    };
}

QStringList CommandHandler::commandNames() const
{
    QStringList names;
    for (const Entry &entry : m_commands)
        names.append(entry.name);
    return names;
}

QFuture<CommandReply> CommandHandler::invoke(const QString &name, const QJsonObject &args)
{
    for (const Entry &entry : m_commands) {
        if (entry.name != name)
            continue;
        auto prepared = entry.prepare(args);
        if (auto *rejection = std::get_if<QString>(&prepared))
            return QtFuture::makeReadyFuture(CommandReply::failure(*rejection));
        // The rejection case has returned above, so the variant holds a Run here. Moving it out
        // spares a copy of the captured strings.
        return QtConcurrent::run(m_pool, std::get<Run>(std::move(prepared)));
    }
    // An unknown name is answered like a rejection, through a future that is already finished, so
    // callers handle one kind of reply.
    return QtFuture::makeReadyFuture(
        CommandReply::failure(QStringLiteral("command %1 not found").arg(name)));
}

} // namespace orvalo::shell
