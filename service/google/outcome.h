#pragma once

#include <exception>
#include <functional>
#include <optional>

namespace orvalo::service::google {

// What an answer that comes later came to: a value, or what stopped it.
template <typename T> class Outcome
{
public:
    static Outcome of(T value)
    {
        Outcome outcome;
        outcome.m_value = std::move(value);
        return outcome;
    }
    static Outcome failed(std::exception_ptr failure)
    {
        Outcome outcome;
        outcome.m_failure = failure;
        return outcome;
    }
    // The value, or the failure thrown again.
    T take()
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
        return std::move(*m_value);
    }

private:
    std::optional<T> m_value;
    std::exception_ptr m_failure;
};

// Called once, on whichever thread the answer is ready.
template <typename T> using Done = std::function<void(Outcome<T>)>;

// Runs `make` and hands its value or what it threw to `done`.
template <typename T, typename Make> void settle(const Done<T> &done, Make &&make)
{
    std::optional<Outcome<T>> outcome;
    try {
        outcome = Outcome<T>::of(make());
    } catch (...) {
        outcome = Outcome<T>::failed(std::current_exception());
    }
    done(std::move(*outcome));
}

} // namespace orvalo::service::google
