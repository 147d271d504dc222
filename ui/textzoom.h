#pragma once

#include <QList>
#include <QObject>

class QAction;
class QPlainTextEdit;
class QTableView;
class QWidget;

// The reader's text size for the detail pane and the record list, in steps a reader can see
// from the form's 13 px; the rest of the window keeps its designed look. It lasts for the run.
// Its three commands are actions of the window (Action_ZoomIn, Action_ZoomOut,
// Action_ZoomReset); Ctrl and the wheel over the pane take the same steps, one a notch.
class TextZoom final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextZoom)

public:
    TextZoom(QPlainTextEdit *pane, QTableView *list, QWidget *window);

    QList<QAction *> actions() const { return m_actions; }
    int pixelSize() const;

    void zoomIn();
    void zoomOut();
    void reset();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addAction(QWidget *window, const char *name, const QString &text,
        const QList<QKeySequence> &shortcuts, void (TextZoom::*command)());
    void setStep(int step);
    void showPaneAt(int step);
    void showListAt(int step);

    QPlainTextEdit *const m_pane;
    QTableView *const m_list;
    QList<QAction *> m_actions;
    int m_step = 0;
    // Wheel distance not yet spent on a step: a fine wheel sends a notch in several events.
    int m_wheel = 0;
};
