#pragma once

#include <QTableView>

class AdoQuery;
class DataSource;

// The record list: a table view over a data source whose current row is the data set's.
// The vertical header is the indicator column.
class DBGrid final : public QTableView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DBGrid)

public:
    explicit DBGrid(QWidget *parent = nullptr);

    void setDataSource(DataSource *dataSource);
    DataSource *dataSource() const { return m_dataSource; }

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    AdoQuery *dataSet() const;
    void followDataSet(int row);

    DataSource *m_dataSource = nullptr;
};
