/*
 * Reads a pinyin keyword into letters, each with an optional tone and a mark for where a syllable
 * must end, then matches those letters against the Han readings tables. of() parses the keyword
 * once and builds, by code point, bitsets of the characters whose readings can begin a match,
 * either as a whole syllable or, for letters alone, as an initial. The searches use nextStart to
 * jump to those characters. From there, matchFrom tries each reading of each character in turn and
 * backtracks when a reading leads nowhere. matches resumes after each match, so the runs it
 * returns never overlap.
 */
#include "pinyinmatcher.h"

#include "hantables.h"
#include "utf8character.h"

#include <algorithm>
#include <span>

namespace {

constexpr std::size_t npos = std::string_view::npos;

// A binary search over kCharacters, which is sorted by character. The slice ends at the next
// entry's first, which exists even for the last character because the table ends with one entry
// past it. Characters without readings get an empty span.
std::span<const std::uint16_t> readingsOf(char32_t c)
{
    const HanTables::CharacterReadings *begin = HanTables::kCharacters;
    const HanTables::CharacterReadings *end = begin + HanTables::kCharacterCount;
    const auto *found = std::lower_bound(begin, end, c,
        [](const HanTables::CharacterReadings &r, char32_t c) { return r.character < c; });
    if (found == end || found->character != c)
        return {};
    return {HanTables::kReadings + found->first, found[1].first - found->first};
}

// A reading's syllable is reading / 8. Its text runs from its start up to the next syllable's
// start, less the "|" that ends it.
std::string_view syllableOf(std::uint16_t reading)
{
    const std::size_t index = reading / 8;
    const std::size_t start = HanTables::kSyllableStarts[index];
    return {HanTables::kSyllableText + start, HanTables::kSyllableStarts[index + 1] - start - 1};
}

// The low three bits hold the tone: 1 to 4, or 5 for neutral.
int toneOf(std::uint16_t reading)
{
    return reading % 8;
}

// The character at `at` and its length; 0 and 1 for a byte that starts none with readings.
std::pair<char32_t, std::size_t> characterAt(std::string_view text, std::size_t at)
{
    const auto [c, length] = multiByteCharacterAt(text, at);
    return {c, length == 0 ? 1 : length};
}

// Bit c % 64 of word c / 64. For example, U+4E00 is word 0x138, bit 0. Code points past the end of
// the set are never held.
bool holds(const std::vector<std::uint64_t> &set, char32_t c)
{
    return c / 64 < set.size() && (set[c / 64] >> (c % 64) & 1) != 0;
}

} // namespace

std::optional<PinyinMatcher> PinyinMatcher::of(const QString &keyword)
{
    // After NFD these combining marks follow their vowel as separate code units; they map to tones
    // 1 to 4.
    static const std::pair<char16_t, std::uint8_t> kMarks[]
        = {{0x0304, 1}, {0x0301, 2}, {0x030C, 3}, {0x0300, 4}};
    PinyinMatcher matcher;
    matcher.m_initials = true;
    std::vector<Letter> &letters = matcher.m_letters;
    const QString decomposed = keyword.normalized(QString::NormalizationForm_D);
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const char16_t c = decomposed[i].unicode();
        const auto mark = std::find_if(
            std::begin(kMarks), std::end(kMarks), [c](const auto &m) { return m.first == c; });
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
            letters.push_back({char(c | 0x20)});
        } else if (letters.empty()) {
            // Spaces before the first letter are skipped; any other leading non-letter means the
            // keyword is not pinyin.
            if (c != u' ' && c != u'\u3000')
                return std::nullopt;
        } else if (c == u' ' || c == u'\u3000') {
            letters.back().endsSyllable = true;
        } else if ((c == 0x0308 || c == u':') && letters.back().letter == 'u') {
            letters.back().letter = 'v';
        } else if (mark != std::end(kMarks)) {
            // A mark sits on a vowel: the syllable that holds it has its tone.
            letters.back().tone = mark->second;
        } else if (c >= u'1' && c <= u'5') {
            // The syllable that ends here holds the last letter.
            letters.back().tone = std::uint8_t(c - u'0');
            letters.back().endsSyllable = true;
        } else {
            return std::nullopt;
        }
        // Marks, ideographic spaces, tone digits and ':' are not plain ASCII letters, so such a
        // keyword cannot be read as initials.
        if (c > 0x7F || (c >= u'1' && c <= u'5') || c == u':')
            matcher.m_initials = false;
    }
    if (letters.empty())
        return std::nullopt;
    // A space also rules initials out, since it marks a syllable end.
    matcher.m_initials = matcher.m_initials
        && std::none_of(
            letters.cbegin(), letters.cend(), [](const Letter &l) { return l.endsSyllable; });

    // Which readings a match can begin with, decided once for each of them, not for each
    // character that has it.
    std::vector<std::uint8_t> begins(HanTables::kSyllableCount * 8);
    // Each reading's test is done once here, not once per character holding it. Bit 1 means the
    // reading fits the letters from the first one on. Bit 2 means its syllable begins with the
    // keyword's first letter, which is only checked when initials apply.
    for (std::uint16_t reading = 0; reading < begins.size(); ++reading) {
        if (matcher.fits(reading, 0))
            begins[reading] |= 1;
        if (matcher.m_initials && syllableOf(reading).front() == letters.front().letter)
            begins[reading] |= 2;
    }
    // kCharacters is sorted, so its last character is the largest code point and sets this size
    // fits every entry.
    const char32_t last = HanTables::kCharacters[HanTables::kCharacterCount - 1].character;
    matcher.m_syllableStarts.assign(last / 64 + 1, 0);
    matcher.m_initialStarts.assign(last / 64 + 1, 0);
    for (std::size_t i = 0; i < HanTables::kCharacterCount; ++i) {
        const char32_t c = HanTables::kCharacters[i].character;
        const std::uint64_t bit = std::uint64_t(1) << (c % 64);
        for (auto r = HanTables::kCharacters[i].first; r < HanTables::kCharacters[i + 1].first;
             ++r) {
            const std::uint8_t begin = begins[HanTables::kReadings[r]];
            if (begin & 1)
                matcher.m_syllableStarts[c / 64] |= bit;
            if (begin & 2)
                matcher.m_initialStarts[c / 64] |= bit;
        }
    }
    return matcher;
}

// Each letter of the syllable must equal the keyword's letter at that place, and a given tone must
// agree. An end-of-syllable mark may fall only on the syllable's last letter. Unmarked ends are
// allowed too, since spaces are optional: for "xian", both "xi" and "xian" fit at 0.
bool PinyinMatcher::fits(std::uint16_t reading, std::size_t at) const
{
    const std::string_view syllable = syllableOf(reading);
    if (at + syllable.size() > m_letters.size())
        return false;
    for (std::size_t i = 0; i < syllable.size(); ++i) {
        const Letter &letter = m_letters[at + i];
        if (letter.letter != syllable[i] || (letter.tone != 0 && letter.tone != toneOf(reading))
            || (letter.endsSyllable && i + 1 < syllable.size()))
            return false;
    }
    return true;
}

std::size_t PinyinMatcher::matchFrom(
    std::string_view text, std::size_t at, std::size_t letter) const
{
    if (letter == m_letters.size())
        return at;
    if (at >= text.size())
        return npos;
    const auto [c, length] = characterAt(text, at);
    for (const std::uint16_t reading : readingsOf(c)) {
        if (!fits(reading, letter))
            continue;
        // Backtracking: if this reading's syllable leaves letters that nothing after it can match,
        // the next reading is tried, so "xian" can match 西安 as xi + an as well as 先.
        const std::size_t end = matchFrom(text, at + length, letter + syllableOf(reading).size());
        if (end != npos)
            return end;
    }
    return npos;
}

// One character per letter: each character needs some reading whose syllable begins with that
// letter. "fs" matches 风湿 through feng and shi.
std::size_t PinyinMatcher::matchInitials(std::string_view text, std::size_t at) const
{
    for (const Letter &letter : m_letters) {
        if (at >= text.size())
            return npos;
        const auto [c, length] = characterAt(text, at);
        const std::span<const std::uint16_t> readings = readingsOf(c);
        if (std::none_of(readings.begin(), readings.end(),
                [&](std::uint16_t r) { return syllableOf(r).front() == letter.letter; }))
            return npos;
        at += length;
    }
    return at;
}

std::size_t PinyinMatcher::nextStart(
    std::string_view text, std::size_t from, const std::vector<std::uint64_t> &starts)
{
    for (std::size_t at = from; at < text.size();) {
        const auto [c, length] = characterAt(text, at);
        if (holds(starts, c))
            return at;
        at += length;
    }
    return npos;
}

bool PinyinMatcher::foundInText(std::string_view text) const
{
    // After a failed candidate the search goes on from the next byte, not the next character.
    for (std::size_t at = nextStart(text, 0, m_syllableStarts); at != npos;
         at = nextStart(text, at + 1, m_syllableStarts)) {
        if (matchFrom(text, at, 0) != npos)
            return true;
    }
    return false;
}

bool PinyinMatcher::foundInTitle(std::string_view title) const
{
    if (foundInText(title))
        return true;
    if (!m_initials)
        return false;
    for (std::size_t at = nextStart(title, 0, m_initialStarts); at != npos;
         at = nextStart(title, at + 1, m_initialStarts)) {
        if (matchInitials(title, at) != npos)
            return true;
    }
    return false;
}

std::vector<std::pair<std::size_t, std::size_t>> PinyinMatcher::matches(std::string_view text) const
{
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (std::size_t at = nextStart(text, 0, m_syllableStarts); at != npos;) {
        const std::size_t end = matchFrom(text, at, 0);
        if (end != npos)
            out.emplace_back(at, end);
        // After a match the scan resumes at its end, which keeps runs apart; after a miss it
        // resumes at the next byte.
        at = nextStart(text, end != npos ? end : at + 1, m_syllableStarts);
    }
    return out;
}
