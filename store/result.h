#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>

// Why an operation failed, in the words the error box shows.
struct Failure
{
    QString message;
};

// What an operation of the store or of the collection reading came to: its value, or the
// failure's message, in the manner of C++23's std::expected. Their failures leave them only this
// way, so nothing unwinds through Qt's frames, and a caller that drops one is warned.
template<typename T>
class [[nodiscard]] Result
{
public:
    // Implicit, so that an operation returns its value, or Failure {...}, as it is.
    Result(T value)
        : m_value(std::move(value))
    {
    }
    Result(Failure failure)
        : m_error(std::move(failure.message))
    {
    }

    explicit operator bool() const { return m_value.has_value(); }
    // Only when it succeeded.
    const T &value() const
    {
        Q_ASSERT(m_value);
        return *m_value;
    }
    T &value()
    {
        Q_ASSERT(m_value);
        return *m_value;
    }
    // Empty when it succeeded.
    const QString &error() const { return m_error; }

private:
    std::optional<T> m_value;
    QString m_error;
};

template<>
class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Failure failure)
        : m_failed(true)
        , m_error(std::move(failure.message))
    {
    }

    explicit operator bool() const { return !m_failed; }
    const QString &error() const { return m_error; }

private:
    bool m_failed = false;
    QString m_error;
};

// An operation that gives nothing but whether it succeeded.
using Outcome = Result<void>;
