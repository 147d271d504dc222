#pragma once

#include <QAbstractTableModel>

class AdoQuery;

// Shows a data set to the grid: one column per result column, headed by the field name, and
// the vertical header as the indicator of the current row and its state. Edits made in the
// grid go to the data set's current row; one that the data set refuses is not stored, and
// editRefused says why.
class DataSource final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DataSource)

public:
    explicit DataSource(AdoQuery *dataSet, QObject *parent = nullptr);

    AdoQuery *dataSet() const { return m_dataSet; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void editRefused(const QString &message);

private:
    void indicatorChanged(int row);

    AdoQuery *const m_dataSet;
    // The row whose header shows the marker, kept in step as rows come and go, so that a move
    // announces the row it leaves as well as the one it reaches.
    int m_indicatorRow = -1;
};
