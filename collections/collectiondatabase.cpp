#include "collectiondatabase.h"

#include "collectionerror.h"
#include "sqliteconnection.h"
#include "sqlitestatement.h"

#include <QFile>

#include <sqlite3.h>

namespace {

[[noreturn]] void fail(sqlite3 *db)
{
    throw CollectionError(QString::fromUtf8(sqlite3_errmsg(db)));
}

void exec(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db);
}

int bindText(sqlite3_stmt *insert, int position, const std::optional<QString> &text)
{
    if (!text)
        return sqlite3_bind_null(insert, position);
    const QByteArray utf8 = text->toUtf8();
    return sqlite3_bind_text64(insert, position, utf8.constData(), sqlite3_uint64(utf8.size()),
        SQLITE_TRANSIENT, SQLITE_UTF8);
}

void insert(sqlite3 *db, sqlite3_stmt *statement, const Recipe &recipe)
{
    sqlite3_reset(statement);
    if (sqlite3_bind_int64(statement, 1, recipe.id) != SQLITE_OK
        || bindText(statement, 2, recipe.title) != SQLITE_OK
        || bindText(statement, 3, recipe.text) != SQLITE_OK
        || sqlite3_step(statement) != SQLITE_DONE)
        throw CollectionError(QStringLiteral("Record %1: %2")
                                  .arg(recipe.id)
                                  .arg(QString::fromUtf8(sqlite3_errmsg(db))));
}

void fill(sqlite3 *db, const QList<Recipe> &recipes)
{
    // A search reads every row: in 64 KB pages a recipe lies whole on one page, and a scan of
    // the table makes a sixteenth of the page reads that SQLite's default 4 KB pages take.
    exec(db, "PRAGMA page_size = 65536");
    // A file made in one go and replaced whole needs no journal on disk and no syncs: whoever
    // keeps it makes it durable (--convert renames it into place with replaceFile).
    exec(db, "PRAGMA synchronous = OFF");
    exec(db, "PRAGMA journal_mode = MEMORY");
    // 标题 mirrors a 255-character text column: a longer title is refused, never cut.
    exec(db,
        "CREATE TABLE data ("
        "编号 INTEGER PRIMARY KEY AUTOINCREMENT, "
        "标题 TEXT CHECK (length(标题) <= 255), "
        "内容 TEXT)");
    exec(db, "BEGIN");
    {
        // Prepared once, bound for each row; gone before the commit, which it would otherwise
        // hold.
        sqlite3_stmt *prepared = nullptr;
        if (sqlite3_prepare_v2(
                db, "INSERT INTO data (编号, 标题, 内容) VALUES (?, ?, ?)", -1, &prepared, nullptr)
            != SQLITE_OK)
            fail(db);
        const SqlitePrepared statement(prepared);
        for (const Recipe &recipe : recipes)
            insert(db, statement.get(), recipe);
    }
    exec(db, "COMMIT");
}

} // namespace

void createCollectionDatabase(const QString &path, const QList<Recipe> &recipes)
{
    if (QFile::exists(path) && !QFile::remove(path))
        throw CollectionError(QStringLiteral("Cannot replace %1").arg(path));
    // Straight through SQLite, in UTF-8, and without Qt SQL: the reader, which writes every
    // user's collection in this form, then loads neither Qt SQL nor its driver.
    SqliteConnection db;
    try {
        sqlite3 *opened = nullptr;
        const int status = sqlite3_open_v2(QFile::encodeName(path).constData(), &opened,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        db.reset(opened);
        if (status != SQLITE_OK)
            throw CollectionError(
                QString::fromUtf8(opened ? sqlite3_errmsg(opened) : sqlite3_errstr(status)));
        fill(db.get(), recipes);
    } catch (...) {
        db.reset();
        QFile::remove(path);
        throw;
    }
}
