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

// How large a collection may grow as it is read: its texts, as the program holds them (two bytes
// a UTF-16 unit), at most kDecodedGrowth times the bytes of the file they come from, and never
// more than kMostDecoded in all. An honest file decodes to at most twice its size (one byte a
// character in Jet's compressed text and in ASCII UTF-8); 256 MiB is over 400 times the original
// collection. A file that repeats or computes its values is refused once it passes either.
inline constexpr qsizetype kDecodedGrowth = 4;
inline constexpr qsizetype kMostDecoded = qsizetype(256) << 20;

// The running total of a reading against those bounds.
class DecodedSize final
{
public:
    explicit DecodedSize(qsizetype fileSize);

    // Counts a value read; throws CollectionError once the total passes the bound.
    void add(const std::optional<QString> &value);

private:
    qsizetype m_limit;
    qsizetype m_total = 0;
};

// Checks that a table `data` has the three columns 编号, 标题 and 内容 and no others, in any
// order. Throws CollectionError naming the first that is missing or too many.
void checkDataColumns(const QStringList &names);

// The rows as a collection, ordered by 编号. Throws CollectionError naming the first record
// that cannot be taken exactly (its reading problem, a repeated 编号, a title over 255
// characters, a text that UTF-8 cannot carry) and how many more there are.
QList<Recipe> validatedCollection(QList<CollectionRow> rows);
