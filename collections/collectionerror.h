#pragma once

#include <QString>
#include <stdexcept>

// Why a collection was refused, in the program's own words with the technical detail after them.
// The message never names the file: whoever read it knows which one it was.
class CollectionError : public std::runtime_error
{
public:
    explicit CollectionError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }

    QString message() const { return QString::fromUtf8(what()); }
};
