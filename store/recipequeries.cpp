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

BoundStatement searchStatement(const QString &keyword, const ScriptForms &forms)
{
    // A keyword has at most three forms: as typed, simplified, traditional; NULL for none.
    QVariantList values(3, QVariant(QMetaType::fromType<QString>()));
    // SQLite reads a pattern only up to a NUL, which would widen the search, and UTF-8 has no
    // form for a lone surrogate (Qt writes "?" in its place). No stored text holds either, so
    // such a keyword finds nothing.
    if (!keyword.contains(QChar::Null) && keyword.isValidUtf16()) {
        const QStringList found = forms.of(keyword);
        std::copy(found.cbegin(), found.cend(), values.begin());
    }
    return {
        QStringLiteral("Select * from data where recipe_contains(标题, 内容, ?, ?, ?)"), values};
}

void openSearch(AdoQuery &query, const QString &keyword, const ScriptForms &forms)
{
    const BoundStatement search = searchStatement(keyword, forms);
    reopen(query, search.sql, search.values);
}
