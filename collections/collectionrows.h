#pragma once

#include "recipe.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A record as one of the forms read it, before the checks that every form shares.
struct CollectionRow
{
    // NULL when the file has no usable 编号 for the row; problem then says why.
    std::optional<qint64> id;
    std::optional<QString> title;
    std::optional<QString> text;
    // The first reason the row cannot be taken as it is, or empty.
    QString problem;
};

// Checks that a table `data` has the three columns 编号, 标题 and 内容 and no others, in any
// order. Throws CollectionError naming the first that is missing or too many.
void checkDataColumns(const QStringList &names);

// The rows as a collection, ordered by 编号. Throws CollectionError naming the first record
// that cannot be taken exactly (its reading problem, a repeated 编号, a title over 255
// characters, a text that UTF-8 cannot carry) and how many more there are.
QList<Recipe> validatedCollection(QList<CollectionRow> rows);
