#pragma once

#include "ui/api/apierror.h"

#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <qcorotask.h>
#include <type_traits>

Q_DECLARE_LOGGING_CATEGORY(lcStore)

namespace orvalo::ui {

namespace detail {
template <typename Answer> struct EditTypes
{
    using OnSuccess = std::function<void(const Answer &)>;
    using Result = std::optional<Answer>;
};
template <> struct EditTypes<void>
{
    using OnSuccess = std::function<void()>;
    using Result = bool; // true when the request and onSuccess went through
};
} // namespace detail

// One edit made optimistically: shown at once, undone when the service
// refuses it. `Answer` is what the request gives back.
template <typename Answer> struct OptimisticEdit
{
    std::function<void()> apply = {};
    std::function<QCoro::Task<Answer>()> request = {};
    typename detail::EditTypes<Answer>::OnSuccess onSuccess = {}; // optional
    std::function<void()> revert = {};
    QString errorMessage = {};                           // the sentence the user sees
    std::function<void(const QString &)> showError = {}; // the window's error notice
    std::function<void()> refetchOnFailure = {};         // optional, not waited for
};

template <typename Answer> using OptimisticResult = typename detail::EditTypes<Answer>::Result;

// Applies the edit, sends it and hands back the answer; on any failure of
// the request or of onSuccess it reverts, shows the edit's sentence, starts
// the reload and hands back none. It never fails itself. With a `guard`,
// nothing more happens once the guarded object is gone (the window was torn
// down while the request ran).
template <typename Answer>
QCoro::Task<OptimisticResult<Answer>> optimisticWrite(OptimisticEdit<Answer> edit,
                                                      QPointer<QObject> guard = nullptr)
{
    const bool guarded = !guard.isNull();
    edit.apply();
    std::exception_ptr failure;
    OptimisticResult<Answer> result{};
    try {
        if constexpr (std::is_void_v<Answer>) {
            co_await edit.request();
            if (guarded && !guard)
                co_return false;
            if (edit.onSuccess)
                edit.onSuccess();
            result = true;
        } else {
            Answer answer = co_await edit.request();
            if (guarded && !guard)
                co_return std::nullopt;
            if (edit.onSuccess)
                edit.onSuccess(answer);
            result = std::move(answer);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return result;
    if (guarded && !guard)
        co_return OptimisticResult<Answer>{};
    qCCritical(lcStore).noquote() << edit.errorMessage << failureMessage(failure);
    edit.revert();
    if (edit.showError)
        edit.showError(edit.errorMessage);
    if (edit.refetchOnFailure)
        edit.refetchOnFailure();
    co_return OptimisticResult<Answer>{};
}

} // namespace orvalo::ui
