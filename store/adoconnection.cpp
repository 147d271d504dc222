#include "adoconnection.h"

#include "recipecontains.h"
#include "sqlitestatement.h"
#include "storeerror.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <QVariant>

#include <sqlite3.h>

namespace {

// SQLite's own handle of the Qt connection, for statements that bypass Qt's driver; null where
// the connection is not open.
sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    // Qt's SQLite driver hands its connection out under this type name.
    const QVariant handle = db.isOpen() ? db.driver()->handle() : QVariant();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace

AdoConnection::AdoConnection(QObject *parent)
    : QObject(parent)
    , m_connectionName(QStringLiteral("AdoConnection-%1").arg(quintptr(this), 0, 16))
{
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
}

AdoConnection::~AdoConnection()
{
    close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void AdoConnection::setDatabaseFile(const QString &path)
{
    close();
    m_databaseFile = path;
}

bool AdoConnection::isConnected() const
{
    return database().isOpen();
}

void AdoConnection::open()
{
    if (isConnected())
        return;
    if (m_databaseFile.isEmpty())
        throw StoreError(objectName() + QStringLiteral(": Missing Connection or ConnectionString"));
    QSqlDatabase db = database();
    // mode=rw: a working copy that has gone is an error, not a new empty database.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    db.setDatabaseName(QUrl::fromLocalFile(m_databaseFile).toString(QUrl::FullyEncoded)
        + QStringLiteral("?mode=rw"));
    if (!db.open())
        throw StoreError(objectName() + QStringLiteral(": ") + db.lastError().text());
    try {
        registerRecipeContains(handle());
    } catch (...) {
        close();
        throw;
    }
}

void AdoConnection::close()
{
    database().close();
}

QSqlDatabase AdoConnection::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

sqlite3 *AdoConnection::handle() const
{
    sqlite3 *const handle = sqliteHandle(database());
    if (!handle)
        throw StoreError(objectName() + QStringLiteral(": the connection is not open"));
    return handle;
}

void AdoConnection::releaseCachedPages()
{
    if (isConnected())
        sqlite3_db_release_memory(handle());
}
