/*
 * Owns SQLite connections in a unique_ptr that closes them.
 */
#include "sqliteconnection.h"

#include "storeerror.h"

#include <QFile>

#include <sqlite3.h>

void SqliteClose::operator()(sqlite3 *db) const
{
    sqlite3_close(db);
}

SqliteConnection openSqliteFile(const QString &path, int flags)
{
    sqlite3 *opened = nullptr;
    const int status
        = sqlite3_open_v2(QFile::encodeName(path).constData(), &opened, flags, nullptr);
    // Owned before the status is checked: SQLite can hand back a handle even when opening fails,
    // and it is closed as the exception leaves.
    SqliteConnection db(opened);
    if (status != SQLITE_OK) {
        throw StoreError(
            QString::fromUtf8(opened ? sqlite3_errmsg(opened) : sqlite3_errstr(status)));
    }
    return db;
}
