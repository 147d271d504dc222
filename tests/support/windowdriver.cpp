/*
 * Drives the main window by its children's object names. The accessors look up the grid, search
 * box, detail pane and status label anew on each call. The action methods send synthetic mouse,
 * key and wheel events, or go through the accessibility interfaces. Column 1 of the grid's model
 * is read as the title and column 2 as the recipe text.
 */
#include "windowdriver.h"

#include "recipetext.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QWheelEvent>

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
    // Column 1 is the title column. Scrolling first makes visualRect give a point inside the
    // viewport even for a row that was out of view.
    const QModelIndex cell = view->model()->index(row, 1);
    view->scrollTo(cell);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(cell).center());
}

void WindowDriver::click(const QString &name) const
{
    QWidget *widget = control(name);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

void WindowDriver::press(const QString &name) const
{
    // A control with no accessible or action interface gives an empty list. indexOf then gives -1,
    // and act warns instead of pressing.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control(name));
    const QStringList actions = accessible && accessible->actionInterface()
        ? accessible->actionInterface()->actionNames()
        : QStringList();
    act(accessible, actions.indexOf(QAccessibleActionInterface::pressAction()));
}

void WindowDriver::actOnTitle(int row) const
{
    // The accessible list has one column: the titles.
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid());
    // Runs action 0 of the cell; act checks that the cell lists it.
    act(table->tableInterface()->cellAt(row, 0), 0);
}

// As the bridge does: only an action the interface lists is run.
void WindowDriver::act(QAccessibleInterface *accessible, int action)
{
    QAccessibleActionInterface *actions = accessible ? accessible->actionInterface() : nullptr;
    // Any index outside the listed actions is refused with a warning, including the -1 that press
    // passes for a missing name.
    if (!actions || action < 0 || action >= actions->actionNames().size()) {
        qWarning("no such action");
        return;
    }
    actions->doAction(actions->actionNames().at(action));
}

bool WindowDriver::currentRowInView() const
{
    QTableView *view = grid();
    // Only the row is used. The probe is 1 pixel wide at x 0 and as tall as the row, so it lies
    // inside only when the row's top and bottom are both visible. For example, a 20-pixel row at y
    // 390 in a 400-pixel viewport ends at 409 and is not in view.
    const QModelIndex title = view->currentIndex().siblingAtColumn(1);
    return view->viewport()->rect().contains(
        QRect(0, view->rowViewportPosition(title.row()), 1, view->rowHeight(title.row())));
}

QString WindowDriver::recipe(int row) const
{
    // Formats the raw column 2 text with formatRecipeText, then turns CR LF into LF so that tests
    // compare against plain newlines.
    return formatRecipeText(grid()->model()->index(row, 2).data().toString())
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void WindowDriver::type(QWidget *widget, const QString &text)
{
    // Each UTF-16 unit is its own key click with Key_unknown and the unit as text, so a character
    // outside the BMP goes as two events.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void WindowDriver::wheel(
    QWidget *target, QPoint angle, Qt::ScrollPhase phase, Qt::KeyboardModifiers modifiers)
{
    // The event is placed at (10, 10) in target's coordinates, with its global position mapped
    // from that point, and is delivered to target synchronously.
    const QPointF at(10, 10);
    QWheelEvent event(
        at, target->mapToGlobal(at), {}, angle, Qt::NoButton, modifiers, phase, false);
    QApplication::sendEvent(target, &event);
}

void WindowDriver::submit(QLineEdit *editor)
{
    QTest::keyClick(editor, Qt::Key_Return);
    // Events are processed once, so that what the grid queued in answer to Return has run before
    // the caller checks.
    QCoreApplication::processEvents();
}

QLineEdit *WindowDriver::editor() const
{
    // The first visible line edit in the viewport counts as the open editor; hidden ones are
    // skipped, and nullptr means none.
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
