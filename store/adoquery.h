#pragma once

#include <QList>
#include <QObject>
#include <QVariant>

#include "result.h"
#include "textarena.h"

class AdoConnection;

// Where a data set's edits are posted: a table and the integer key column that finds a row in it.
// Both are identifiers the program's own statements name, never outside input.
struct EditTarget
{
    QString table;
    QString key;
};

// A data set over one SQL statement, as the record list needs it.
//
// Opening takes a snapshot of every row, so the count is exact and moving is free. One row is
// current. The current row can be edited, a row inserted or the current one deleted; each change
// is posted to the statement's edit target by its key with bound values and mirrored in the
// snapshot.
// A pending edit is posted (or, when nothing changed, dropped) before the current row moves.
// Every operation that can fail gives its outcome; on a closed data set each fails.
class AdoQuery final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdoQuery)

public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)

    explicit AdoQuery(AdoConnection *connection, QObject *parent = nullptr);

    // The statement with its positional bound values and the table its rows are edited in;
    // replace it only while closed.
    void setSql(const QString &sql, const QVariantList &boundValues, const EditTarget &target);
    AdoConnection *connection() const { return m_connection; }

    Outcome open();
    // Posts a pending edit first; when that fails the data set stays open.
    Outcome close();
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    int recordCount() const { return fieldCount() ? int(m_cells.size() / fieldCount()) : 0; }
    bool isEmpty() const { return m_cells.isEmpty(); }
    int fieldCount() const { return int(m_fieldNames.size()); }
    QString fieldName(int column) const { return m_fieldNames.value(column); }
    // The value as the grid shows it: the edit buffer for the row in edit.
    QVariant value(int row, int column) const;
    // The current row's value.
    Result<QVariant> field(int column) const;

    int currentRow() const { return m_current; }
    Outcome moveBy(int distance);
    Outcome moveTo(int row);

    // The key is the database's to number; every other column takes edits.
    bool canModify(int column) const;
    Outcome setValue(int column, const QVariant &value);
    bool isModified() const { return !m_modified.isEmpty(); }
    Outcome insert();
    Outcome append();
    Outcome post();
    Outcome cancel();
    Outcome deleteCurrent();

signals:
    void aboutToReset();
    void reset();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentRowChanged(int row);
    void stateChanged(AdoQuery::State state);

private:
    using Row = QList<QVariant>;

    // What the operations above do, failing with StoreError.
    void readSnapshot();
    void goTo(int row);
    void storeValue(int column, const QVariant &value);
    void cancelPending();

    // The snapshot's value, texts decoded.
    QVariant stored(int row, int column) const;
    void checkActive() const;
    // Posts a pending edit or insert, so that the data set is back in Browse.
    void postPending();
    void setState(State state);
    void setCurrent(int row);
    void insertAt(int row);
    int keyColumn() const;
    void postEdit();
    void postInsert();
    void removeRow(int row);
    // Ends the edit of the current row, which the grid then shows anew.
    void endEdit();
    // Writes the edit buffer into the snapshot's current row.
    void storeBuffer();

    AdoConnection *const m_connection;
    QString m_sql;
    QVariantList m_boundValues;
    EditTarget m_target;
    State m_state = State::Inactive;
    QStringList m_fieldNames;
    // The snapshot, row after row; its texts live in m_texts.
    QList<QVariant> m_cells;
    TextArena m_texts;
    int m_current = -1;
    Row m_buffer;
    QList<int> m_modified;
};
