/*
 * Keeps one SQLite connection to a database file, which open() makes on demand and handle() lends
 * to the store's statements. setDatabaseFile closes any open connection, so a new path takes
 * effect at the next open.
 */
#include "adoconnection.h"

#include "recipecontains.h"
#include "storeerror.h"

#include <sqlite3.h>

AdoConnection::AdoConnection(QObject *parent)
    : QObject(parent)
{
}

AdoConnection::~AdoConnection() = default;

void AdoConnection::setDatabaseFile(const QString &path)
{
    // Closing first keeps an open handle from pointing at a file other than m_databaseFile.
    close();
    m_databaseFile = path;
}

bool AdoConnection::isConnected() const
{
    return bool(m_db);
}

Outcome AdoConnection::open()
{
    if (isConnected())
        return {};
    if (m_databaseFile.isEmpty())
        return Failure {objectName() + QStringLiteral(": Missing Connection or ConnectionString")};
    return attempt([this] {
        SqliteConnection db;
        try {
            // Without SQLITE_OPEN_CREATE a working copy that has gone is an error, not a new
            // empty database; the connection is only ever used by the window's thread.
            db = openSqliteFile(m_databaseFile, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
        } catch (const StoreError &e) {
            throw StoreError(objectName() + QStringLiteral(": ") + e.message());
        }
        // Registered on the local handle before it moves into m_db, so isConnected becomes true
        // only once registration has returned.
        registerRecipeContains(db.get());
        m_db = std::move(db);
    });
}

void AdoConnection::close()
{
    m_db.reset();
}

sqlite3 *AdoConnection::handle() const
{
    if (!m_db)
        throw StoreError(objectName() + QStringLiteral(": the connection is not open"));
    return m_db.get();
}

Outcome AdoConnection::releaseCachedPages()
{
    return attempt([this] {
        if (m_db)
            sqlite3_db_release_memory(m_db.get());
    });
}
