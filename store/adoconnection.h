#pragma once

#include "result.h"
#include "sqliteconnection.h"

#include <QObject>

// The window's one connection to the working copy, opened on first use by a query.
class AdoConnection final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdoConnection)

public:
    explicit AdoConnection(QObject *parent = nullptr);
    ~AdoConnection() override;

    // The database file; until it is set the connection cannot open.
    void setDatabaseFile(const QString &path);
    QString databaseFile() const { return m_databaseFile; }

    bool isConnected() const;
    Outcome open();
    // Closing a connection that is not open does nothing.
    void close();

    // SQLite's handle of the open connection, for the store's own statements; throws StoreError
    // when it is not open.
    sqlite3 *handle() const;
    // Gives back the memory of the pages SQLite keeps from earlier statements; they
    // are read again, from the system's cache of the file, when a statement needs them. Does
    // nothing when the connection is not open.
    Outcome releaseCachedPages();

private:
    QString m_databaseFile;
    SqliteConnection m_db;
};
