/*
 * Wraps one prepared SQLite statement: the constructor prepares exactly one statement and binds
 * positional values, next steps through rows, and value converts the current row's columns to
 * QVariant, copying text into the caller's TextArena. Every SQLite failure is thrown as StoreError
 * carrying the connection's message. The statement is finalized by its unique_ptr; the connection
 * is only borrowed, for messages and counts, so it has to stay open while this object lives.
 */
#include "sqlitestatement.h"

#include "storeerror.h"
#include "textarena.h"

#include <sqlite3.h>

SqliteStatement::SqliteStatement(sqlite3 *db, const QString &sql, const QVariantList &values)
    : m_db(db)
{
    const QByteArray text = sql.toUtf8();
    const char *tail = nullptr;
    sqlite3_stmt *statement = nullptr;
    const int prepared
        = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &statement, &tail);
    // Owned before any check, so a statement that was prepared is still finalized when a later
    // check throws.
    m_statement.reset(statement);
    if (prepared != SQLITE_OK)
        fail();
    // SQLite gives SQLITE_OK and no statement for text that is only whitespace or comments.
    if (!statement)
        throw StoreError(QStringLiteral("The statement is empty"));
    // Anything but whitespace after the first statement is refused; tail points into text, which
    // still lives here.
    if (!QByteArrayView(tail, text.constEnd() - tail).trimmed().isEmpty())
        throw StoreError(QStringLiteral("Unable to execute multiple statements at a time"));
    bind(values);
}

void SqliteStatement::bind(const QVariantList &values)
{
    // The count has to match exactly; SQLite counts up to the highest parameter index, not the
    // distinct names.
    if (values.size() != sqlite3_bind_parameter_count(m_statement.get()))
        throw StoreError(QStringLiteral("Parameter count mismatch"));
    // SQLite refuses to bind on a statement that has been stepped and not reset, so a statement
    // bound again after running is reset first.
    sqlite3_reset(m_statement.get());
    for (int i = 0; i < int(values.size()); ++i) {
        const QVariant &value = values[i];
        const int position = i + 1;
        int result = SQLITE_OK;
        // A null QVariant of any type binds NULL, as searchStatement's typed null keyword does.
        if (value.isNull()) {
            result = sqlite3_bind_null(m_statement.get(), position);
        } else {
            switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            // A Bool binds as the integer 1 or 0.
            case QMetaType::Bool:
                result = sqlite3_bind_int64(m_statement.get(), position, value.toLongLong());
                break;
            case QMetaType::Double:
                result = sqlite3_bind_double(m_statement.get(), position, value.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, since the local array goes at the
                // end of this case.
                result = sqlite3_bind_blob64(m_statement.get(), position, bytes.constData(),
                    sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            // Every other type binds as its toString() in UTF-8, with its length given so that
            // NULs inside it are kept.
            default: {
                const QByteArray utf8 = value.toString().toUtf8();
                result = sqlite3_bind_text64(m_statement.get(), position, utf8.constData(),
                    sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            }
        }
        if (result != SQLITE_OK)
            fail();
    }
}

void SqliteFinalize::operator()(sqlite3_stmt *statement) const
{
    sqlite3_finalize(statement);
}

bool SqliteStatement::next()
{
    switch (sqlite3_step(m_statement.get())) {
    case SQLITE_ROW: return true;
    case SQLITE_DONE: return false;
    // fail() throws, so every path either returns or leaves by exception.
    default: fail();
    }
}

void SqliteStatement::run()
{
    // Steps to the end and drops the rows; an error throws out of next().
    while (next()) { }
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_statement.get());
}

QString SqliteStatement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_statement.get(), column));
}

QVariant SqliteStatement::value(int column, TextArena &texts) const
{
    switch (sqlite3_column_type(m_statement.get(), column)) {
    case SQLITE_INTEGER: return qlonglong(sqlite3_column_int64(m_statement.get(), column));
    case SQLITE_FLOAT: return sqlite3_column_double(m_statement.get(), column);
    case SQLITE_BLOB: {
        const void *bytes = sqlite3_column_blob(m_statement.get(), column);
        return QByteArray(
            static_cast<const char *>(bytes), sqlite3_column_bytes(m_statement.get(), column));
    }
    // NULL comes back as a null QString variant, told apart from empty text.
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    // The text is read before its byte count, in the order SQLite needs for a correct length, and
    // copied into the arena, since SQLite's pointer lasts only until the next step or reset.
    default: {
        const auto *text
            = reinterpret_cast<const char *>(sqlite3_column_text(m_statement.get(), column));
        return QVariant::fromValue(
            Utf8Text {texts.copy({text, sqlite3_column_bytes(m_statement.get(), column)})});
    }
    }
}

int SqliteStatement::changes() const
{
    // Counts the rows of the connection's last finished insert, update or delete, which need not
    // be this statement's.
    return sqlite3_changes(m_db);
}

qint64 SqliteStatement::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

void SqliteStatement::fail() const
{
    throw StoreError(QString::fromUtf8(sqlite3_errmsg(m_db)));
}
