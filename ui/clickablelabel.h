#pragma once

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

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};
