#pragma once

#include <QTableView>
#include <QTimer>

class AdoQuery;
class DataSource;

// The record list: a table view over a data source whose current row is the data set's.
//
// It behaves as a data grid does: the vertical header is the indicator column; a click on a
// data cell that is not the current one reports cellClick, a click on the current cell opens
// its editor; Insert inserts a row, Down or Tab on the last row appends one, Tab and Shift+Tab
// walk the visible cells row by row without leaving the grid, Ctrl+Delete deletes the current
// row once confirmed, Esc undoes the cell or else the row's edit. A changed row is posted when
// the current row leaves it. Enter, or a cell pressed through the accessibility interface,
// shows its row as a first click on its title does.
//
// An open leaves the current cell in the hidden number column, so that a first click on any
// title is a click on a cell that is not current. The list still follows that cell: the keys
// move it from row to row, and every move scrolls its row into view.
class DBGrid final : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DBGrid)

public:
    explicit DBGrid(QWidget *parent = nullptr);

    void setDataSource(DataSource *dataSource);
    DataSource *dataSource() const { return m_dataSource; }

    // The rows scroll into view even when the current cell is hidden.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    // A typed key edits the cell or does nothing: a data grid has no search by typing.
    void keyboardSearch(const QString &) override { }
    // As a first click on the row's title: its cell becomes current and cellClick reports it.
    void chooseRow(int row);

signals:
    void cellClick(int column);

protected:
    void changeEvent(QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(
        const QItemSelection &selected, const QItemSelection &deselected) override;
    void focusInEvent(QFocusEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    AdoQuery *dataSet() const;
    void fitRowsToFont();
    void followDataSet(int row);
    // Tells a screen reader the current row, by its shown cell.
    void announceCurrentRow();
    // The first column from `from` on, going by step, that is not hidden; -1 if none.
    int visibleColumn(int from, int step) const;
    void moveToCell(bool forward);
    // False when the data set refused (the reason said).
    bool appendAtEnd();
    void deleteWhenConfirmed();

    DataSource *m_dataSource = nullptr;
    QTimer m_announcement;
    QPersistentModelIndex m_pressed;
    bool m_pressedWasCurrent = false;
};
