#include "keywordmatcher.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool isLetter(unsigned char c)
{
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

unsigned char caseBit(unsigned char c)
{
    return isLetter(c) ? 0x20 : 0;
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = char(c | caseBit(c));
    return out;
}

// Past the character at `at` as SQLite reads UTF-8: a lead byte and the continuation bytes
// after it.
std::size_t nextCharacter(std::string_view text, std::size_t at)
{
    if (static_cast<unsigned char>(text[at++]) >= 0xC0) {
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return at;
}

// The end of pattern ("_" any one character) matched at `at`, npos when it does not match there.
std::size_t matchHere(std::string_view pattern, std::string_view text, std::size_t at)
{
    for (const char p : pattern) {
        if (at >= text.size())
            return npos;
        if (p == '_') {
            at = nextCharacter(text, at);
        } else if (char(text[at] | caseBit(p)) == p) {
            ++at;
        } else {
            return npos;
        }
    }
    return at;
}

// Sixteen bytes at a time, in the vector unit where there is one (GCC's and Clang's vectors).
using Bytes16 = unsigned char __attribute__((vector_size(16)));

Bytes16 load16(const char *at)
{
    Bytes16 v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

Bytes16 splat(unsigned char c)
{
    return Bytes16 {} + c;
}

} // namespace

void KeywordMatcher::Needles::add(std::string_view needle)
{
    Needle added {lowered(needle), {}};
    for (const char c : needle)
        added.caseBits.push_back(char(caseBit(c)));
    m_needles.push_back(std::move(added));
}

std::size_t KeywordMatcher::Needles::matchAt(std::string_view text, std::size_t at) const
{
    for (const Needle &needle : m_needles) {
        const std::size_t size = needle.bytes.size();
        if (at + size > text.size())
            continue;
        std::size_t i = 0;
        while (i < size && char(text[at + i] | needle.caseBits[i]) == needle.bytes[i])
            ++i;
        if (i == size)
            return at + size;
    }
    return npos;
}

std::size_t KeywordMatcher::Needles::findEnd(std::string_view text, std::size_t from) const
{
    std::size_t longest = 0;
    for (const Needle &needle : m_needles) {
        if (needle.bytes.empty())
            return from;
        longest = std::max(longest, needle.bytes.size());
    }
    // A start is worth checking where a needle's second and last bytes are in place: within
    // UTF-8 these are mostly continuation bytes, of which there are 64, rarer than lead bytes.
    std::size_t at = from;
    while (at + longest - 1 + sizeof(Bytes16) <= text.size()) {
        Bytes16 starts {};
        for (const Needle &needle : m_needles) {
            const std::size_t second = std::min<std::size_t>(1, needle.bytes.size() - 1);
            const std::size_t last = needle.bytes.size() - 1;
            starts |= ((load16(&text[at + second]) | splat(needle.caseBits[second]))
                          == splat(needle.bytes[second]))
                & ((load16(&text[at + last]) | splat(needle.caseBits[last]))
                    == splat(needle.bytes[last]));
        }
        std::uint64_t halves[2];
        std::memcpy(halves, &starts, sizeof halves);
        if (halves[0] | halves[1]) {
            for (std::size_t i = 0; i < sizeof(Bytes16); ++i) {
                if (starts[i]) {
                    if (const std::size_t end = matchAt(text, at + i); end != npos)
                        return end;
                }
            }
        }
        at += sizeof(Bytes16);
    }
    for (; at < text.size(); ++at) {
        if (const std::size_t end = matchAt(text, at); end != npos)
            return end;
    }
    return npos;
}

KeywordMatcher::KeywordMatcher(const std::vector<std::string_view> &keywords)
{
    for (const std::string_view keyword : keywords) {
        if (keyword.find_first_of("%_") == npos) {
            m_literals.add(keyword);
            continue;
        }
        Segments segments;
        for (std::size_t start = 0; start <= keyword.size();) {
            const std::size_t end = std::min(keyword.find('%', start), keyword.size());
            if (end > start) {
                Segment segment {lowered(keyword.substr(start, end - start)), {}};
                if (segment.pattern.find('_') == npos)
                    segment.literal.add(keyword.substr(start, end - start));
                segments.push_back(std::move(segment));
            }
            start = end + 1;
        }
        if (segments.empty())
            m_matchesEveryText = true;
        else
            m_patterns.push_back(std::move(segments));
    }
}

std::size_t KeywordMatcher::matchEnd(const Segments &segments, std::string_view text)
{
    // "_" matches exactly one character, so each segment matches a fixed number of them: the
    // leftmost place of each leaves the most room for the ones after it.
    std::size_t at = 0;
    for (const Segment &segment : segments) {
        std::size_t end = npos;
        if (!segment.literal.isEmpty()) {
            end = segment.literal.findEnd(text, at);
        } else {
            for (; at < text.size() && end == npos; at = nextCharacter(text, at))
                end = matchHere(segment.pattern, text, at);
        }
        if (end == npos)
            return npos;
        at = end;
    }
    return at;
}

bool KeywordMatcher::foundIn(std::string_view text) const
{
    if (m_matchesEveryText)
        return true;
    // Matching runs over the whole text; a match that reaches past a NUL is not one for LIKE,
    // and being the leftmost, it ends before any other would.
    const auto beforeNul = [text](std::size_t end) {
        return end != npos && (end == 0 || !std::memchr(text.data(), 0, end));
    };
    if (!m_literals.isEmpty() && beforeNul(m_literals.findEnd(text, 0)))
        return true;
    return std::any_of(m_patterns.cbegin(), m_patterns.cend(),
        [&](const Segments &segments) { return beforeNul(matchEnd(segments, text)); });
}
