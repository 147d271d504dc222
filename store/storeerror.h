#pragma once

#include "result.h"

#include <QString>

#include <stdexcept>
#include <type_traits>

// Inside the store a failure throws this exception, from wherever it is found to the operation
// that the window called, which gives it back as its Result (attempt() below). It never leaves
// the store.
class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }

    QString message() const { return QString::fromUtf8(what()); }
};

// Runs action, which may throw StoreError, and gives what it returned or its failure.
template<typename Action>
auto attempt(Action &&action) -> Result<std::invoke_result_t<Action>>
{
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Action>>) {
            action();
            return {};
        } else {
            return action();
        }
    } catch (const StoreError &e) {
        return Failure {e.message()};
    }
}
