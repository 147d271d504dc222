/*
 * Presents a DBGrid to screen readers as a table made of its non-hidden columns, plus a title row
 * numbered -1. AccessibleRecordList maps child indexes to pairs of row and shown column. It makes
 * an AccessibleListCell only when one is first asked for, registers it with QAccessible and keeps
 * its id in m_cells, so later requests for the same position return the same interface. A cell
 * stores only the grid, its row and its shown column, and turns the shown column into a model
 * column on every call. Selection and focus follow the grid's current row and are reported on that
 * row's first shown cell.
 */
#include "accessiblerecordlist.h"

#include "dbgrid.h"

#include <QHeaderView>
#include <QPointer>

namespace {

// The model's columns that the list shows, in order: the accessible table's columns.
QList<int> shownColumnsOf(const DBGrid *grid)
{
    QList<int> shown;
    // A grid without a model has no columns, which makes the whole table empty.
    const int columns = grid->model() ? grid->model()->columnCount() : 0;
    for (int column = 0; column < columns; ++column) {
        if (!grid->isColumnHidden(column))
            shown.append(column);
    }
    return shown;
}

// A cell of the list, or of its title row (row -1), by row and shown column: the column it
// stands for is looked up when asked, since columns are hidden after each open.
class AccessibleListCell final : public QAccessibleInterface,
                                 public QAccessibleTableCellInterface,
                                 public QAccessibleActionInterface
{
public:
    // Because m_grid is a QPointer, it reads as null once the grid is destroyed, and isValid then
    // reports false.
    AccessibleListCell(DBGrid *grid, int row, int shownColumn)
        : m_grid(grid)
        , m_row(row)
        , m_shownColumn(shownColumn)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        // Only data cells offer the press action; title-row cells have none.
        if (type == QAccessible::ActionInterface && m_row >= 0)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    bool isValid() const override
    {
        // Invalid once the grid or its model is gone, when the row is past the last one, or when
        // the shown column no longer maps to a model column. Row -1 always passes the row test.
        return m_grid && m_grid->model() && m_row < m_grid->model()->rowCount() && column() >= 0;
    }
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return table(); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name && t != QAccessible::Value)
            return {};
        // Name and Value give the same text: the column's caption on the title row, the cell's
        // display text elsewhere.
        if (m_row < 0)
            return m_grid->model()->headerData(column(), Qt::Horizontal).toString();
        return m_grid->model()->index(m_row, column()).data().toString();
    }
    void setText(QAccessible::Text, const QString &) override { }

    QRect rect() const override
    {
        // A title cell's rectangle is built from its header section in header coordinates, and a
        // data cell's from visualRect in viewport coordinates. area picks the matching widget, so
        // mapToGlobal converts from the right origin.
        const QRect local = m_row < 0
            ? QRect(m_grid->horizontalHeader()->sectionViewportPosition(column()), 0,
                m_grid->columnWidth(column()), m_grid->horizontalHeader()->height())
            : m_grid->visualRect(m_grid->model()->index(m_row, column()));
        const QWidget *area
            = m_row < 0 ? static_cast<QWidget *>(m_grid->horizontalHeader()) : m_grid->viewport();
        return QRect(area->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::Role role() const override
    {
        return m_row < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QRect area
            = m_row < 0 ? m_grid->horizontalHeader()->rect() : m_grid->viewport()->rect();
        const QRect shown
            = m_row < 0 ? area : m_grid->visualRect(m_grid->model()->index(m_row, column()));
        // A data cell scrolled out of the viewport has a rectangle that misses the viewport and
        // counts as invisible. A title cell's rectangle is its area, so only the grid's visibility
        // affects it.
        state.invisible = !m_grid->isVisible() || !area.intersects(shown);
        if (m_row < 0)
            return state;
        state.focusable = true;
        state.selectable = true;
        state.editable = bool(m_grid->model()->index(m_row, column()).flags() & Qt::ItemIsEditable);
        // The current row is its shown cell, also while the view's current cell is hidden.
        const bool current = m_grid->currentIndex().row() == m_row;
        state.selected = current;
        state.focused = current && m_grid->hasFocus();
        return state;
    }

    bool isSelected() const override { return state().selected; }
    QList<QAccessibleInterface *> columnHeaderCells() const override
    {
        if (m_row < 0)
            return {};
        // The header cell is taken from the table, so it is the same cached interface that child()
        // and cellAt() return.
        return {static_cast<AccessibleRecordList *>(table())->cellAt(-1, m_shownColumn)};
    }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_shownColumn; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override
    {
        return QAccessible::queryAccessibleInterface(m_grid.data());
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            m_grid->chooseRow(m_row);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Gives -1 when m_shownColumn is past the columns shown now, for example after more columns
    // have been hidden.
    int column() const { return shownColumnsOf(m_grid).value(m_shownColumn, -1); }

    const QPointer<DBGrid> m_grid;
    const int m_row;
    const int m_shownColumn;
};

} // namespace

AccessibleRecordList::AccessibleRecordList(DBGrid *grid)
    : QAccessibleWidget(grid, QAccessible::Table)
{
}

AccessibleRecordList::~AccessibleRecordList()
{
    // Deletes every cell registered for this table, so none stays registered after the table is
    // gone.
    forgetCells();
}

int AccessibleRecordList::childIndexOfRow(const DBGrid *grid, int row)
{
    const int columns = int(shownColumnsOf(grid).size());
    // Example: with 3 shown columns, row 0 is child 3, the first cell after the title row's three.
    return columns == 0 ? -1 : columns * (row + 1);
}

DBGrid *AccessibleRecordList::grid() const
{
    return static_cast<DBGrid *>(widget());
}

QList<int> AccessibleRecordList::shownColumns() const
{
    return shownColumnsOf(grid());
}

void *AccessibleRecordList::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

int AccessibleRecordList::columnCount() const
{
    return int(shownColumns().size());
}

int AccessibleRecordList::rowCount() const
{
    return grid()->model() ? grid()->model()->rowCount() : 0;
}

// The title row's cells first, then each row's cells.
int AccessibleRecordList::childCount() const
{
    // Example: 3 shown columns and 10 rows give 3 * 11 = 33 children.
    return columnCount() * (rowCount() + 1);
}

QAccessibleInterface *AccessibleRecordList::child(int index) const
{
    const int columns = columnCount();
    if (index < 0 || columns == 0 || index >= childCount())
        return nullptr;
    // With 3 columns, index 7 is row 7 / 3 - 1 = 1, shown column 1; indexes 0 to 2 are the title
    // row.
    return cell(index / columns - 1, index % columns);
}

int AccessibleRecordList::indexOfChild(const QAccessibleInterface *child) const
{
    // The inverse of child(), searching only cells made so far; an interface that is not in the
    // cache gives -1.
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
        if (QAccessible::accessibleInterface(it.value()) == child)
            return (it.key().first + 1) * columnCount() + it.key().second;
    }
    return -1;
}

QAccessibleInterface *AccessibleRecordList::childAt(int x, int y) const
{
    // x and y are global; a point outside every cell gives an invalid index, and a hidden column
    // gives -1 from indexOf, so both yield null.
    const QPoint at = grid()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = grid()->indexAt(at);
    const int shown = int(shownColumns().indexOf(index.column()));
    return index.isValid() && shown >= 0 ? cell(index.row(), shown) : nullptr;
}

QAccessibleInterface *AccessibleRecordList::focusChild() const
{
    const int row = grid()->currentIndex().row();
    // Focus is reported on the current row's first shown cell, whichever column is current in the
    // view.
    return grid()->hasFocus() && row >= 0 && columnCount() > 0 ? cell(row, 0) : nullptr;
}

QAccessibleInterface *AccessibleRecordList::cellAt(int row, int column) const
{
    // Row -1 is allowed and gives a title-row cell.
    if (row < -1 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    return cell(row, column);
}

QAccessibleInterface *AccessibleRecordList::cell(int row, int shownColumn) const
{
    const QPair<int, int> key(row, shownColumn);
    // registerAccessibleInterface hands the interface to QAccessible and returns its id. The cache
    // keeps only ids and looks the interface up again by id.
    if (const auto found = m_cells.constFind(key); found != m_cells.cend())
        return QAccessible::accessibleInterface(found.value());
    auto *made = new AccessibleListCell(grid(), row, shownColumn);
    m_cells.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

int AccessibleRecordList::selectedCellCount() const
{
    return int(selectedCells().size());
}

QList<QAccessibleInterface *> AccessibleRecordList::selectedCells() const
{
    const int row = grid()->currentIndex().row();
    // At most one cell is ever selected: the current row's first shown cell.
    return row >= 0 && columnCount() > 0 ? QList<QAccessibleInterface *> {cell(row, 0)}
                                         : QList<QAccessibleInterface *> {};
}

QString AccessibleRecordList::columnDescription(int column) const
{
    const int logical = shownColumns().value(column, -1);
    return logical < 0 ? QString()
                       : grid()->model()->headerData(logical, Qt::Horizontal).toString();
}

int AccessibleRecordList::selectedRowCount() const
{
    return int(selectedRows().size());
}

QList<int> AccessibleRecordList::selectedRows() const
{
    const int row = grid()->currentIndex().row();
    return row >= 0 ? QList<int> {row} : QList<int> {};
}

bool AccessibleRecordList::isRowSelected(int row) const
{
    return row >= 0 && grid()->currentIndex().row() == row;
}

// Rows came or went, or the model was replaced: the cells are made anew when next asked for.
// A changed value keeps them, since a cell reads its value when asked.
void AccessibleRecordList::modelChange(QAccessibleTableModelChangeEvent *event)
{
    // Inserted or removed rows and columns, and a model reset, all drop the cache, because cached
    // positions may now mean other records.
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
        forgetCells();
}

void AccessibleRecordList::forgetCells()
{
    // Each cached cell is unregistered and deleted; clearing the cache afterwards makes cell()
    // build fresh ones.
    for (const QAccessible::Id id : std::as_const(m_cells))
        QAccessible::deleteAccessibleInterface(id);
    m_cells.clear();
}
