#pragma once

#include <QLineEdit>
#include <QString>
#include <QTableView>

class QAccessibleInterface;
class QLabel;
class QPlainTextEdit;
class QWidget;

// Reaches into the window by its controls' names and acts on it as a user would.
class WindowDriver
{
public:
    explicit WindowDriver(QWidget &window)
        : m_window(window)
    {
    }

    QWidget *control(const QString &name) const;
    QTableView *grid() const;
    QLineEdit *searchBox() const;
    QPlainTextEdit *pane() const;
    QString status() const;
    int rows() const;

    // A left click on the title cell of row, in the grid's viewport.
    void clickTitle(int row, Qt::KeyboardModifiers modifiers = {}) const;
    void click(const QString &control) const;
    // The control's press action, as a screen reader runs it through the accessibility bridge.
    void press(const QString &control) const;
    // The first action of the title cell of row, as a screen reader activates a table cell.
    void actOnTitle(int row) const;
    // Whether the current row's title cell lies wholly in the list's visible area.
    bool currentRowInView() const;
    // What the detail pane shows for row's recipe.
    QString recipe(int row) const;
    // Types text into widget key by key, any script, as a keyboard or an input method does.
    static void type(QWidget *widget, const QString &text);
    // A wheel event as a mouse or touchpad sends it, to the widget Qt would deliver it to.
    static void wheel(QWidget *target, QPoint angle, Qt::ScrollPhase phase = Qt::NoScrollPhase,
        Qt::KeyboardModifiers modifiers = {});
    // Return in a cell editor: the grid takes the value a moment later, as it does in use.
    static void submit(QLineEdit *editor);
    // The cell editor the grid has open, if any.
    QLineEdit *editor() const;
    QString title(int row) const;
    QString indicator(int row) const;

private:
    static void act(QAccessibleInterface *accessible, int action);

    QWidget &m_window;
};

// A way to set off a control: click(), or press() as a screen reader does.
using Gesture = void (WindowDriver::*)(const QString &) const;
