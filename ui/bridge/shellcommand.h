#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <exception>
#include <qcorotask.h>

namespace orvalo::ui {

// A failed call: the shell's (or the bridge's) one message.
class CommandError : public std::exception
{
public:
    explicit CommandError(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8())
    {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The one generic call into the shell: runs the named command and resumes
// the caller on its own thread with the answer; throws CommandError.
QCoro::Task<QJsonValue> invokeCommand(QString name, QJsonObject args = {});

} // namespace orvalo::ui
