#pragma once

#include <QString>
#include <QVariantList>

#include "recipematcher.h"
#include "result.h"

#include <optional>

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

// Every recipe that holds the keyword in that way (RecipeMatcher); as typed, every recipe whose
// title or text contains the keyword with LIKE's % and _ meaning what they mean in LIKE, in
// either script. The keyword is bound, never part of the statement.
BoundStatement searchStatement(const QString &keyword, SearchWay way = SearchWay::AsTyped);
// Opens the search in each of the keyword's ways in turn until one finds a recipe, and says
// which one did; where none does, the query holds the last one's empty result.
Result<std::optional<SearchWay>> openSearch(AdoQuery &query, const QString &keyword);
