#pragma once

#include "apierror.h"
#include "recordreader.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QString>
#include <exception>
#include <optional>
#include <qcorotask.h>
#include <type_traits>

namespace orvalo::ui {

// A failure caught whole, so that code after a `co_await` can look at it
// outside a catch block.
template <typename T> struct Attempt
{
    std::optional<T> value;
    std::exception_ptr failure;
    explicit operator bool() const { return value.has_value(); }
};
template <> struct Attempt<void>
{
    std::exception_ptr failure;
    explicit operator bool() const { return !failure; }
};

// Runs `call` (a callable giving a QCoro::Task) and keeps its answer or its
// failure.
//
// Inside a co_await expression, never hand a coroutine a closure or a
// braced aggregate made right there: this compiler (GCC 12) destroys such
// an argument twice. Start the task in a statement of its own, then
// co_await it.
template <typename Call, typename T = typename std::invoke_result_t<Call &>::value_type>
QCoro::Task<Attempt<T>> attempt(Call call)
{
    Attempt<T> result;
    try {
        if constexpr (std::is_void_v<T>)
            co_await call();
        else
            result.value = co_await call();
    } catch (...) {
        result.failure = std::current_exception();
    }
    co_return result;
}

// How a failed service call is reported: the diagnostic it logs, then either
// the call's own plain message (callers show their own sentence and never
// look at status or body) or, without one, the failure handed on unchanged
// for callers that tell statuses apart.
struct CallFailure
{
    const QLoggingCategory &category;
    const char *logText;
    std::optional<QString> message = std::nullopt;

    [[noreturn]] void raise(std::exception_ptr failure) const;
    // Input refused before sending: logged, and handed on unchanged.
    template <typename Error> [[noreturn]] void reject(const Error &error) const
    {
        log(std::make_exception_ptr(error));
        throw error;
    }

private:
    void log(std::exception_ptr failure) const;
};

// Runs `call` and, when it fails, logs and fails as `how` says.
template <typename Call, typename T = typename std::invoke_result_t<Call &>::value_type>
QCoro::Task<T> serviceCall(CallFailure how, Call call)
{
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await call();
            co_return;
        } else {
            co_return co_await call();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    how.raise(failure);
}

// An identity or name placed in a request path: percent-encoded so that it
// stays one segment whatever it holds.
QString pathSegment(const QString &value);

// The wire form of an instant: ISO 8601 in UTC with milliseconds,
// "2026-03-02T12:00:00.000Z".
QString isoTimestamp(const QDateTime &instant);
// An ISO 8601 date and time, as the service writes its timestamps.
bool isTimestamp(const QString &text);
QDateTime parseTimestamp(const QString &text);

// Field readers for the forms RecordReader leaves open. "Absent" readers
// accept a missing key but, unlike the optional ones, refuse null.
QString readTimestamp(RecordReader &reader, const char *key);
std::optional<QString> readOptionalTimestamp(RecordReader &reader, const char *key);
// The same, read into a local date-time.
QDateTime readInstant(RecordReader &reader, const char *key);
std::optional<QDateTime> readOptionalInstant(RecordReader &reader, const char *key);
std::optional<QString> readNullableText(RecordReader &reader,
                                        const char *key); // present, text or null
std::optional<QString> readTextOrAbsent(RecordReader &reader, const char *key);
std::optional<double> readNumberOrAbsent(RecordReader &reader, const char *key);
std::optional<QJsonObject> readObjectOrAbsent(RecordReader &reader, const char *key);
QJsonArray readArrayOrAbsent(RecordReader &reader, const char *key);
QStringList readTextList(RecordReader &reader, const QJsonArray &array, const char *key);

// Reads `value` with `read`, filing its issues under `where` in `reader`
// instead of throwing.
template <typename Record, typename Read>
std::optional<Record> readNested(RecordReader &reader, const QJsonValue &value,
                                 const QString &where, Read read)
{
    try {
        return read(value, where);
    } catch (const ValidationError &error) {
        for (const QString &issue : error.issues())
            reader.addIssue(issue);
    }
    return std::nullopt;
}

template <typename Record, typename Read>
QList<Record> readNestedList(RecordReader &reader, const QJsonArray &array, const char *key,
                             Read read)
{
    QList<Record> records;
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QString where = QStringLiteral("%1.%2").arg(reader.path(key)).arg(i);
        if (auto record = readNested<Record>(reader, array.at(i), where, read))
            records.append(std::move(*record));
    }
    return records;
}

// A list answer whose every element is read by `read(value, where)`; the
// issues name the element's position.
template <typename Record, typename Read>
QList<Record> readRecordList(const QJsonValue &value, Read read)
{
    if (!value.isArray())
        throw ValidationError({QStringLiteral("Expected array")});
    const QJsonArray array = value.toArray();
    QList<Record> records;
    records.reserve(array.size());
    QStringList issues;
    for (qsizetype i = 0; i < array.size(); ++i) {
        try {
            records.append(read(array.at(i), QString::number(i)));
        } catch (const ValidationError &error) {
            issues += error.issues();
        }
    }
    if (!issues.isEmpty())
        throw ValidationError(issues);
    return records;
}

} // namespace orvalo::ui
