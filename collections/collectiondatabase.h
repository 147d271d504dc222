#pragma once

#include "recipe.h"

#include <QList>
#include <QString>

// Writes a new SQLite file holding table `data` with the given records, in order.
// The AUTOINCREMENT counter ends at the highest id. Throws CollectionError on any failure.
void createCollectionDatabase(const QString &path, const QList<Recipe> &recipes);
