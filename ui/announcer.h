#pragma once

#include <QWidget>

class QPlainTextEdit;

// Says a text to a screen reader once, without taking the focus: a notification of no size
// that appears anew with each text. Orca 43 passes over a label's changed name, and any changed
// name or text away from the focus, but says a notification as it appears, as it does a
// desktop notice. Nothing of it is drawn.
class Announcer final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Announcer)

public:
    explicit Announcer(QWidget *parent);

    // Said once the window is active: at once, or when it next becomes active.
    void announce(const QString &text);
    QString text() const { return m_text; }
    // Says the pane's text each time the keyboard brings the focus to it (a click does not).
    void readOnKeyboardFocus(QPlainTextEdit *pane);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void appear();

    QString m_text;
    bool m_pending = false;
    QPlainTextEdit *m_pane = nullptr;
};
