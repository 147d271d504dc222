#pragma once

#include <QKeySequence>
#include <QLabel>

// A label, or a picture, that the user can click, or press through its accessible action
// (a screen reader's "Press") to the same effect. It takes no focus, as a label does not.
class ClickableLabel final : public QLabel
{
    Q_OBJECT

public:
    explicit ClickableLabel(QWidget *parent = nullptr);

    // What a click does, for a caller that has no mouse.
    void click() { emit clicked(); }

    // A key that clicks it while its window is active and it is on screen; its accessible
    // object names the key.
    void setShortcut(const QKeySequence &key);
    QKeySequence shortcut() const { return m_shortcut; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
    QKeySequence m_shortcut;
};
