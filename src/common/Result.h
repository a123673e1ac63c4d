#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>

namespace morlix {

// A value or a readable error text. Parsers and other operations that can fail return it.
template <typename T> class [[nodiscard]] Result
{
public:
    Result(T value) : m_value(std::move(value)) {}
    static Result failure(QString error)
    {
        Result r;
        r.m_error = std::move(error);
        return r;
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    // Reading the value of a failure is a programming error: it stops the program in every build
    // rather than reading an empty value.
    const T& value() const&
    {
        requireValue();
        return *m_value;
    }
    T&& value() &&
    {
        requireValue();
        return std::move(*m_value);
    }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }
    const QString& error() const { return m_error; }

private:
    Result() = default;
    void requireValue() const
    {
        if (!m_value)
            qFatal("Result value read from a failure: %s", qPrintable(m_error));
    }

    std::optional<T> m_value;
    QString m_error;
};

// The outcome of an operation that yields no value.
class [[nodiscard]] Status
{
public:
    static Status success() { return Status(); }
    static Status failure(QString error)
    {
        Status s;
        s.m_failed = true;
        s.m_error = std::move(error);
        return s;
    }
    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return m_error; }

private:
    Status() = default;
    bool m_failed = false;
    QString m_error;
};

} // namespace morlix
