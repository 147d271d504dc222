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

// Has SQLite read up to bytes of the start of the database in place, through a mapping of the
// file or of the deserialized buffer, instead of copying each page it reads into fresh memory;
// 0 ends it. False when SQLite refuses, with its reason in sqlite3_errmsg().
bool setMappedBytes(sqlite3 *db, qint64 bytes);
