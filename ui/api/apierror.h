#pragma once

#include "ui/bridge/operationerror.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

namespace orvalo::ui {

// A failed request to the planning service: the status when an answer
// arrived, its body parsed as JSON when there was one, and the message.
class ApiError : public std::exception
{
public:
    ApiError(std::optional<int> status, QJsonValue body, QString message);

    std::optional<int> status() const { return m_status; }
    const QJsonValue &body() const { return m_body; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

    static ApiError forStatus(int status, QJsonValue body);
    static ApiError networkError();
    static ApiError timeout(int limitMs);

private:
    std::optional<int> m_status;
    QJsonValue m_body;
    QString m_message;
    QByteArray m_utf8;
};

// A record that does not have the shape it must have: input checked before
// sending, or an answer checked on arrival. Its message is its first issue.
class ValidationError : public std::exception
{
public:
    explicit ValidationError(QStringList issues);

    const QStringList &issues() const { return m_issues; }
    QString message() const { return m_issues.value(0); }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QStringList m_issues;
    QByteArray m_utf8;
};

// A failure whose message is written for the user, in Portuguese, and is shown
// as it stands.
class UserFacingError : public OperationError
{
public:
    using OperationError::OperationError;
};

inline const QString kDefaultErrorText = QStringLiteral("Algo deu errado. Tente novamente.");

// Turns any failure into the one Portuguese sentence a screen shows: the
// message of a UserFacingError; the service's own message unless it is in
// English; for a service that cannot be reached, is unavailable or too slow,
// a sentence saying so; otherwise `fallback`. The client's own English
// messages (status codes, validation, commands) never reach the screen.
QString errorText(std::exception_ptr failure, const QString &fallback = kDefaultErrorText);

// The message of any failure, as a log line or a provider's `error` shows it.
QString failureMessage(std::exception_ptr failure);

// The status of a failure that is an answer of the service, else none.
std::optional<int> failureStatus(std::exception_ptr failure);
// The `code` the service gave with an answer of `status`, else empty.
QString apiErrorCode(std::exception_ptr failure, int status);

} // namespace orvalo::ui
