#pragma once

#include "recipe.h"

#include <QByteArray>
#include <QList>

// Reads a collection in whichever form its bytes are: a Jet 4 database, the program's own SQLite
// form, or the text source. The records come back ordered by 编号, every value exactly as stored.
// Throws CollectionError for anything that is not a whole, valid collection.
QList<Recipe> readCollection(const QByteArray &bytes);
