#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace orvalo::ui {

// A failure with a fixed message, as the service tables, the wrappers and
// the shell's commands raise.
class OperationError : public std::exception
{
public:
    explicit OperationError(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8())
    {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace orvalo::ui
