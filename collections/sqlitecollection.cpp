#include "sqlitecollection.h"

#include "collectionerror.h"
#include "sqliteconnection.h"
#include "sqlitestatement.h"

#include <QStringDecoder>

#include <sqlite3.h>

namespace {

// The message is the connection's latest error. Being `[[noreturn]]` lets `step` end its `switch`
// with no return after the default case.
[[noreturn]] void fail(sqlite3 *db)
{
    throw CollectionError(
        QStringLiteral("SQLite 数据库无法读出（%1）").arg(QString::fromUtf8(sqlite3_errmsg(db))));
}

SqlitePrepared prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    // Any failure throws here, so callers always receive a prepared statement.
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        fail(db);
    return SqlitePrepared(statement);
}

bool step(sqlite3 *db, sqlite3_stmt *statement)
{
    // Every result other than a row or done throws, so busy and error results end the reading.
    switch (sqlite3_step(statement)) {
    case SQLITE_ROW: return true;
    case SQLITE_DONE: return false;
    default: fail(db);
    }
}

QString textAt(sqlite3_stmt *statement, int column)
{
    // Reads the raw bytes with their length, so a NUL inside the value is kept. Bad UTF-8 is not
    // reported here, unlike in `textOf`.
    return QString::fromUtf8(static_cast<const char *>(sqlite3_column_blob(statement, column)),
        sqlite3_column_bytes(statement, column));
}

QString typeName(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: return QStringLiteral("integer");
    case SQLITE_FLOAT: return QStringLiteral("real");
    case SQLITE_TEXT: return QStringLiteral("text");
    case SQLITE_BLOB: return QStringLiteral("blob");
    default: return QStringLiteral("null");
    }
}

// A text value, or NULL; anything else, or bytes that are not UTF-8, is a problem of the row.
std::optional<QString> textOf(sqlite3_stmt *statement, int column, QString &problem)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_TEXT: {
        const QByteArrayView bytes(
            static_cast<const char *>(sqlite3_column_blob(statement, column)),
            sqlite3_column_bytes(statement, column));
        // The plain conversion is several times faster than the checking decoder, and gives the
        // same text unless it holds a replacement character or starts with a byte-order mark
        // (which the decoder drops): only then is the decoder asked.
        QString text = QString::fromUtf8(bytes);
        if (!text.contains(QChar::ReplacementCharacter) && !text.startsWith(QChar::ByteOrderMark))
            return text;
        auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decoder(bytes);
        // A row keeps only its first problem. The id is checked before the title and the title
        // before the text, so an id problem outranks both.
        if (decoder.hasError() && problem.isEmpty())
            problem = QStringLiteral("%1 不是有效的 UTF-8（invalid UTF-8）")
                          .arg(QString::fromUtf8(sqlite3_column_name(statement, column)));
        return text;
    }
    default:
        if (problem.isEmpty())
            problem = QStringLiteral("%1 不是文字（a value of type %2）")
                          .arg(QString::fromUtf8(sqlite3_column_name(statement, column)),
                              typeName(statement, column));
        return std::nullopt;
    }
}

// A collection is stored, not computed: a view or a virtual table could make any amount of rows
// out of a few bytes, or never end. Triggers never run on reading.
void requireStoredTable(sqlite3 *db)
{
    const SqlitePrepared table
        = prepare(db, "SELECT type FROM pragma_table_list('data') WHERE schema = 'main'");
    if (!step(db, table.get()))
        throw CollectionError(QStringLiteral("没有表 data（no table \"data\"）"));
    const QString type = textAt(table.get(), 0);
    if (type != u"table")
        throw CollectionError(
            QStringLiteral("data 不是存储数据的表（a %1, not a table）").arg(type));
}

} // namespace

QList<CollectionRow> readSqliteCollection(const QByteArray &bytes)
{
    sqlite3 *opened = nullptr;
    // The connection starts as an empty memory database. `sqlite3_deserialize` then replaces its
    // `main` with the file's bytes.
    const int status = sqlite3_open_v2(":memory:", &opened, SQLITE_OPEN_READWRITE, nullptr);
    const SqliteConnection db(opened);
    if (status != SQLITE_OK)
        fail(db.get());
    // SQLite only reads the buffer, which outlives the connection.
    if (sqlite3_deserialize(db.get(), "main",
            reinterpret_cast<unsigned char *>(const_cast<char *>(bytes.data())), bytes.size(),
            bytes.size(), SQLITE_DESERIALIZE_READONLY)
        != SQLITE_OK)
        fail(db.get());

    const SqlitePrepared check = prepare(db.get(), "PRAGMA quick_check");
    // A sound database gives the single row `ok`. Otherwise each row describes a fault, and the
    // first one throws.
    while (step(db.get(), check.get())) {
        const QString result = textAt(check.get(), 0);
        if (result != u"ok")
            throw CollectionError(QStringLiteral("SQLite 数据库已损坏（%1）").arg(result));
    }

    // This runs before the column check, so the `hidden` values below belong to a stored table,
    // where a nonzero value marks a generated column.
    requireStoredTable(db.get());
    QStringList names;
    const SqlitePrepared columns
        = prepare(db.get(), "SELECT name, hidden FROM pragma_table_xinfo('data')");
    while (step(db.get(), columns.get())) {
        names.append(textAt(columns.get(), 0));
        if (sqlite3_column_int(columns.get(), 1) != 0)
            throw CollectionError(
                QStringLiteral("表 data 的列 %1 是计算出来的，不是存储的（generated column）")
                    .arg(names.constLast()));
    }
    checkDataColumns(names);

    DecodedSize decoded(bytes.size());
    QList<CollectionRow> rows;
    const SqlitePrepared select = prepare(db.get(), "SELECT 编号, 标题, 内容 FROM data");
    while (step(db.get(), select.get())) {
        CollectionRow row;
        // An integer becomes the id, and NULL leaves the row's default id. Any other type is
        // recorded as a problem while the row is still kept.
        switch (sqlite3_column_type(select.get(), 0)) {
        case SQLITE_INTEGER: row.id = sqlite3_column_int64(select.get(), 0); break;
        case SQLITE_NULL: break;
        default:
            row.problem = QStringLiteral("编号不是整数（a value of type %1）")
                              .arg(typeName(select.get(), 0));
        }
        row.title = textOf(select.get(), 1, row.problem);
        row.text = textOf(select.get(), 2, row.problem);
        decoded.add(row.title);
        decoded.add(row.text);
        rows.append(std::move(row));
    }
    return rows;
}
