/*
 * Builds the failure types that API calls throw and turns a caught failure into text or facts
 * about it. The factories make an ApiError with a status for an answer, or without one for a lost
 * connection or a timeout. The reading functions take a std::exception_ptr and rethrow it inside
 * their own try block, so that the catch clauses can sort it by type. A null pointer skips the
 * rethrow and ends in the same result as an unknown failure: the fallback, an empty string or no
 * value.
 */
#include "apierror.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace orvalo::ui {

// m_utf8 is built from the member m_message, not from the parameter, which has been moved from by
// then. This relies on m_message being declared before m_utf8. The bytes are kept because what()
// returns a pointer into them.
ApiError::ApiError(std::optional<int> status, QJsonValue body, QString message)
    : m_status(status), m_body(std::move(body)), m_message(std::move(message)),
      m_utf8(m_message.toUtf8())
{}

ApiError ApiError::forStatus(int status, QJsonValue body)
{
    return ApiError(status, std::move(body),
                    QStringLiteral("Request failed with status code %1").arg(status));
}

ApiError ApiError::networkError()
{
    return ApiError(std::nullopt, QJsonValue::Undefined, QStringLiteral("Network Error"));
}

// errorText recognises a timeout by the word this message starts with, so a new wording has to
// keep "timeout" in front.
ApiError ApiError::timeout(int limitMs)
{
    return ApiError(std::nullopt, QJsonValue::Undefined,
                    QStringLiteral("timeout of %1ms exceeded").arg(limitMs));
}

ValidationError::ValidationError(QStringList issues)
    : m_issues(std::move(issues)), m_utf8(m_issues.join(QStringLiteral("; ")).toUtf8())
{}

namespace {
std::optional<QString> bodyText(const QJsonValue &body)
{
    if (!body.isObject())
        return std::nullopt;
    const QJsonObject object = body.toObject();
    // A "message" key wins whenever it is present, even if it holds null; "error" is looked at
    // only when "message" is absent.
    const QJsonValue field = object.contains(QStringLiteral("message"))
                                 ? object.value(QStringLiteral("message"))
                                 : object.value(QStringLiteral("error"));
    if (field.isArray()) {
        // An empty array yields Undefined here, which is neither a string nor an object, so both
        // tests below fail and there is no text. An array such as [{"message": "Nome em uso"}]
        // yields "Nome em uso"; entries after the first are ignored.
        const QJsonValue first = field.toArray().at(0);
        if (first.isString())
            return first.toString();
        const QJsonValue nested = first.toObject().value(QStringLiteral("message"));
        if (nested.isString())
            return nested.toString();
        return std::nullopt;
    }
    if (field.isString() && !field.toString().trimmed().isEmpty())
        return field.toString();
    return std::nullopt;
}

// The service may be someone else's, and answer in English: its message is
// shown unless it reads as English (the small words every English sentence
// has, and the words of HTTP's own reasons).
bool readsAsEnglish(const QString &text)
{
    // One whole word from the list is enough, in either case. The Unicode option makes accented
    // letters part of a word: without it the "ç" in "forçar" would end a word and "for" would
    // match.
    static const QRegularExpression words(
        QStringLiteral("\\b(the|is|are|was|not|no|be|must|should|cannot|can't|failed|failure|"
                       "error|invalid|required|missing|found|request|server|internal|"
                       "unauthorized|forbidden|bad|too|many|please|try|again|with|for|of|to|"
                       "and|an|already|exists|unknown|unavailable|timeout|expired|denied)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return words.match(text).hasMatch();
}

const QString kNoConnection =
    QStringLiteral("Sem conexão com o servidor. Verifique sua internet e tente novamente.");
const QString kTooSlow =
    QStringLiteral("O servidor demorou demais para responder. Tente novamente.");
const QString kUnavailable =
    QStringLiteral("O servidor está indisponível no momento. Tente novamente em instantes.");
} // namespace

QString errorText(std::exception_ptr failure, const QString &fallback)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const UserFacingError &error) {
        return error.message().trimmed().isEmpty() ? fallback : error.message();
    } catch (const ApiError &error) {
        // The body is tried before the status, so a 503 that brings a usable message shows that
        // message and not kUnavailable.
        if (auto text = bodyText(error.body()); text && !readsAsEnglish(*text))
            return text->trimmed();
        if (!error.status())
            return error.message().startsWith(QLatin1String("timeout")) ? kTooSlow : kNoConnection;
        if (*error.status() == 502 || *error.status() == 503 || *error.status() == 504)
            return kUnavailable;
    } catch (...) {
    }
    return fallback;
}

QString failureMessage(std::exception_ptr failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const ValidationError &error) {
        // Gives the first issue only, whereas what() would give all of them joined with "; ".
        return error.message();
    } catch (const ApiError &error) {
        return error.message();
    } catch (const OperationError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return {};
}

std::optional<int> failureStatus(std::exception_ptr failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const ApiError &error) {
        return error.status();
    } catch (...) {
    }
    return std::nullopt;
}

QString apiErrorCode(std::exception_ptr failure, int status)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const ApiError &error) {
        // An empty status never equals a number, so a connection failure yields no code. A body
        // that is not an object, or a code that is not a string, also ends as an empty string.
        if (error.status() == status)
            return error.body().toObject().value(QStringLiteral("code")).toString();
    } catch (...) {
    }
    return {};
}

} // namespace orvalo::ui
