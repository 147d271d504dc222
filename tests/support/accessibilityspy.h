#pragma once

#include <QAccessible>
#include <QList>
#include <QString>

// Records what the accessibility bridge is told while it lives, as it is told it: the object,
// and the role and name of the object or of the child of it that the event names.
class AccessibilitySpy
{
public:
    struct Heard
    {
        QObject *object;
        QAccessible::Event type;
        QAccessible::Role role;
        QString name;
    };

    AccessibilitySpy();
    ~AccessibilitySpy();
    Q_DISABLE_COPY_MOVE(AccessibilitySpy)

    QList<Heard> about(const QObject *object, QAccessible::Event type) const;

    // Qt hands events on only while a bridge to a screen reader is up, which the offscreen
    // platform has none of: tests/orca/session.sh runs the tests under X and the AT-SPI bus.
    static bool bridgeIsUp();

private:
    const QAccessible::UpdateHandler m_previous;
};
