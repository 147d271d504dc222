#pragma once

#include "collectionrows.h"

#include <QByteArray>

// The rows of table `data` of a SQLite database, read from memory without touching a file.
// Throws CollectionError for a database that cannot be read or has no collection's table.
QList<CollectionRow> readSqliteCollection(const QByteArray &bytes);
