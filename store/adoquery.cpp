/*
 * Presents one statement's result as a grid with a current row and Browse, Edit and Insert states,
 * and writes changes back to the edit target by its key column. open reads every row into m_cells,
 * row after row with fieldCount cells each, and keeps their texts in m_texts. setValue copies the
 * current row into m_buffer and records the changed columns. postPending turns them into an UPDATE
 * or INSERT, and the buffer reaches the snapshot only after that statement has run. Public
 * operations run their work inside attempt, so a StoreError thrown inside becomes their Outcome.
 */
#include "adoquery.h"

#include "adoconnection.h"
#include "sqlitestatement.h"
#include "storeerror.h"

#include <algorithm>

namespace {

const Utf8Text *textOf(const QVariant &cell)
{
    // Snapshot texts are held as Utf8Text cells; any other cell gives null here, and stored then
    // returns it unchanged.
    return cell.metaType() == QMetaType::fromType<Utf8Text>()
        ? static_cast<const Utf8Text *>(cell.constData())
        : nullptr;
}

QString quoted(const QString &identifier)
{
    // Doubles embedded quotes and wraps the name in quotes, so a"b becomes "a""b" and is read as
    // one identifier.
    return u'"' + QString(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

AdoQuery::AdoQuery(AdoConnection *connection, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
{
}

void AdoQuery::setSql(const QString &sql, const QVariantList &boundValues, const EditTarget &target)
{
    m_sql = sql;
    m_boundValues = boundValues;
    m_target = target;
}

Outcome AdoQuery::open()
{
    if (isActive())
        return {};
    if (Outcome connected = m_connection->open(); !connected)
        return connected;
    return attempt([this] { readSnapshot(); });
}

void AdoQuery::readSnapshot()
{
    // Every row is read before anything is changed, so a failing statement throws with the old
    // snapshot, fields and state untouched.
    SqliteStatement statement(m_connection->handle(), m_sql, m_boundValues);
    const int columns = statement.columnCount();
    QList<QVariant> cells;
    TextArena texts;
    while (statement.next()) {
        for (int i = 0; i < columns; ++i)
            cells.append(statement.value(i, texts));
    }

    emit aboutToReset();
    m_fieldNames.clear();
    for (int i = 0; i < columns; ++i)
        m_fieldNames.append(statement.columnName(i));
    m_cells = std::move(cells);
    m_texts = std::move(texts);
    // An empty result leaves no current row (-1); otherwise the first row is current.
    m_current = isEmpty() ? -1 : 0;
    m_state = State::Browse;
    emit reset();
    emit stateChanged(m_state);
    emit currentRowChanged(m_current);
}

Outcome AdoQuery::close()
{
    return attempt([this] {
        if (!isActive())
            return;
        // A failed post throws here, before anything is cleared, so the data set stays open with
        // its pending edit.
        postPending();
        emit aboutToReset();
        m_fieldNames.clear();
        m_cells.clear();
        m_texts.clear();
        m_current = -1;
        m_state = State::Inactive;
        emit reset();
        emit stateChanged(m_state);
        emit currentRowChanged(m_current);
    });
}

QVariant AdoQuery::value(int row, int column) const
{
    // Only the current row in Edit or Insert shows the buffer; in Browse the buffer can still hold
    // an earlier row's values.
    if (row == m_current && m_state != State::Browse && m_state != State::Inactive)
        return m_buffer.value(column);
    return stored(row, column);
}

Result<QVariant> AdoQuery::field(int column) const
{
    return attempt([&] {
        checkActive();
        return value(m_current, column);
    });
}

Outcome AdoQuery::moveBy(int distance)
{
    return attempt([&] {
        checkActive();
        // Clamped to the rows there are: from row 2 of 5, moveBy(10) goes to 4 and moveBy(-10) to
        // 0; an empty set keeps -1.
        if (!isEmpty())
            goTo(std::clamp(m_current + distance, 0, recordCount() - 1));
    });
}

Outcome AdoQuery::moveTo(int row)
{
    return attempt([&] {
        checkActive();
        goTo(row);
    });
}

void AdoQuery::goTo(int row)
{
    // Rows out of range are ignored, not reported, so moveTo(-1) succeeds without moving.
    if (row == m_current || row < 0 || row >= recordCount())
        return;
    // Leaving an inserted row that is dropped shifts the rows after it up by one.
    const bool dropsInsertAbove = m_state == State::Insert && !isModified() && m_current < row;
    postPending();
    // Example: an empty insert at row 2 is left for row 5; dropping it moves the old row 5 to 4,
    // so row - 1 is used.
    setCurrent(dropsInsertAbove ? row - 1 : row);
}

bool AdoQuery::canModify(int column) const
{
    // The key column never takes edits, so the key that postEdit and deleteCurrent match on stays
    // as stored.
    return isActive() && column >= 0 && column < fieldCount()
        && m_fieldNames[column] != m_target.key;
}

Outcome AdoQuery::setValue(int column, const QVariant &value)
{
    return attempt([&] { storeValue(column, value); });
}

void AdoQuery::storeValue(int column, const QVariant &value)
{
    checkActive();
    if (!canModify(column))
        throw StoreError(QStringLiteral("Field '%1' cannot be modified").arg(fieldName(column)));
    // Bound as UTF-8, a lone surrogate would be stored as "?", and SQLite measures a text only
    // up to a NUL (so the title's length check would pass): refuse both rather than store
    // something other than what was typed.
    const QString text = value.toString();
    if (value.typeId() == QMetaType::QString
        && (text.contains(QChar::Null) || !text.isValidUtf16())) {
        throw StoreError(QStringLiteral(
            "Field '%1' cannot hold this text: it has a character that cannot be stored")
                             .arg(fieldName(column)));
    }
    // With no current row the value is still checked, then dropped without error.
    if (m_current < 0)
        return;
    // The first edit copies the whole current row, so unchanged columns keep their stored values
    // in the grid.
    if (m_state == State::Browse) {
        m_buffer = Row(fieldCount());
        for (int i = 0; i < fieldCount(); ++i)
            m_buffer[i] = stored(m_current, i);
        setState(State::Edit);
    }
    // Nullness is compared as well, so going between null and a non-null value that compares equal
    // still counts as a change.
    if (m_buffer[column] == value && m_buffer[column].isNull() == value.isNull())
        return;
    m_buffer[column] = value;
    // Each column is listed once, in the order it was first changed, which is the order of the
    // statement's columns.
    if (!m_modified.contains(column))
        m_modified.append(column);
    emit rowChanged(m_current);
}

Outcome AdoQuery::insert()
{
    return attempt([this] {
        checkActive();
        postPending();
        // Inserts before the current row, or at row 0 when there is none.
        insertAt(std::max(m_current, 0));
    });
}

Outcome AdoQuery::append()
{
    return attempt([this] {
        checkActive();
        postPending();
        insertAt(recordCount());
    });
}

void AdoQuery::insertAt(int row)
{
    emit rowAboutToBeInserted(row);
    // Null cells for a whole row at its offset, so every later row's index grows by one.
    m_cells.insert(qsizetype(row) * fieldCount(), fieldCount(), QVariant());
    emit rowInserted(row);
    m_buffer = Row(fieldCount());
    m_modified.clear();
    setState(State::Insert);
    m_current = -1; // the new row is current even where it takes the old current row's place
    setCurrent(row);
}

Outcome AdoQuery::post()
{
    return attempt([this] {
        checkActive();
        postPending();
    });
}

void AdoQuery::postEdit()
{
    if (!isModified()) {
        setState(State::Browse);
        return;
    }
    // Throws before any statement when the key is not among the result's fields.
    const int key = keyColumn();
    QStringList assignments;
    QVariantList values;
    for (const int column : std::as_const(m_modified)) {
        assignments.append(quoted(m_fieldNames[column]) + QStringLiteral(" = ?"));
        values.append(m_buffer[column]);
    }
    // The key comes from the snapshot; since canModify keeps it from being edited, the buffer
    // holds the same value.
    values.append(stored(m_current, key));
    SqliteStatement update(m_connection->handle(),
        QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
            .arg(quoted(m_target.table), assignments.join(u", "), quoted(m_target.key)),
        values);
    update.run();
    // When no row matched, the throw comes before storeBuffer and endEdit, so the edit stays
    // pending for another post or a cancel.
    if (update.changes() != 1) {
        throw StoreError(
            QStringLiteral("Row cannot be located for updating. "
                           "Some values may have been changed since it was last read"));
    }
    storeBuffer();
    endEdit();
}

void AdoQuery::postInsert()
{
    // An insert with nothing typed is dropped, not posted as an empty row.
    if (!isModified()) {
        cancelPending();
        return;
    }
    const int key = keyColumn();
    QStringList columns;
    QVariantList values;
    for (const int column : std::as_const(m_modified)) {
        columns.append(quoted(m_fieldNames[column]));
        values.append(m_buffer[column]);
    }
    SqliteStatement insert(m_connection->handle(),
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(quoted(m_target.table), columns.join(u", "),
                QStringList(columns.size(), QStringLiteral("?")).join(u", ")),
        values);
    insert.run();
    // The key column cannot be modified, so the database's new row id is written into the buffer,
    // keeping later updates and deletes able to find the row.
    if (!m_modified.contains(key))
        m_buffer[key] = insert.lastInsertRowId();
    storeBuffer();
    endEdit();
}

Outcome AdoQuery::cancel()
{
    return attempt([this] {
        checkActive();
        cancelPending();
    });
}

void AdoQuery::cancelPending()
{
    if (m_state == State::Insert) {
        m_modified.clear();
        // Browse is set before the removal, so handlers of the removal signals read snapshot
        // values, not the buffer.
        setState(State::Browse);
        removeRow(m_current);
    } else if (m_state == State::Edit) {
        endEdit();
    }
}

Outcome AdoQuery::deleteCurrent()
{
    return attempt([this] {
        checkActive();
        // Taken before cancelPending turns Insert into Browse; a row that was never posted needs
        // no DELETE.
        const bool inserted = m_state == State::Insert;
        // A pending edit is discarded here, not posted.
        cancelPending();
        if (inserted || m_current < 0)
            return;
        // The change count is not checked, so a row already gone from the table is still removed
        // from the snapshot.
        SqliteStatement(m_connection->handle(),
            QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                .arg(quoted(m_target.table), quoted(m_target.key)),
            {stored(m_current, keyColumn())})
            .run();
        removeRow(m_current);
    });
}

void AdoQuery::endEdit()
{
    m_modified.clear();
    setState(State::Browse);
    emit rowChanged(m_current);
}

void AdoQuery::removeRow(int row)
{
    emit rowAboutToBeRemoved(row);
    m_cells.remove(qsizetype(row) * fieldCount(), fieldCount());
    emit rowRemoved(row);
    m_current = -1; // the removed row was current: announce the new one even at the same index
    // The next row takes the removed one's place, or the last row when it was last: removing row 4
    // of 5 makes row 3 current, and removing the only row gives -1.
    setCurrent(std::min(row, recordCount() - 1));
}

QVariant AdoQuery::stored(int row, int column) const
{
    if (row < 0 || row >= recordCount() || column < 0 || column >= fieldCount())
        return {};
    const QVariant &cell = m_cells[qsizetype(row) * fieldCount() + column];
    // Texts are decoded from UTF-8 on each read.
    if (const Utf8Text *text = textOf(cell))
        return QString::fromUtf8(text->bytes);
    return cell;
}

void AdoQuery::storeBuffer()
{
    // The buffer holds fieldCount cells, made for the current row by storeValue or insertAt.
    std::copy(
        m_buffer.cbegin(), m_buffer.cend(), m_cells.begin() + qsizetype(m_current) * fieldCount());
}

void AdoQuery::checkActive() const
{
    if (!isActive()) {
        throw StoreError(
            objectName() + QStringLiteral(": Cannot perform this operation on a closed dataset"));
    }
}

void AdoQuery::postPending()
{
    if (m_state == State::Edit)
        postEdit();
    else if (m_state == State::Insert)
        postInsert();
}

void AdoQuery::setState(State state)
{
    // Signals only on a real change; readSnapshot and close emit stateChanged themselves.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(m_state);
}

void AdoQuery::setCurrent(int row)
{
    if (m_current == row)
        return;
    m_current = row;
    emit currentRowChanged(m_current);
}

int AdoQuery::keyColumn() const
{
    const int column = int(m_fieldNames.indexOf(m_target.key));
    if (column < 0)
        throw StoreError(
            QStringLiteral("Insufficient key column information for updating or refreshing"));
    return column;
}
