#pragma once

struct sqlite3;

// Registers the SQL function recipe_contains(title, text, keyword1, keyword2, keyword3) on the
// connection: 1 when the title or the text holds one of the keywords as LIKE '%keyword%' would
// find it, else 0. A NULL keyword stands for none; a NULL title or text holds nothing. Each
// keyword is subject to LIKE's limit on the length of a pattern, with LIKE's error. The keywords
// should be bound values: they are compiled once per statement. Throws StoreError.
void registerRecipeContains(sqlite3 *db);
