#include "collectiondatabase.h"

#include "sqlitestatement.h"
#include "storeerror.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

void exec(QSqlQuery &query, const QString &sql)
{
    if (!query.exec(sql))
        throw StoreError(query.lastError().text());
}

QVariant nullable(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant(QMetaType::fromType<QString>());
}

void fill(QSqlDatabase &db, const QList<Recipe> &recipes)
{
    if (!db.open())
        throw StoreError(db.lastError().text());
    QSqlQuery query(db);
    // A search reads every row: in 64 KB pages a recipe lies whole on one page, and a scan of
    // the table makes a sixteenth of the page reads that SQLite's default 4 KB pages take.
    exec(query, QStringLiteral("PRAGMA page_size = 65536"));
    // A file made in one go and replaced whole needs no journal on disk and no syncs: whoever
    // keeps it makes it durable (--convert renames it into place with QSaveFile).
    exec(query, QStringLiteral("PRAGMA synchronous = OFF"));
    exec(query, QStringLiteral("PRAGMA journal_mode = MEMORY"));
    // 标题 mirrors a 255-character text column: a longer title is refused, never cut.
    exec(query,
        QStringLiteral("CREATE TABLE data ("
                       "编号 INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "标题 TEXT CHECK (length(标题) <= 255), "
                       "内容 TEXT)"));
    if (!db.transaction())
        throw StoreError(db.lastError().text());
    {
        // Straight through SQLite, in UTF-8: through Qt's driver each text went to SQLite in
        // UTF-16 for it to convert back, and the rows cost twice as much. Prepared once, bound
        // for each row; gone before the commit, which it would otherwise hold.
        SqliteStatement insert(sqliteHandle(db),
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
    if (!db.commit())
        throw StoreError(db.lastError().text());
}

} // namespace

void createCollectionDatabase(const QString &path, const QList<Recipe> &recipes)
{
    if (QFile::exists(path) && !QFile::remove(path))
        throw StoreError(QStringLiteral("Cannot replace %1").arg(path));
    const QString name = QUuid::createUuid().toString();
    try {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        fill(db, recipes);
    } catch (...) {
        QSqlDatabase::removeDatabase(name);
        QFile::remove(path);
        throw;
    }
    QSqlDatabase::removeDatabase(name);
}
