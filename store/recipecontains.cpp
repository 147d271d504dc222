#include "recipecontains.h"

#include "keywordmatcher.h"
#include "storeerror.h"

#include <sqlite3.h>

#include <memory>

namespace {

constexpr int kTexts = 2;
constexpr int kKeywords = 3;
constexpr int kArguments = kTexts + kKeywords;

// Marks the keyword arguments after the first, which holds the compiled matcher: SQLite drops
// what is kept with an argument that is not constant, so the matcher is valid while every mark
// is still there.
char keptMark;

const KeywordMatcher *kept(sqlite3_context *context)
{
    for (int i = kTexts + 1; i < kArguments; ++i) {
        if (sqlite3_get_auxdata(context, i) != &keptMark)
            return nullptr;
    }
    return static_cast<const KeywordMatcher *>(sqlite3_get_auxdata(context, kTexts));
}

void keep(sqlite3_context *context, std::unique_ptr<KeywordMatcher> matcher)
{
    for (int i = kTexts + 1; i < kArguments; ++i)
        sqlite3_set_auxdata(context, i, &keptMark, nullptr);
    // Last: SQLite may delete it at once.
    sqlite3_set_auxdata(context, kTexts, matcher.release(),
        [](void *matcher) { delete static_cast<KeywordMatcher *>(matcher); });
}

// Null with LIKE's error set where a keyword is longer than LIKE takes a pattern.
std::unique_ptr<KeywordMatcher> compiled(sqlite3_context *context, sqlite3_value **arguments)
{
    const int limit
        = sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
    std::vector<std::string_view> keywords;
    for (int i = kTexts; i < kArguments; ++i) {
        if (sqlite3_value_type(arguments[i]) == SQLITE_NULL)
            continue;
        // As LIKE reads its pattern: the text up to a NUL.
        const auto *keyword = reinterpret_cast<const char *>(sqlite3_value_text(arguments[i]));
        if (!keyword) {
            sqlite3_result_error_nomem(context);
            return nullptr;
        }
        // The pattern LIKE would have been given is the keyword between two "%".
        if (sqlite3_value_bytes(arguments[i]) + 2 > limit) {
            sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
            return nullptr;
        }
        keywords.emplace_back(keyword);
    }
    return std::make_unique<KeywordMatcher>(keywords);
}

bool holds(const KeywordMatcher &matcher, sqlite3_value *value)
{
    // Debian's SQLite is built so that LIKE never matches a BLOB; another build may not be.
    static const bool blobsNeverMatch = sqlite3_compileoption_used("LIKE_DOESNT_MATCH_BLOBS");
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL || (type == SQLITE_BLOB && blobsNeverMatch))
        return false;
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return text && matcher.foundIn({text, std::size_t(sqlite3_value_bytes(value))});
}

void recipeContains(sqlite3_context *context, int, sqlite3_value **arguments)
{
    std::unique_ptr<KeywordMatcher> made;
    const KeywordMatcher *matcher = kept(context);
    if (!matcher) {
        made = compiled(context, arguments);
        if (!made)
            return;
        matcher = made.get();
    }
    sqlite3_result_int(context, holds(*matcher, arguments[0]) || holds(*matcher, arguments[1]));
    if (made)
        keep(context, std::move(made));
}

} // namespace

void registerRecipeContains(sqlite3 *db)
{
    if (sqlite3_create_function_v2(db, "recipe_contains", kArguments,
            SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, recipeContains, nullptr, nullptr, nullptr)
        != SQLITE_OK)
        throw StoreError(QString::fromUtf8(sqlite3_errmsg(db)));
}
