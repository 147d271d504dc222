/*
 * Swaps in a handler that appends each accessibility update to one list shared by all spies, and
 * restores Qt's former handler when the spy goes.
 */
#include "accessibilityspy.h"

#include <QGuiApplication>
#include <QTest>

#include <algorithm>

namespace {

QList<AccessibilitySpy::Heard> g_heard;

void hear(QAccessibleEvent *event)
{
    QAccessibleInterface *accessible = event->accessibleInterface();
    g_heard.append(
        {event->object(), event->type(), accessible ? accessible->role() : QAccessible::NoRole,
            accessible ? accessible->text(QAccessible::Name) : QString()});
}

} // namespace

AccessibilitySpy::AccessibilitySpy()
    : m_previous(QAccessible::installUpdateHandler(hear))
{
    // The list outlives each spy, so a new spy empties it first.
    g_heard.clear();
}

AccessibilitySpy::~AccessibilitySpy()
{
    QAccessible::installUpdateHandler(m_previous);
}

// Filters by both object and event type.
QList<AccessibilitySpy::Heard> AccessibilitySpy::about(
    const QObject *object, QAccessible::Event type) const
{
    QList<Heard> found;
    std::copy_if(g_heard.cbegin(), g_heard.cend(), std::back_inserter(found),
        [&](const Heard &heard) { return heard.object == object && heard.type == type; });
    return found;
}

// Offscreen has no bridge; elsewhere it waits for Qt to report accessibility as active.
bool AccessibilitySpy::bridgeIsUp()
{
    return QGuiApplication::platformName() != u"offscreen"
        && QTest::qWaitFor(QAccessible::isActive);
}
