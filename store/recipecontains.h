#pragma once

struct sqlite3;

// Registers the SQL function recipe_contains(title, text, way, keyword) on the connection: 1 when
// the recipe holds the keyword in that way (a SearchWay's number; RecipeMatcher), else 0. A NULL
// keyword finds nothing; a NULL title or text holds nothing. The keyword is subject to LIKE's
// limit on the length of a pattern, with LIKE's error. Way and keyword should be bound values:
// they are compiled once per statement. Throws StoreError.
void registerRecipeContains(sqlite3 *db);
