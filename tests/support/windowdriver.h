#pragma once

#include <QLineEdit>
#include <QString>
#include <QTableView>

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
    // Types text into widget key by key, any script, as a keyboard or an input method does.
    static void type(QWidget *widget, const QString &text);
    // Return in a cell editor: the grid takes the value a moment later, as it does in use.
    static void submit(QLineEdit *editor);
    // The cell editor the grid has open, if any.
    QLineEdit *editor() const;
    QString title(int row) const;
    QString indicator(int row) const;

private:
    QWidget &m_window;
};
