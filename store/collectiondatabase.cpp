#include "collectiondatabase.h"

#include "sqlitestatement.h"
#include "storeerror.h"

#include <QFile>

#include <sqlite3.h>

namespace {

void exec(sqlite3 *db, const QString &sql)
{
    SqliteStatement(db, sql).run();
}

QVariant nullable(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant(QMetaType::fromType<QString>());
}

void fill(sqlite3 *db, const QList<Recipe> &recipes)
{
    // A search reads every row: in 64 KB pages a recipe lies whole on one page, and a scan of
    // the table makes a sixteenth of the page reads that SQLite's default 4 KB pages take.
    exec(db, QStringLiteral("PRAGMA page_size = 65536"));
    // A file made in one go and replaced whole needs no journal on disk and no syncs: whoever
    // keeps it makes it durable (--convert renames it into place with replaceFile).
    exec(db, QStringLiteral("PRAGMA synchronous = OFF"));
    exec(db, QStringLiteral("PRAGMA journal_mode = MEMORY"));
    // 标题 mirrors a 255-character text column: a longer title is refused, never cut.
    exec(db,
        QStringLiteral("CREATE TABLE data ("
                       "编号 INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "标题 TEXT CHECK (length(标题) <= 255), "
                       "内容 TEXT)"));
    exec(db, QStringLiteral("BEGIN"));
    {
        // Prepared once, bound for each row; gone before the commit, which it would otherwise
        // hold.
        SqliteStatement insert(db,
            QStringLiteral("INSERT INTO data (编号, 标题, 内容) VALUES (?, ?, ?)"),
            {QVariant(), QVariant(), QVariant()});
        for (const Recipe &recipe : recipes) {
            try {
                insert.bind({recipe.id, nullable(recipe.title), nullable(recipe.text)});
                insert.run();
            } catch (const StoreError &e) {
                throw StoreError(QStringLiteral("Record %1: %2").arg(recipe.id).arg(e.message()));
            }
        }
    }
    exec(db, QStringLiteral("COMMIT"));
}

} // namespace

void createCollectionDatabase(const QString &path, const QList<Recipe> &recipes)
{
    if (QFile::exists(path) && !QFile::remove(path))
        throw StoreError(QStringLiteral("Cannot replace %1").arg(path));
    // Straight through SQLite, in UTF-8, and without Qt SQL: the reader, which writes every
    // user's collection in this form, then loads neither Qt SQL nor its driver.
    SqliteConnection db;
    try {
        db = openSqliteFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        fill(db.get(), recipes);
    } catch (...) {
        db.reset();
        QFile::remove(path);
        throw;
    }
}
