#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// A keyword of Latin letters read as pinyin: whole syllables match consecutive characters by any
// of their readings (Unihan's, made into hantables.h at build time), spaces and tone digits
// optional between syllables, tone marks and digits optional; ü is written ü, v or u:. In
// titles, a keyword of letters alone also matches as a run of initials (fs for 风湿).
class PinyinMatcher final
{
public:
    // None where the keyword is not pinyin.
    static std::optional<PinyinMatcher> of(const QString &keyword);

    // UTF-8 texts.
    bool foundInTitle(std::string_view title) const;
    bool foundInText(std::string_view text) const;
    // The bytes [first, second) of each run of characters the syllables match, from the left.
    std::vector<std::pair<std::size_t, std::size_t>> matches(std::string_view text) const;

private:
    PinyinMatcher() = default;
    struct Letter
    {
        char letter; // a to z, v for ü
        std::uint8_t tone = 0; // of the syllable that holds it: 1 to 5, 0 for any
        bool endsSyllable = false; // a space or a tone digit follows
    };
    // Whether a reading matches the keyword's letters from at on.
    bool fits(std::uint16_t reading, std::size_t at) const;
    // The end of the characters from `at` that match the letters from `letter` on, npos when none.
    std::size_t matchFrom(std::string_view text, std::size_t at, std::size_t letter) const;
    std::size_t matchInitials(std::string_view text, std::size_t at) const;
    // The first byte from `from` on where a character in starts begins, npos when none.
    static std::size_t nextStart(
        std::string_view text, std::size_t from, const std::vector<std::uint64_t> &starts);

    std::vector<Letter> m_letters;
    bool m_initials = false; // letters alone, which may also be read as initials
    // By code point: the characters a match can begin with, by syllable and by initial.
    std::vector<std::uint64_t> m_syllableStarts;
    std::vector<std::uint64_t> m_initialStarts;
};
