/*
 * Presents the data set to a table view as a flat model: rows, columns and values are read
 * straight from the data set, and its reset, insert, remove and change signals become the model's
 * matching begin and end notifications. The vertical header marks the data set's current row, and
 * m_indicatorRow follows that row so that a move repaints both the row it leaves and the one it
 * reaches.
 */
#include "datasource.h"

#include "adoquery.h"

#include <utility>

DataSource::DataSource(AdoQuery *dataSet, QObject *parent)
    : QAbstractTableModel(parent)
    , m_dataSet(dataSet)
{
    connect(dataSet, &AdoQuery::aboutToReset, this, &DataSource::beginResetModel);
    connect(dataSet, &AdoQuery::reset, this, [this] {
        // The marker is read again before endResetModel, so views that ask for headers after the
        // reset already see the new current row.
        m_indicatorRow = m_dataSet->currentRow();
        endResetModel();
    });
    connect(dataSet, &AdoQuery::rowAboutToBeInserted, this,
        [this](int row) { beginInsertRows({}, row, row); });
    connect(dataSet, &AdoQuery::rowInserted, this, [this](int row) {
        // An insert at or above the marked row pushes it down: with the marker on row 4, an insert
        // at row 2 moves it to 5.
        if (m_indicatorRow >= row)
            ++m_indicatorRow;
        endInsertRows();
    });
    connect(dataSet, &AdoQuery::rowAboutToBeRemoved, this,
        [this](int row) { beginRemoveRows({}, row, row); });
    connect(dataSet, &AdoQuery::rowRemoved, this, [this](int row) {
        // Removing the marked row drops the marker to -1, and removing a row above it pulls it up:
        // with the marker on 5, removing row 2 leaves it on 4.
        if (m_indicatorRow == row)
            m_indicatorRow = -1;
        else if (m_indicatorRow > row)
            --m_indicatorRow;
        endRemoveRows();
    });
    connect(dataSet, &AdoQuery::rowChanged, this,
        [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
    connect(dataSet, &AdoQuery::currentRowChanged, this, &DataSource::indicatorChanged);
    // A state change keeps the row but changes its glyph, so the same row is passed on to be
    // repainted.
    connect(dataSet, &AdoQuery::stateChanged, this,
        [this] { indicatorChanged(m_dataSet->currentRow()); });
}

int DataSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_dataSet->recordCount();
}

int DataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_dataSet->fieldCount();
}

QVariant DataSource::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const QVariant value = m_dataSet->value(index.row(), index.column());
    // A null value comes back as an invalid QVariant, so the cell shows nothing.
    return value.isNull() ? QVariant() : value;
}

bool DataSource::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    // The data set must first move to the edited row, and the value is set only if that move
    // succeeds. Either refusal is reported through editRefused with the data set's message.
    Outcome stored = m_dataSet->moveTo(index.row());
    if (stored)
        stored = m_dataSet->setValue(index.column(), value);
    if (!stored)
        emit editRefused(stored.error());
    return bool(stored);
}

QVariant DataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_dataSet->fieldName(section);
    // Only the current row's header has text, and its glyph follows the data set's state.
    if (section != m_dataSet->currentRow())
        return QString();
    switch (m_dataSet->state()) {
    case AdoQuery::State::Edit: return QStringLiteral("I");
    case AdoQuery::State::Insert: return QStringLiteral("*");
    default: return QStringLiteral("▸");
    }
}

Qt::ItemFlags DataSource::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    return m_dataSet->canModify(index.column()) ? flags | Qt::ItemIsEditable : flags;
}

void DataSource::indicatorChanged(int row)
{
    const int previous = std::exchange(m_indicatorRow, row);
    // The old row is repainted only if it is a real row that still lies within rowCount. A move
    // from 3 to 7 repaints 3 and then 7, while a move to -1 repaints only 3.
    if (previous >= 0 && previous != row && previous < rowCount())
        emit headerDataChanged(Qt::Vertical, previous, previous);
    if (row >= 0)
        emit headerDataChanged(Qt::Vertical, row, row);
}
