#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Where a text holds a keyword, by the rules of SQLite's LIKE with the pattern
// '%' || keyword || '%', over keyword and text folded as LIKE folds ASCII case and as
// scriptfold.h folds Chinese script: ASCII letters match either case, 風濕 and 风湿 match each
// other, "%" in a keyword matches any run of characters and "_" any one character, every other
// character only itself; there is no escape character. Texts and keywords are UTF-8; a text ends
// at its first NUL, as it does for LIKE.
class KeywordMatcher final
{
public:
    // How the keyword's starts are looked for: a byte at a time (the reference), or in blocks of
    // 16 bytes in the vector unit.
    enum class Scan { OneByOne, Blocks };

    explicit KeywordMatcher(std::string_view keyword, Scan scan = Scan::Blocks);

    bool foundIn(std::string_view text) const;

    // The bytes [first, second) of each match that does not overlap the one before, from the
    // left; a keyword that matches empty runs has none.
    std::vector<std::pair<std::size_t, std::size_t>> matches(std::string_view text) const;

private:
    // One character of a keyword as it is compared.
    struct Unit
    {
        enum class Kind { AnyCharacter, Bytes, Folded } kind = Kind::Bytes;
        std::string bytes; // letters in lower case
        std::string caseBits; // 0x20 where bytes holds a letter, else 0
        char32_t folded = 0; // of a character with forms in the other script
    };
    using Units = std::vector<Unit>;
    // The end of units matched at `at`, npos when they do not match there.
    static std::size_t matchUnits(const Units &units, std::string_view text, std::size_t at);

    // A run of a keyword without "_", whose first characters, in each of their forms, are looked
    // for together; the rest is compared where one of them is found.
    class Needles final
    {
    public:
        Needles() = default;
        Needles(const Units &units, Scan scan);
        bool isEmpty() const { return m_needles.empty(); }
        // The leftmost match that starts at or after from: its start and end, npos when none.
        std::pair<std::size_t, std::size_t> find(std::string_view text, std::size_t from) const;

    private:
        struct Needle
        {
            std::string bytes; // letters in lower case
            std::string caseBits; // 0x20 where bytes holds a letter, else 0
        };
        void add(std::string_view needle, std::string_view caseBits);
        // Starts are taken a block of 16 at a time, in the vector unit where there is one.
        static constexpr std::size_t kBlock = 16;
        // A needle's start is worth checking where its second and last bytes are in place:
        // within UTF-8 these are mostly continuation bytes, rarer than lead bytes.
        struct BlockFilter
        {
            std::size_t second = 0;
            std::size_t last = 0;
            // Each byte repeated over a block.
            using Bytes = std::array<unsigned char, kBlock>;
            Bytes secondByte {};
            Bytes secondCase {};
            Bytes lastByte {};
            Bytes lastCase {};
        };
        // The end of a needle and the tail matched at `at`, npos when none matches there.
        std::size_t matchAt(std::string_view text, std::size_t at) const;
        // The start of the leftmost match from `from` on, npos when there is none.
        std::size_t findStart(std::string_view text, std::size_t from) const;
        // The start of the leftmost match starting from `from` to lastBlock + block size - 1 in
        // text, whose bytes the blocks read from bytes (the text's own, or a padded copy of them).
        template<typename Block>
        std::size_t matchInBlocks(std::string_view text, const char *bytes, std::size_t from,
            std::size_t lastBlock) const;
        // Where text holds at least one block's reach after `from`.
        template<typename Block>
        std::size_t findStartInBlocks(std::string_view text, std::size_t from) const;
        std::size_t findStartInShort(std::string_view text, std::size_t from) const;
        // Start after start from `from`: the scalar path, and where a block would read past the
        // text.
        std::size_t matchOneByOne(std::string_view text, std::size_t from) const;

        Scan m_scan = Scan::Blocks;
        std::vector<Needle> m_needles;
        Units m_tail; // compared after each needle
        std::vector<BlockFilter> m_filters; // one for each needle
        bool m_folds = false; // some filter's bytes are ASCII letters
        std::size_t m_longest = 0;
        std::size_t m_shortest = std::string_view::npos;
    };

    // The run of a keyword between two "%".
    struct Segment
    {
        Units units;
        Needles literal; // holds the units when they have no "_"
    };
    // The leftmost match of the segments, in order: its start and end, npos when there is none.
    std::pair<std::size_t, std::size_t> find(std::string_view text, std::size_t from) const;

    bool m_matchesEveryText = false;
    std::vector<Segment> m_segments;
};
