#pragma once

#include <QString>

#include <memory>

struct sqlite3;

// A SQLite connection opened through SQLite's own interface, closed when it goes.
struct SqliteClose
{
    void operator()(sqlite3 *db) const;
};
using SqliteConnection = std::unique_ptr<sqlite3, SqliteClose>;

// Opens a database file with SQLite's open flags; throws StoreError with SQLite's message.
SqliteConnection openSqliteFile(const QString &path, int flags);
