#include "recipequeries.h"

#include "adoquery.h"

namespace {

// The collection has one table, and every statement here reads it: edits go back to it.
const EditTarget kRecipes {QStringLiteral("data"), QStringLiteral("编号")};

Outcome reopen(AdoQuery &query, const QString &sql, const QVariantList &boundValues = {})
{
    if (Outcome closed = query.close(); !closed)
        return closed;
    query.setSql(sql, boundValues, kRecipes);
    return query.open();
}

} // namespace

Result<int> countRecipes(AdoQuery &query)
{
    if (Outcome opened = reopen(query, QStringLiteral("Select count(*) from data")); !opened)
        return Failure {opened.error()};
    const Result<QVariant> count = query.field(0);
    if (!count)
        return Failure {count.error()};
    return count.value().toInt();
}

Outcome openAllRecipes(AdoQuery &query)
{
    return reopen(query, QStringLiteral("Select * from data"));
}

QString listingStatement()
{
    return QStringLiteral("Select 编号,标题,内容 from data");
}

Outcome openListing(AdoQuery &query)
{
    return reopen(query, listingStatement());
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

Result<std::optional<SearchWay>> openSearch(AdoQuery &query, const QString &keyword)
{
    for (const SearchWay way : searchWaysOf(keyword)) {
        const BoundStatement search = searchStatement(keyword, way);
        if (const Outcome opened = reopen(query, search.sql, search.values); !opened)
            return Failure {opened.error()};
        if (!query.isEmpty())
            return std::optional(way);
    }
    return std::optional<SearchWay>();
}
