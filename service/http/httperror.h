/*
 * Carries a failed request's status, message and optional code as an exception. The message is
 * held as a JSON value, so one text and a list of texts travel the same way.
 */
#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <exception>

namespace orvalo::service {

// The one way a request fails: whatever throws it becomes a JSON body with `message`.
class HttpError : public std::exception
{
public:
    HttpError(int status, const QString &message, const QString &code = {})
        : m_status(status), m_message(message), m_code(code)
    {}
    // The list becomes a JSON array, in the same order; the code stays empty.
    HttpError(int status, const QStringList &messages)
        : m_status(status), m_message(QJsonValue::fromVariant(messages))
    {}

    int status() const { return m_status; }
    QJsonValue message() const { return m_message; }
    QString code() const { return m_code; }
    // A fixed text, since the returned pointer must stay valid; the details are in message().
    const char *what() const noexcept override { return "HttpError"; }

    static HttpError notFound(const QString &message = QStringLiteral("Registro não encontrado."))
    {
        return HttpError(404, message);
    }
    static HttpError badRequest(const QString &message) { return HttpError(400, message); }
    static HttpError conflict(const QString &message) { return HttpError(409, message); }

private:
    int m_status;
    QJsonValue m_message;
    QString m_code;
};

} // namespace orvalo::service
