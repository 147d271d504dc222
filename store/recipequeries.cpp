#include "recipequeries.h"

#include "adoquery.h"

namespace {

// The collection has one table, and every statement here reads it: edits go back to it.
const EditTarget kRecipes {QStringLiteral("data"), QStringLiteral("编号")};

void reopen(AdoQuery &query, const QString &sql, const QVariantList &boundValues = {})
{
    query.close();
    query.setSql(sql, boundValues, kRecipes);
    query.open();
}

} // namespace

int countRecipes(AdoQuery &query)
{
    reopen(query, QStringLiteral("Select count(*) from data"));
    return query.field(0).toInt();
}

void openAllRecipes(AdoQuery &query)
{
    reopen(query, QStringLiteral("Select * from data"));
}

QString listingStatement()
{
    return QStringLiteral("Select 编号,标题,内容 from data");
}

void openListing(AdoQuery &query)
{
    reopen(query, listingStatement());
}

BoundStatement searchStatement(const QString &keyword, SearchWay way)
{
    // SQLite reads a pattern only up to a NUL, which would widen the search, and UTF-8 has no
    // form for a lone surrogate (Qt writes "?" in its place). No stored text holds either, so
    // such a keyword finds nothing: it is bound as NULL.
    const bool searchable = !keyword.contains(QChar::Null) && keyword.isValidUtf16();
    return {QStringLiteral("Select * from data where recipe_contains(标题, 内容, ?, ?)"),
        {int(way), searchable ? QVariant(keyword) : QVariant(QMetaType::fromType<QString>())}};
}

std::optional<SearchWay> openSearch(AdoQuery &query, const QString &keyword)
{
    for (const SearchWay way : searchWaysOf(keyword)) {
        const BoundStatement search = searchStatement(keyword, way);
        reopen(query, search.sql, search.values);
        if (!query.isEmpty())
            return way;
    }
    return std::nullopt;
}
