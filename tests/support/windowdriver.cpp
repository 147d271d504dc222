#include "windowdriver.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

QWidget *WindowDriver::control(const QString &name) const
{
    return m_window.findChild<QWidget *>(name);
}

QTableView *WindowDriver::grid() const
{
    return m_window.findChild<QTableView *>(QStringLiteral("DBGrid1"));
}

QLineEdit *WindowDriver::searchBox() const
{
    return m_window.findChild<QLineEdit *>(QStringLiteral("searchkeyword"));
}

QPlainTextEdit *WindowDriver::pane() const
{
    return m_window.findChild<QPlainTextEdit *>(QStringLiteral("Memo_Info"));
}

QString WindowDriver::status() const
{
    return m_window.findChild<QLabel *>(QStringLiteral("StatusPanel0"))->text();
}

int WindowDriver::rows() const
{
    return grid()->model()->rowCount();
}

void WindowDriver::clickTitle(int row, Qt::KeyboardModifiers modifiers) const
{
    QTableView *view = grid();
    const QModelIndex cell = view->model()->index(row, 1);
    view->scrollTo(cell);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(cell).center());
}

void WindowDriver::click(const QString &name) const
{
    QWidget *widget = control(name);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

void WindowDriver::type(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void WindowDriver::submit(QLineEdit *editor)
{
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

QLineEdit *WindowDriver::editor() const
{
    for (QLineEdit *line : grid()->viewport()->findChildren<QLineEdit *>()) {
        if (line->isVisible())
            return line;
    }
    return nullptr;
}

QString WindowDriver::title(int row) const
{
    return grid()->model()->index(row, 1).data().toString();
}

QString WindowDriver::indicator(int row) const
{
    return grid()->model()->headerData(row, Qt::Vertical).toString();
}
