#pragma once

#include "keywordmatcher.h"
#include "pinyinmatcher.h"

#include <QList>
#include <QString>

#include <optional>
#include <string_view>
#include <vector>

// The ways a keyword finds recipes, in the order they are tried: as typed, then its words, then
// as pinyin; each later one only where the ones before find nothing.
enum class SearchWay { AsTyped = 0, Words = 1, Pinyin = 2 };

// The ways that keyword has: as typed always; its words where spaces (ASCII or ideographic)
// part it into others; pinyin where it is pinyin.
QList<SearchWay> searchWaysOf(const QString &keyword);

// Whether a recipe holds the keyword in one way. As typed, the title or the text holds it (LIKE's
// rules, script folded: KeywordMatcher); by words, each word is in the title or the text; as
// pinyin, the syllables are in the title or the text, or the initials in the title.
class RecipeMatcher final
{
public:
    RecipeMatcher(SearchWay way, const QString &keyword);

    // UTF-8; none for a NULL value.
    bool foundIn(std::optional<std::string_view> title, std::optional<std::string_view> text) const;

    // The places in a text that the keyword matched, as UTF-16 start and length, from the left.
    struct Place
    {
        qsizetype start;
        qsizetype length;
        bool operator==(const Place &) const = default;
    };
    QList<Place> placesIn(const QString &text) const;

private:
    std::vector<KeywordMatcher> m_words; // every one of them, or the keyword as typed
    std::optional<PinyinMatcher> m_pinyin;
};
