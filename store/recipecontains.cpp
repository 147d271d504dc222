#include "recipecontains.h"

#include "recipematcher.h"
#include "storeerror.h"

#include <sqlite3.h>

#include <memory>
#include <optional>

namespace {

constexpr int kWay = 2;
constexpr int kKeyword = 3;
constexpr int kArguments = 4;

// Marks the way argument, while the keyword's holds the compiled matcher: SQLite drops what is
// kept with an argument that is not constant, so the matcher is valid while the mark is there.
char keptMark;

const RecipeMatcher *kept(sqlite3_context *context)
{
    if (sqlite3_get_auxdata(context, kWay) != &keptMark)
        return nullptr;
    return static_cast<const RecipeMatcher *>(sqlite3_get_auxdata(context, kKeyword));
}

void keep(sqlite3_context *context, std::unique_ptr<RecipeMatcher> matcher)
{
    sqlite3_set_auxdata(context, kWay, &keptMark, nullptr);
    // Last: SQLite may delete it at once.
    sqlite3_set_auxdata(context, kKeyword, matcher.release(),
        [](void *matcher) { delete static_cast<RecipeMatcher *>(matcher); });
}

// Null where the keyword finds nothing; then also with LIKE's error set where it is longer than
// LIKE takes a pattern.
std::unique_ptr<RecipeMatcher> compiled(sqlite3_context *context, sqlite3_value **arguments)
{
    if (sqlite3_value_type(arguments[kKeyword]) == SQLITE_NULL)
        return nullptr;
    const int limit
        = sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
    // As LIKE reads its pattern: the text up to a NUL.
    const auto *keyword = reinterpret_cast<const char *>(sqlite3_value_text(arguments[kKeyword]));
    if (!keyword) {
        sqlite3_result_error_nomem(context);
        return nullptr;
    }
    // The pattern LIKE would have been given is the keyword between two "%".
    if (sqlite3_value_bytes(arguments[kKeyword]) + 2 > limit) {
        sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
        return nullptr;
    }
    const int way = sqlite3_value_int(arguments[kWay]);
    if (way < int(SearchWay::AsTyped) || way > int(SearchWay::Pinyin)) {
        sqlite3_result_error(context, "recipe_contains: no such way", -1);
        return nullptr;
    }
    return std::make_unique<RecipeMatcher>(SearchWay(way), QString::fromUtf8(keyword));
}

std::optional<std::string_view> textOf(sqlite3_value *value)
{
    // Debian's SQLite is built so that LIKE never matches a BLOB; another build may not be.
    static const bool blobsNeverMatch = sqlite3_compileoption_used("LIKE_DOESNT_MATCH_BLOBS");
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL || (type == SQLITE_BLOB && blobsNeverMatch))
        return std::nullopt;
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    if (!text)
        return std::nullopt;
    return std::string_view(text, std::size_t(sqlite3_value_bytes(value)));
}

void recipeContains(sqlite3_context *context, int, sqlite3_value **arguments)
{
    std::unique_ptr<RecipeMatcher> made;
    const RecipeMatcher *matcher = kept(context);
    if (!matcher) {
        made = compiled(context, arguments);
        if (!made) {
            if (sqlite3_value_type(arguments[kKeyword]) == SQLITE_NULL)
                sqlite3_result_int(context, 0);
            return;
        }
        matcher = made.get();
    }
    sqlite3_result_int(context, matcher->foundIn(textOf(arguments[0]), textOf(arguments[1])));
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
