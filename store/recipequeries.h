#pragma once

#include <QString>

class AdoQuery;

// The statements the window runs on its query. Each closes the query, replaces its statement
// and opens it again; failures throw StoreError.

// How many recipes there are, through the query: the first statement at start-up, which needs
// no more than the number and fails as any other when the table is missing.
int countRecipes(AdoQuery &query);

// Every recipe, all columns: the fallback after a fruitless search.
void openAllRecipes(AdoQuery &query);

// Every recipe by naming its columns: the listing command.
void openListing(AdoQuery &query);

// Every recipe whose title or text contains keyword, with LIKE's % and _ meaning what they mean
// in LIKE. The keyword is bound, never part of the statement.
void openSearch(AdoQuery &query, const QString &keyword);
