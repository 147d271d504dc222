#include "dbgrid.h"

#include "accessiblefactory.h"
#include "accessiblerecordlist.h"
#include "adoquery.h"
#include "datasource.h"
#include "failureboundary.h"
#include "messagebox.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyleOptionHeader>

namespace {
constexpr int kIndicatorWidth = 11;
constexpr int kRowPadding = 2;
constexpr int kTitlePadding = 5;

// A header as deep as it is told to be: the indicator column's width, the title row's height.
// QHeaderView's own size hint measures up to 200 sections, in bold through the style sheet,
// after every reset and every move of the current row, only for a size that is fixed anyway.
class FixedHeader final : public QHeaderView
{
public:
    FixedHeader(Qt::Orientation orientation, int depth, QWidget *parent)
        : QHeaderView(orientation, parent)
        , m_depth(depth)
    {
        // As QTableView sets up its own headers; only the indicator lights its row.
        setSectionsClickable(true);
        setHighlightSections(orientation == Qt::Vertical);
    }

    void setDepth(int depth)
    {
        m_depth = depth;
        updateGeometry();
    }

    QSize sizeHint() const override
    {
        return orientation() == Qt::Vertical ? QSize(m_depth, defaultSectionSize())
                                             : QSize(length(), m_depth);
    }

protected:
    // A lit section (State_On) gets its label in bold, and drawing the row marker in bold
    // loaded two bold faces at start-up for that one glyph: the marker's section is lit as
    // selected instead (the style sheet's :selected).
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        if (option->state & QStyle::State_On) {
            option->state &= ~QStyle::State_On;
            option->state |= QStyle::State_Selected;
        }
    }

private:
    int m_depth;
};

} // namespace

DBGrid::DBGrid(QWidget *parent)
    : QTableView(parent)
{
    useAccessibleInterface<DBGrid, AccessibleRecordList>();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    setTabKeyNavigation(true);

    // A wide column scrolls by pixels, so that the one visible column can be scrolled at all.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView *indicator = new FixedHeader(Qt::Vertical, kIndicatorWidth, this);
    setVerticalHeader(indicator);
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setFixedWidth(kIndicatorWidth);
    indicator->setDefaultAlignment(Qt::AlignCenter);
    // The row marker keeps the form's size whatever the list's text: its column is 11 px wide.
    QFont marker = indicator->font();
    marker.setPixelSize(marker.pixelSize());
    indicator->setFont(marker);
    setHorizontalHeader(new FixedHeader(Qt::Horizontal, 0, this));
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fitRowsToFont();

    // Once the command that moved the row is done, when its columns are arranged, and after
    // the list itself is told as focused, which Qt does once a focus event is handled.
    m_announcement.setSingleShot(true);
    m_announcement.setInterval(0);
    connect(&m_announcement, &QTimer::timeout, this, &DBGrid::announceCurrentRow);
}

// Rows as tall as a line of the grid's font and no taller; all the same height, which also
// spares the view from measuring rows. The title row likewise.
void DBGrid::fitRowsToFont()
{
    const int rowHeight = fontMetrics().height() + kRowPadding;
    QHeaderView *rows = verticalHeader();
    // The minimum goes down first and up last: one above a row's height resizes the rows one by
    // one, which takes seconds at 100,000 rows.
    if (rowHeight < rows->minimumSectionSize())
        rows->setMinimumSectionSize(rowHeight);
    rows->setDefaultSectionSize(rowHeight);
    rows->setMinimumSectionSize(rowHeight);
    static_cast<FixedHeader *>(horizontalHeader())
        ->setDepth(fontMetrics().height() + kTitlePadding);
}

void DBGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() != QEvent::FontChange)
        return;
    // Under a style sheet a font is not handed on to the children: the cells' editors are made
    // in the viewport, and the title row paints with its viewport's font.
    for (QWidget *part :
        {viewport(), static_cast<QWidget *>(horizontalHeader()), horizontalHeader()->viewport()})
        part->setFont(font());
    fitRowsToFont();
}

void DBGrid::setDataSource(DataSource *dataSource)
{
    // The list follows one data set: the one it shows.
    if (m_dataSource)
        disconnect(dataSet(), nullptr, this, nullptr);
    m_dataSource = dataSource;
    setModel(dataSource);
    connect(dataSet(), &AdoQuery::currentRowChanged, this, &DBGrid::followDataSet);
}

AdoQuery *DBGrid::dataSet() const
{
    return m_dataSource->dataSet();
}

void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Past QTableView's own, which names the cell to a screen reader by a child number of Qt's
    // table, counting hidden columns: the current row is told as its shown cell instead.
    QAbstractItemView::currentChanged(current, previous);
    m_announcement.start();
    if (!current.isValid() || current.row() == dataSet()->currentRow())
        return;
    if (const Outcome moved = dataSet()->moveTo(current.row()); !moved) {
        // The row could not be left (its edit was refused): stay on it.
        followDataSet(dataSet()->currentRow());
        showErrorWithFullStop(moved.error());
    }
}

void DBGrid::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    // Past QTableView's own, which names cells by Qt's table's child numbers: the selection is
    // the current cell, told by currentChanged.
    QAbstractItemView::selectionChanged(selected, deselected);
}

void DBGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    m_announcement.start();
}

void DBGrid::announceCurrentRow()
{
    if (!QAccessible::isActive() || !hasFocus() || !currentIndex().isValid())
        return;
    const int child = AccessibleRecordList::childIndexOfRow(this, currentIndex().row());
    if (child < 0)
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

void DBGrid::followDataSet(int row)
{
    if (row < 0 || currentIndex().row() == row)
        return;
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(m_dataSource->index(row, column));
}

void DBGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    const int shown = index.isValid() ? visibleColumn(0, 1) : -1;
    if (shown < 0 || !isColumnHidden(index.column())) {
        QTableView::scrollTo(index, hint);
        return;
    }
    // Only the row counts: its visible cell comes into view, and the list keeps its sideways
    // position.
    const int sideways = horizontalScrollBar()->value();
    QTableView::scrollTo(index.siblingAtColumn(shown), hint);
    horizontalScrollBar()->setValue(sideways);
}

QModelIndex DBGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    const int shown = current.isValid() ? visibleColumn(0, 1) : -1;
    if (shown < 0 || !isColumnHidden(current.column()))
        return QTableView::moveCursor(action, modifiers);
    // On the hidden cell the rows are walked as from the row's visible cell, and the column
    // stays, so that a first click on the new row's title still shows it. Left, Right, Home
    // and End go to the title, as Qt's own moves do.
    const QRect cell = visualRect(current.siblingAtColumn(shown));
    const int last = m_dataSource->rowCount() - 1;
    int row = current.row();
    switch (action) {
    case MoveUp: --row; break;
    case MoveDown: ++row; break;
    case MovePageUp: row = std::max(rowAt(cell.bottom() - viewport()->height()), 0); break;
    case MovePageDown:
        row = rowAt(cell.top() + viewport()->height());
        row = row < 0 ? last : row;
        break;
    case MoveHome:
    case MoveEnd:
        if (!(modifiers & Qt::ControlModifier))
            return QTableView::moveCursor(action, modifiers);
        row = action == MoveHome ? 0 : last;
        break;
    default: return QTableView::moveCursor(action, modifiers);
    }
    return current.siblingAtRow(std::clamp(row, 0, last));
}

void DBGrid::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    // The one selected cell is the current one. A hidden cell has no rectangle to select it
    // by: Qt would select whatever cell lies at the viewport's corner instead.
    const QModelIndex current = currentIndex();
    if (current.isValid() && isColumnHidden(current.column()))
        selectionModel()->select(current, command);
    else
        QTableView::setSelection(rect, command);
}

void DBGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    const auto *line = qobject_cast<QLineEdit *>(editor);
    const bool escapedUnchanged
        = hint == QAbstractItemDelegate::RevertModelCache && line && !line->isModified();
    const bool walks = hint == QAbstractItemDelegate::EditNextItem
        || hint == QAbstractItemDelegate::EditPreviousItem;
    QTableView::closeEditor(editor, walks ? QAbstractItemDelegate::NoHint : hint);
    if (escapedUnchanged && dataSet()->isActive())
        succeeded(dataSet()->cancel());
    else if (walks)
        moveToCell(hint == QAbstractItemDelegate::EditNextItem);
}

void DBGrid::keyPressEvent(QKeyEvent *event)
{
    if (!dataSet()->isActive()) {
        QTableView::keyPressEvent(event);
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Insert:
        if (!plain)
            break;
        succeeded(dataSet()->insert());
        return;
    case Qt::Key_Delete:
        if (modifiers != Qt::ControlModifier)
            break;
        deleteWhenConfirmed();
        return;
    case Qt::Key_Escape: succeeded(dataSet()->cancel()); return;
    case Qt::Key_Down:
        if (!plain || dataSet()->currentRow() != dataSet()->recordCount() - 1)
            break;
        appendAtEnd();
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: moveToCell(event->key() == Qt::Key_Tab); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!plain || state() == EditingState || !currentIndex().isValid())
            break;
        chooseRow(currentIndex().row());
        return;
    default: break;
    }
    QTableView::keyPressEvent(event);
}

int DBGrid::visibleColumn(int from, int step) const
{
    for (int column = from; column >= 0 && column < m_dataSource->columnCount(); column += step) {
        if (!isColumnHidden(column))
            return column;
    }
    return -1;
}

void DBGrid::chooseRow(int row)
{
    const int title = visibleColumn(0, 1);
    if (title < 0)
        return;
    setCurrentIndex(m_dataSource->index(row, title));
    if (dataSet()->currentRow() == row) // the move may have been refused
        emit cellClick(title);
}

void DBGrid::moveToCell(bool forward)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const int step = forward ? 1 : -1;
    if (const int column = visibleColumn(current.column() + step, step); column >= 0) {
        setCurrentIndex(current.siblingAtColumn(column));
        return;
    }
    // Past the row's last visible cell: on to the next row's first, or the previous row's last.
    const int row = current.row() + step;
    if (row < 0)
        return;
    if (row >= dataSet()->recordCount() && !appendAtEnd())
        return;
    const int column = visibleColumn(forward ? 0 : m_dataSource->columnCount() - 1, step);
    if (column >= 0)
        setCurrentIndex(m_dataSource->index(std::min(row, dataSet()->recordCount() - 1), column));
}

bool DBGrid::appendAtEnd()
{
    // A new row that is still blank is not followed by another.
    if (dataSet()->state() == AdoQuery::State::Insert && !dataSet()->isModified())
        return true;
    return succeeded(dataSet()->append());
}

void DBGrid::deleteWhenConfirmed()
{
    if (dataSet()->isEmpty() || !confirm(QStringLiteral("Delete record?")))
        return;
    succeeded(dataSet()->deleteCurrent());
}

void DBGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressed = event->button() == Qt::LeftButton ? index : QModelIndex();
    m_pressedWasCurrent = index.isValid() && index == currentIndex();
    QTableView::mousePressEvent(event);
}

void DBGrid::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    const QModelIndex pressed = std::exchange(m_pressed, {});
    if (event->button() != Qt::LeftButton || !pressed.isValid()
        || indexAt(event->position().toPoint()) != pressed)
        return;
    if (m_pressedWasCurrent)
        edit(pressed);
    else if (pressed.row() == dataSet()->currentRow()) // the press may have failed to move there
        emit cellClick(pressed.column());
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    // The second half of a double click is neither a new click nor a click on the current cell.
    m_pressed = QModelIndex();
}
