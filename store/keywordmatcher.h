#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Whether a text holds one of a few keywords, by the rules of SQLite's LIKE with the pattern
// '%' || keyword || '%': ASCII letters match either case, "%" in a keyword matches any run of
// characters and "_" any one character, every other character only itself; there is no escape
// character. Texts and keywords are UTF-8; a text ends at its first NUL, as it does for LIKE.
//
// The keywords without "%" and "_", which is nearly every search, are all looked for in one pass
// over the text.
class KeywordMatcher final
{
public:
    explicit KeywordMatcher(const std::vector<std::string_view> &keywords);

    bool foundIn(std::string_view text) const;

private:
    // Byte strings looked for together, ASCII letters in either case.
    class Needles final
    {
    public:
        void add(std::string_view needle);
        bool isEmpty() const { return m_needles.empty(); }
        // The end of the leftmost needle that starts at or after from; npos when there is none.
        std::size_t findEnd(std::string_view text, std::size_t from) const;

    private:
        struct Needle
        {
            std::string bytes; // letters in lower case
            std::string caseBits; // 0x20 where bytes holds a letter, else 0
        };
        // Starts are taken a block at a time, in the vector unit where there is one: blocks of 16,
        // and of 32 where the processor has AVX2.
        static constexpr std::size_t kWidestBlock = 32;
        // A needle's start is worth checking where its second and last bytes are in place:
        // within UTF-8 these are mostly continuation bytes, rarer than lead bytes.
        struct BlockFilter
        {
            std::size_t second = 0;
            std::size_t last = 0;
            // Each byte repeated over the widest block.
            using Bytes = std::array<unsigned char, kWidestBlock>;
            Bytes secondByte {};
            Bytes secondCase {};
            Bytes lastByte {};
            Bytes lastCase {};
        };
        std::size_t matchAt(std::string_view text, std::size_t at) const;
        // The end of the leftmost match starting from `from` to lastBlock + block size - 1 in
        // text, whose bytes the blocks read from bytes (the text's own, or a padded copy of them).
        template<typename Block>
        std::size_t matchInBlocks(std::string_view text, const char *bytes, std::size_t from,
            std::size_t lastBlock) const;
        // Where text holds at least one block's reach after `from`.
        template<typename Block>
        std::size_t findEndInBlocks(std::string_view text, std::size_t from) const;
        std::size_t findEndInWideBlocks(std::string_view text, std::size_t from) const;
        std::size_t findEndInShort(std::string_view text, std::size_t from) const;
        // Start after start from `from`, where a block would read past the text.
        std::size_t matchOneByOne(std::string_view text, std::size_t from) const;

        std::vector<Needle> m_needles;
        std::vector<BlockFilter> m_filters; // one for each non-empty needle
        bool m_folds = false; // some filter's bytes are ASCII letters
        std::size_t m_longest = 0;
        std::size_t m_shortest = std::string_view::npos; // of the non-empty needles
        bool m_hasEmpty = false;
    };

    // The run of a keyword between two "%".
    struct Segment
    {
        std::string pattern; // letters in lower case
        Needles literal; // holds the pattern when it has no "_"
    };
    using Segments = std::vector<Segment>;
    // The end of the leftmost match of segments, in order, npos when there is none.
    static std::size_t matchEnd(const Segments &segments, std::string_view text);

    bool m_matchesEveryText = false;
    Needles m_literals;
    std::vector<Segments> m_patterns;
};
