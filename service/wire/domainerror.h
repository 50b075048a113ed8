#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <exception>

namespace orvalo::service {

// How a request fails, in the rules' own terms. Whatever throws it, the router
// turns it into a status and a JSON body whose `message` is this message.
class DomainError : public std::exception
{
public:
    enum class Kind {
        Invalid,          // the request breaks a rule of its own fields
        Unauthenticated,  // no valid credentials
        Forbidden,        // known, but not allowed (or no longer able) to do it
        NotFound,         // missing, or someone else's
        Gone,             // existed, but its time is over
        Conflict,         // clashes with what already exists
        UnsupportedMedia, // a body of a kind the route does not read
        Unprocessable,    // sound, but the rules cannot carry it out
        TooManyAttempts,  // throttled
        Internal,         // our own fault
        UpstreamFailed,   // a backend we rely on failed
        Unavailable,      // cannot be done now, or not on this server
    };

    DomainError(Kind kind, const QString &message, const QString &code = {})
        : m_kind(kind), m_message(message), m_code(code)
    {}
    // Several problems at once: `message` becomes a list of texts.
    DomainError(Kind kind, const QStringList &messages)
        : m_kind(kind), m_message(QJsonValue::fromVariant(messages))
    {}

    Kind kind() const { return m_kind; }
    QJsonValue message() const { return m_message; }
    QString code() const { return m_code; }
    const char *what() const noexcept override { return "DomainError"; }

    static DomainError invalid(const QString &message) { return {Kind::Invalid, message}; }
    static DomainError invalid(const QStringList &messages) { return {Kind::Invalid, messages}; }
    static DomainError unauthenticated(const QString &message)
    {
        return {Kind::Unauthenticated, message};
    }
    static DomainError notFound(const QString &message) { return {Kind::NotFound, message}; }
    static DomainError conflict(const QString &message, const QString &code = {})
    {
        return {Kind::Conflict, message, code};
    }
    static DomainError unavailable(const QString &message, const QString &code = {})
    {
        return {Kind::Unavailable, message, code};
    }

private:
    Kind m_kind;
    QJsonValue m_message;
    QString m_code;
};

} // namespace orvalo::service
