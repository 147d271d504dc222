#include "dbgrid.h"

#include "adoquery.h"
#include "datasource.h"

#include <QHeaderView>

namespace {
constexpr int kIndicatorWidth = 11;
constexpr int kRowHeight = 17;
} // namespace

DBGrid::DBGrid(QWidget *parent)
    : QTableView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    setTabKeyNavigation(true);

    QHeaderView *indicator = verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setDefaultSectionSize(kRowHeight);
    indicator->setMinimumSectionSize(kRowHeight);
    indicator->setFixedWidth(kIndicatorWidth);
    indicator->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
}

void DBGrid::setDataSource(DataSource *dataSource) {
    m_dataSource = dataSource;
    setModel(dataSource);
    connect(dataSet(), &AdoQuery::currentRowChanged, this, &DBGrid::followDataSet);
}

AdoQuery *DBGrid::dataSet() const {
    return m_dataSource->dataSet();
}

void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    QTableView::currentChanged(current, previous);
    if (!current.isValid() || current.row() == dataSet()->currentRow())
        return;
    try {
        dataSet()->moveTo(current.row());
    } catch (...) {
        // The row could not be left (its edit was refused): stay on it.
        followDataSet(dataSet()->currentRow());
        throw;
    }
}

void DBGrid::followDataSet(int row) {
    if (row < 0 || currentIndex().row() == row)
        return;
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(m_dataSource->index(row, column));
}
