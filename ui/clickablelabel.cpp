/*
 * A QLabel that emits clicked on a left-button press and release inside it, or when its shortcut
 * is pressed. Its accessible interface presents it as a Link with a press action that calls
 * click(). The same interface reports the shortcut's native text as both the accelerator and the
 * key binding of that action.
 */
#include "clickablelabel.h"

#include "accessiblefactory.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QShortcut>

namespace {

// Heard as a link with its text (or, for a picture, its accessible name), with the press
// action beside the widget's own.
class AccessibleClickableLabel final : public QAccessibleWidget
{
public:
    explicit AccessibleClickableLabel(ClickableLabel *label)
        : QAccessibleWidget(label, QAccessible::Link)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Accelerator)
            return shortcut();
        const QString own = QAccessibleWidget::text(t);
        // An empty accessible name falls back to the label's text. A picture label has no text, so
        // it needs its own accessible name.
        return t == QAccessible::Name && own.isEmpty() ? label()->text() : own;
    }

    QStringList actionNames() const override
    {
        return QStringList {pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action == pressAction())
            label()->click();
        else
            QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString &action) const override
    {
        if (action == pressAction() && !shortcut().isEmpty())
            return {shortcut()};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    ClickableLabel *label() const { return static_cast<ClickableLabel *>(widget()); }
    QString shortcut() const { return label()->shortcut().toString(QKeySequence::NativeText); }
};

} // namespace

ClickableLabel::ClickableLabel(QWidget *parent)
    : QLabel(parent)
{
    useAccessibleInterface<ClickableLabel, AccessibleClickableLabel>();
}

void ClickableLabel::setShortcut(const QKeySequence &key)
{
    m_shortcut = key;
    // The QShortcut is a child of the label and calls click when its key sequence is pressed.
    new QShortcut(key, this, this, &ClickableLabel::click);
}

void ClickableLabel::mousePressEvent(QMouseEvent *event)
{
    // Only a left press arms the click; any other button disarms it.
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // A click is a press and a release of the left button, both on the label.
    const bool click = m_pressed && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
    // Disarmed after each release, so a later release without a new left press is not a click.
    m_pressed = false;
    if (click)
        emit clicked();
}
