#include "adoconnection.h"

#include "recipecontains.h"
#include "storeerror.h"

#include <sqlite3.h>

namespace {

// SQLite reads up to this much of the start of the file in place, through a mapping, instead of
// copying it into page buffers in fresh memory: all of a collection the size of the shipped
// one. Mapping the whole of a large collection made its listing slower.
constexpr qint64 kMappedBytes = 1 << 20;

void mapStart(sqlite3 *db, qint64 bytes)
{
    if (!setMappedBytes(db, bytes))
        throw StoreError(QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace

AdoConnection::AdoConnection(QObject *parent)
    : QObject(parent)
{
}

AdoConnection::~AdoConnection() = default;

void AdoConnection::setDatabaseFile(const QString &path)
{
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
        registerRecipeContains(db.get());
        mapStart(db.get(), kMappedBytes);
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
        if (!m_db)
            return;
        // The mapped pages go with the mapping; the next statement maps the file again.
        mapStart(m_db.get(), 0);
        sqlite3_db_release_memory(m_db.get());
        mapStart(m_db.get(), kMappedBytes);
    });
}
