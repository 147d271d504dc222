/*
 * Restores process state when the object goes. ScopedEnvironment records whether a variable was
 * set and its bytes before it sets or unsets the variable. ScopedCurrentDir records the working
 * directory before changing it.
 */
#include "scopedstate.h"

#include <QDir>

namespace {

std::optional<QByteArray> environmentValue(const char *name)
{
    return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
}

} // namespace

ScopedEnvironment::ScopedEnvironment(const char *name, std::optional<QByteArray> value)
    : m_name(name)
    , m_previous(environmentValue(name))
{
    set(std::move(value));
}

ScopedEnvironment::~ScopedEnvironment()
{
    set(m_previous);
}

void ScopedEnvironment::set(std::optional<QByteArray> value)
{
    // An empty optional unsets the variable, which is not the same as setting it to an empty
    // value.
    if (value)
        qputenv(m_name, *value);
    else
        qunsetenv(m_name);
}

ScopedCurrentDir::ScopedCurrentDir(const QString &dir)
    : m_previous(QDir::currentPath())
    , m_entered(QDir::setCurrent(dir))
{
}

ScopedCurrentDir::~ScopedCurrentDir()
{
    QDir::setCurrent(m_previous);
}
