#pragma once

#include <QString>
#include <stdexcept>

// The store reports every failure with this exception; the window decides how to show it.
class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }

    QString message() const { return QString::fromUtf8(what()); }
};
