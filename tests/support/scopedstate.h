#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Sets an environment variable, or unsets it, until this object goes; then it is as it was,
// set or not, whatever the test did in between.
class ScopedEnvironment final
{
public:
    ScopedEnvironment(const char *name, std::optional<QByteArray> value);
    ~ScopedEnvironment();
    Q_DISABLE_COPY_MOVE(ScopedEnvironment)

    void set(std::optional<QByteArray> value);

private:
    const char *m_name = nullptr;
    std::optional<QByteArray> m_previous;
};

// Makes dir the working directory until this object goes.
class ScopedCurrentDir final
{
public:
    explicit ScopedCurrentDir(const QString &dir);
    ~ScopedCurrentDir();
    Q_DISABLE_COPY_MOVE(ScopedCurrentDir)

    bool entered() const { return m_entered; }

private:
    QString m_previous;
    bool m_entered = false;
};
