#pragma once

#include "ui/api/servicesupport.h"

#include <QObject>
#include <QPointer>
#include <optional>
#include <qcorotask.h>
#include <type_traits>

namespace orvalo::ui {

// Loads answer into the generation they started in: a reset in between (a
// sign-out, say) makes their answer belong to nobody. Held by the object
// whose loads these are.
class LoadGeneration
{
public:
    void reset() { ++m_current; }

    // Runs `call` and answers its outcome; none when `owner` went or a reset
    // came meanwhile.
    template <typename Call>
    QCoro::Task<std::optional<Attempt<typename std::invoke_result_t<Call &>::value_type>>>
    load(QObject *owner, Call call)
    {
        QPointer guard(owner);
        const quint64 started = m_current;
        auto outcome = co_await attempt(std::move(call));
        // Only read once the owner, and so this, is known to be there.
        if (!guard || started != m_current)
            co_return std::nullopt;
        co_return outcome;
    }

private:
    quint64 m_current = 0;
};

} // namespace orvalo::ui
