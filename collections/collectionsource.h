#pragma once

#include "recipe.h"

#include <QByteArray>
#include <QList>

// The collection's text source: UTF-8, one record per line, "id TAB title TAB text" and a LF.
// Inside a field a backslash escapes itself, TAB (\t), CR (\r) and LF (\n); a title or text of \N
// is NULL. Ids are whole numbers in decimal, strictly ascending, so the file order is the table
// order. A raw CR is refused: a file with CR LF line ends is not read as one with LF.

// Throws CollectionError naming the line for anything that is not exactly that.
QList<Recipe> parseCollectionSource(const QByteArray &source);

QByteArray formatCollectionSource(const QList<Recipe> &recipes);
