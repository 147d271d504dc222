#pragma once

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
        // Sixteen bytes at a time, in the vector unit where there is one (GCC's and Clang's
        // vectors).
        using Bytes16 = unsigned char __attribute__((vector_size(16)));
        struct Needle
        {
            std::string bytes; // letters in lower case
            std::string caseBits; // 0x20 where bytes holds a letter, else 0
            // A start is worth checking where the needle's second and last bytes are in place:
            // within UTF-8 these are mostly continuation bytes, rarer than lead bytes.
            std::size_t second = 0;
            Bytes16 secondByte {};
            Bytes16 secondCase {};
            Bytes16 lastByte {};
            Bytes16 lastCase {};
        };
        // Starts from at to at + 15 where some needle's two bytes are in place.
        Bytes16 candidates(const char *at) const;
        std::size_t matchAt(std::string_view text, std::size_t at) const;

        std::vector<Needle> m_needles;
        std::size_t m_longest = 0;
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
