#pragma once

#include <QString>

#include <cerrno>
#include <cstring>

// The system's words for an error number, in the user's language where the system has them.
inline QString systemError(int error = errno)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
