/*
 * Matches a keyword against recipes in one of three ways: as typed, split into words, or as
 * pinyin. searchWaysOf lists the ways a keyword has; the constructor builds KeywordMatchers or a
 * PinyinMatcher for one way; foundIn tests a UTF-8 title and text, and placesIn turns the
 * matchers' UTF-8 byte ranges into UTF-16 positions.
 */
#include "recipematcher.h"

#include <algorithm>

namespace {

QStringList wordsOf(const QString &keyword)
{
    return QString(keyword).replace(QChar(0x3000), u' ').split(u' ', Qt::SkipEmptyParts);
}

} // namespace

QList<SearchWay> searchWaysOf(const QString &keyword)
{
    QList<SearchWay> ways {SearchWay::AsTyped};
    const QStringList words = wordsOf(keyword);
    // Words is added only when splitting changes the keyword: "鸡蛋" gives ["鸡蛋"], equal to it, so
    // no; "鸡 蛋" and " 鸡蛋" differ from their splits and add it.
    if (!words.isEmpty() && words != QStringList {keyword})
        ways.append(SearchWay::Words);
    if (PinyinMatcher::of(keyword))
        ways.append(SearchWay::Pinyin);
    return ways;
}

RecipeMatcher::RecipeMatcher(SearchWay way, const QString &keyword)
{
    switch (way) {
    case SearchWay::AsTyped: m_words.emplace_back(keyword.toStdString()); break;
    case SearchWay::Words:
        for (const QString &word : wordsOf(keyword))
            m_words.emplace_back(word.toStdString());
        break;
    case SearchWay::Pinyin: m_pinyin = PinyinMatcher::of(keyword); break;
    }
}

bool RecipeMatcher::foundIn(
    std::optional<std::string_view> title, std::optional<std::string_view> text) const
{
    const auto holds = [](const std::optional<std::string_view> &value, const auto &found) {
        return value && found(*value);
    };
    // Only the pinyin way cuts values at the first NUL; the word ways get them whole.
    if (m_pinyin) {
        // As LIKE reads a text: up to its first NUL.
        const auto cut = [](std::optional<std::string_view> &value) {
            if (value)
                value = value->substr(0, std::min(value->size(), value->find('\0')));
        };
        cut(title);
        cut(text);
        return holds(title, [&](std::string_view t) { return m_pinyin->foundInTitle(t); })
            || holds(text, [&](std::string_view t) { return m_pinyin->foundInText(t); });
    }
    // Every word must be found, though each may be in the title or the text on its own; an empty
    // word list matches nothing.
    return !m_words.empty()
        && std::all_of(m_words.cbegin(), m_words.cend(), [&](const KeywordMatcher &word) {
               const auto found = [&](std::string_view t) {
                   return word.foundIn(t);
               };
               return holds(title, found) || holds(text, found);
           });
}

QList<RecipeMatcher::Place> RecipeMatcher::placesIn(const QString &text) const
{
    const std::string utf8 = text.toStdString();
    std::vector<std::pair<std::size_t, std::size_t>> bytes;
    if (m_pinyin)
        bytes = m_pinyin->matches(utf8);
    for (const KeywordMatcher &word : m_words) {
        const auto found = word.matches(utf8);
        bytes.insert(bytes.end(), found.begin(), found.end());
    }
    // Sorted by start, then end; matches of different words that overlap stay separate places.
    std::sort(bytes.begin(), bytes.end());
    // Each UTF-8 offset's UTF-16 one.
    std::vector<qsizetype> units(utf8.size() + 1);
    qsizetype unit = 0;
    for (std::size_t byte = 0; byte < utf8.size(); ++byte) {
        units[byte] = unit;
        const auto c = static_cast<unsigned char>(utf8[byte]);
        // Each byte that is not a continuation starts a character: one UTF-16 unit, or two for a
        // four-byte lead. For "a风😀", bytes 0, 1 and 4 start characters at units 0, 1 and 2, and
        // the end, byte 8, maps to unit 4.
        unit += (c & 0xC0) != 0x80 ? (c >= 0xF0 ? 2 : 1) : 0;
    }
    units[utf8.size()] = unit;
    QList<Place> out;
    // Each pair is read as a start and an end byte, so the length is the UTF-16 distance between
    // them.
    for (const auto &[first, last] : bytes)
        out.append({units[first], units[last] - units[first]});
    return out;
}
