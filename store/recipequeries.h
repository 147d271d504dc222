#pragma once

#include <QString>
#include <QVariantList>

#include "result.h"
#include "scriptforms.h"

class AdoQuery;

// The columns of every statement below that reads recipes, in result order: table `data`'s own
// order.
namespace RecipeColumn {
enum : int { Number, Title, Text };
}

// The statements the window runs on its query. Each closes the query, replaces its statement
// and opens it again, and gives its outcome.

// How many recipes there are, through the query: the first statement at start-up, which needs
// no more than the number and fails as any other when the table is missing.
Result<int> countRecipes(AdoQuery &query);

// Every recipe, all columns: the fallback after a fruitless search.
Outcome openAllRecipes(AdoQuery &query);

// Every recipe by naming its columns: the listing command.
QString listingStatement();
Outcome openListing(AdoQuery &query);

// A statement with its positional bound values.
struct BoundStatement
{
    QString sql;
    QVariantList values;
};

// Every recipe whose title or text contains the keyword or one of its forms in the other script,
// with LIKE's % and _ meaning what they mean in LIKE. The forms are bound, never part of the
// statement.
BoundStatement searchStatement(
    const QString &keyword, const ScriptForms &forms = ScriptForms::installed());
Outcome openSearch(
    AdoQuery &query, const QString &keyword, const ScriptForms &forms = ScriptForms::installed());
