#include "recipequeries.h"

#include "adoquery.h"

namespace {

void reopen(AdoQuery &query, const QString &sql, const QVariantList &boundValues = {})
{
    query.close();
    query.setSql(sql, boundValues);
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

void openListing(AdoQuery &query)
{
    reopen(query, QStringLiteral("Select 编号,标题,内容 from data"));
}

void openSearch(AdoQuery &query, const QString &keyword)
{
    // SQLite reads a LIKE pattern only up to a NUL, which would widen the search, and UTF-8
    // has no form for a lone surrogate (Qt writes "?" in its place). No stored text holds
    // either, so such a keyword finds nothing, as a NULL pattern does.
    const QVariant pattern = keyword.contains(QChar::Null) || !keyword.isValidUtf16()
        ? QVariant(QMetaType::fromType<QString>())
        : QVariant(u'%' + keyword + u'%');
    reopen(query, QStringLiteral("Select * from data where 标题 like ? or 内容 like ?"),
        {pattern, pattern});
}
