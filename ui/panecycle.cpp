/*
 * Installs F6 and Shift+F6 shortcuts on the window, which call move with 1 or -1. move finds the
 * pane that holds or contains the focus, then focuses the next visible, enabled pane that way,
 * wrapping round the ring. Panes are held as QPointer, so a deleted pane reads as null and is
 * skipped.
 */
#include "panecycle.h"

#include <QApplication>
#include <QShortcut>
#include <QWidget>

PaneCycle::PaneCycle(QWidget *window, const QList<QWidget *> &panes)
    : QObject(window)
    , m_panes(panes.cbegin(), panes.cend())
{
    new QShortcut(QKeySequence(Qt::Key_F6), window, this, [this] { move(1); });
    new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6), window, this, [this] { move(-1); });
}

void PaneCycle::move(int step)
{
    const int count = int(m_panes.size());
    const QWidget *focus = QApplication::focusWidget();
    int at = -1;
    for (int i = 0; i < count; ++i) {
        if (m_panes[i] && (m_panes[i] == focus || m_panes[i]->isAncestorOf(focus)))
            at = i;
    }
    // With no pane focused, starting after the last pane or before the first makes F6 land on pane
    // 0 and Shift+F6 on the last.
    if (at < 0)
        at = step > 0 ? count - 1 : 0;
    for (int tried = 1; tried <= count; ++tried) {
        // The double modulo keeps negative steps in range: with 3 panes, at 0 and step -1, (-1 % 3
        // + 3) % 3 gives 2.
        QWidget *pane = m_panes[((at + step * tried) % count + count) % count];
        if (pane && pane->isVisible() && pane->isEnabled()) {
            // As a shortcut reaches it: a line edit selects its text, as Tab makes it do.
            pane->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
}
