#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

#include <QHash>
#include <QList>

class DBGrid;

// The record list as a screen reader meets it: a table of the columns the list shows (the
// titles alone), headed by their captions, one cell per row and shown column. Qt's own table
// counts the hidden columns too, and names the hidden cell that an open leaves current; here
// the current row is always its shown cell, whichever cell is current in the view. A cell's
// press shows its recipe, as Enter does.
class AccessibleRecordList final : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit AccessibleRecordList(DBGrid *grid);
    ~AccessibleRecordList() override;

    // The child that stands for row: its first shown cell; -1 if the list shows no column.
    static int childIndexOfRow(const DBGrid *grid, int row);

    void *interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    // The list's one selected cell follows its current row; nothing else selects.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *event) override;

private:
    DBGrid *grid() const;
    QList<int> shownColumns() const;
    // row -1 is the title row.
    QAccessibleInterface *cell(int row, int shownColumn) const;
    void forgetCells();

    mutable QHash<QPair<int, int>, QAccessible::Id> m_cells;
};
