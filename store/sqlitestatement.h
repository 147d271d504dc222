#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class TextArena;
struct sqlite3;
struct sqlite3_stmt;

// A text as SQLite stores it, in UTF-8. A data set keeps the texts of its snapshot in this
// form and decodes one only when it is read: most texts of a listing (the recipes behind the
// titles) are never read, and decoding them all was most of the cost of opening one.
struct Utf8Text
{
    QByteArray bytes;
};
// Relocatable, so that a QVariant holds it in place rather than in an allocation of its own.
Q_DECLARE_TYPEINFO(Utf8Text, Q_RELOCATABLE_TYPE);

// A prepared statement, finalized when it goes.
struct SqliteFinalize
{
    void operator()(sqlite3_stmt *statement) const;
};
using SqlitePrepared = std::unique_ptr<sqlite3_stmt, SqliteFinalize>;

// One prepared statement on an open SQLite connection, with its values bound by position.
// Not QSqlQuery: Qt's SQLite driver reads every text as UTF-16, decoded by SQLite whether or
// not anyone reads it, and loading Qt SQL alone slowed the start. Every failure throws
// StoreError with SQLite's message.
class SqliteStatement final
{
    Q_DISABLE_COPY_MOVE(SqliteStatement)

public:
    SqliteStatement(sqlite3 *db, const QString &sql, const QVariantList &values = {});

    // Starts the statement over with values bound in place of the last ones.
    void bind(const QVariantList &values);

    // Steps to the next row; false at the end.
    bool next();
    // Steps to the end, for a statement that returns no rows.
    void run();

    int columnCount() const;
    QString columnName(int column) const;
    // The current row's value. A text is a Utf8Text whose bytes are copied into texts; NULL
    // is a null QVariant of type QString, as Qt's driver gives it.
    QVariant value(int column, TextArena &texts) const;

    // Rows changed by the last statement that ran on the connection.
    int changes() const;
    qint64 lastInsertRowId() const;

private:
    [[noreturn]] void fail() const;

    sqlite3 *const m_db;
    // Owned from the moment it is prepared, so that a failed bind still finalizes it.
    SqlitePrepared m_statement;
};
