#pragma once

#include "collectionrows.h"

#include <QByteArray>

// The rows of table `data` of a Jet 4 database. Throws CollectionError for a file that is not
// one, or whose `data` is not a collection's table.
QList<CollectionRow> readJetCollection(const QByteArray &bytes);
