/*
 * Picks a collection's form from its bytes, SQLite's 16-byte header first, then Jet's, and takes
 * anything else as the text source; every form's rows pass through validatedCollection. A source
 * that fails to parse is refused as none of the three forms, with its parse error kept in
 * parentheses.
 */
#include "collectionreader.h"

#include "collectionerror.h"
#include "collectionsource.h"
#include "jetcollection.h"
#include "jettable.h"
#include "sqlitecollection.h"

namespace {

QList<CollectionRow> readSourceCollection(const QByteArray &bytes)
{
    QList<Recipe> recipes;
    try {
        recipes = parseCollectionSource(bytes);
    } catch (const CollectionError &e) {
        throw CollectionError(
            QStringLiteral("既不是 Jet 或 SQLite 数据库，也不是收藏的文本源（%1）")
                .arg(e.message()));
    }
    QList<CollectionRow> rows;
    rows.reserve(recipes.size());
    for (Recipe &recipe : recipes)
        rows.append({recipe.id, std::move(recipe.title), std::move(recipe.text), {}});
    return rows;
}

} // namespace

QList<Recipe> readCollection(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        throw CollectionError(QStringLiteral("文件是空的（no bytes）"));
    if (bytes.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        return validatedCollection(readSqliteCollection(bytes));
    if (hasJetHeader(bytes))
        return validatedCollection(readJetCollection(bytes));
    return validatedCollection(readSourceCollection(bytes));
}
