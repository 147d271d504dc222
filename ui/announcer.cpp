/*
 * A hidden, zero-sized widget exposed as a Notification whose name is the last text announced.
 * announce stores the text and hides and shows the widget at once if the window is active.
 * Otherwise the text waits until the event filter on the window sees WindowActivate.
 * readOnKeyboardFocus puts the same filter on a text pane, so that keyboard focus announces the
 * pane's text.
 */
#include "announcer.h"

#include "accessiblefactory.h"

#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QPlainTextEdit>

namespace {

class AccessibleAnnouncer final : public QAccessibleWidget
{
public:
    explicit AccessibleAnnouncer(Announcer *announcer)
        : QAccessibleWidget(announcer, QAccessible::Notification)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? static_cast<Announcer *>(widget())->text()
                                      : QAccessibleWidget::text(t);
    }
};

} // namespace

Announcer::Announcer(QWidget *parent)
    : QWidget(parent)
{
    useAccessibleInterface<Announcer, AccessibleAnnouncer>();
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(0, 0);
    hide();
    // The filter on the top-level window is what sees WindowActivate for a pending text.
    window()->installEventFilter(this);
}

void Announcer::announce(const QString &text)
{
    m_text = text;
    // In an inactive window the text is only stored, and eventFilter shows it on the next
    // activation.
    m_pending = !window()->isActiveWindow();
    if (!m_pending)
        appear();
}

// Orca says a notification as it appears: the text goes out as one hidden and shown anew.
void Announcer::appear()
{
    hide();
    show();
}

void Announcer::readOnKeyboardFocus(QPlainTextEdit *pane)
{
    m_pane = pane;
    pane->installEventFilter(this);
}

bool Announcer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pane && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool byKeyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::ShortcutFocusReason;
        // Only Tab, Backtab and shortcut focus count, and an empty pane says nothing.
        if (byKeyboard && !m_pane->toPlainText().isEmpty())
            announce(m_pane->toPlainText());
    }
    if (m_pending && event->type() == QEvent::WindowActivate) {
        m_pending = false;
        appear();
    }
    return QWidget::eventFilter(watched, event);
}
