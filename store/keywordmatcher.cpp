#include "keywordmatcher.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// Bit i set where byte i of a block of starts is set.
template<typename Vector>
unsigned maskOf(Vector starts)
{
#ifdef __SSE2__
    static_assert(sizeof(Vector) == sizeof(__m128i));
    return unsigned(_mm_movemask_epi8(__m128i(starts)));
#else
    unsigned mask = 0;
    for (std::size_t i = 0; i < sizeof(Vector); ++i)
        mask |= (starts[i] ? 1U : 0U) << i;
    return mask;
#endif
}

// Bit i set where one of filters lets a needle start at at + i. kFolds: some filter's bytes are
// ASCII letters, whose case is folded.
template<bool kFolds, typename Filters>
unsigned startsAt(const Filters &filters, const char *at)
{
    using Vector = decltype(filters[0].secondByte);
    Vector starts {};
    for (const auto &filter : filters) {
        Vector second;
        Vector last;
        std::memcpy(&second, at + filter.second, sizeof second);
        std::memcpy(&last, at + filter.last, sizeof last);
        if constexpr (kFolds) {
            second |= filter.secondCase;
            last |= filter.lastCase;
        }
        starts |= (second == filter.secondByte) & (last == filter.lastByte);
    }
    return maskOf(starts);
}

// The first end that matchAt finds at a start from `from` to lastBlock + 15 that filters let
// through, in order; the last block is moved back to lastBlock, so some starts are checked twice.
template<bool kFolds, typename Filters, typename MatchAt>
std::size_t scanBlocks(const Filters &filters, const char *bytes, std::size_t from,
    std::size_t lastBlock, const MatchAt &matchAt)
{
    constexpr std::size_t kBlock = sizeof(filters[0].secondByte);
    const auto firstEnd = [&matchAt](std::size_t block, std::uint32_t starts) {
        for (; starts != 0; starts &= starts - 1) {
            if (const std::size_t end = matchAt(block + std::size_t(std::countr_zero(starts)));
                end != npos)
                return end;
        }
        return npos;
    };
    std::size_t block = from;
    // Two blocks a turn: the loop's own work is shared by twice the starts.
    for (; block + kBlock <= lastBlock; block += 2 * kBlock) {
        const std::uint32_t starts = startsAt<kFolds>(filters, bytes + block)
            | std::uint32_t(startsAt<kFolds>(filters, bytes + block + kBlock)) << kBlock;
        if (starts != 0) {
            if (const std::size_t end = firstEnd(block, starts); end != npos)
                return end;
        }
    }
    if (block > lastBlock + kBlock - 1)
        return npos;
    if (block < lastBlock) {
        if (const std::size_t end = firstEnd(block, startsAt<kFolds>(filters, bytes + block));
            end != npos)
            return end;
    }
    return firstEnd(lastBlock, startsAt<kFolds>(filters, bytes + lastBlock));
}

} // namespace

void KeywordMatcher::Needles::add(std::string_view needle)
{
    Needle added {lowered(needle), {}};
    for (const char c : needle)
        added.caseBits.push_back(char(caseBit(c)));
    if (needle.empty()) {
        m_hasEmpty = true;
    } else {
        BlockFilter filter;
        filter.second = std::min<std::size_t>(1, needle.size() - 1);
        filter.last = needle.size() - 1;
        filter.secondByte += static_cast<unsigned char>(added.bytes[filter.second]);
        filter.secondCase += static_cast<unsigned char>(added.caseBits[filter.second]);
        filter.lastByte += static_cast<unsigned char>(added.bytes[filter.last]);
        filter.lastCase += static_cast<unsigned char>(added.caseBits[filter.last]);
        m_folds = m_folds || filter.secondCase[0] != 0 || filter.lastCase[0] != 0;
        m_filters.push_back(filter);
        m_shortest = std::min(m_shortest, needle.size());
    }
    m_longest = std::max(m_longest, needle.size());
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

std::size_t KeywordMatcher::Needles::matchInBlocks(
    std::string_view text, const char *bytes, std::size_t from, std::size_t lastBlock) const
{
    const auto matchHere = [this, text](std::size_t at) {
        return matchAt(text, at);
    };
    const auto scan = [&](const auto &filters) {
        return m_folds ? scanBlocks<true>(filters, bytes, from, lastBlock, matchHere)
                       : scanBlocks<false>(filters, bytes, from, lastBlock, matchHere);
    };
    // A keyword has one to three forms: the loop over their filters is then unrolled.
    switch (m_filters.size()) {
    case 1: return scan(std::span<const BlockFilter, 1>(m_filters.data(), 1));
    case 2: return scan(std::span<const BlockFilter, 2>(m_filters.data(), 2));
    case 3: return scan(std::span<const BlockFilter, 3>(m_filters.data(), 3));
    default: return scan(m_filters);
    }
}

std::size_t KeywordMatcher::Needles::findEnd(std::string_view text, std::size_t from) const
{
    if (m_hasEmpty)
        return from;
    // The bytes that the starts of one block read.
    const std::size_t reach = m_longest - 1 + sizeof(Block);
    if (text.size() - from < reach)
        return findEndInShort(text, from);
    const std::size_t lastBlock = text.size() - reach;
    if (const std::size_t end = matchInBlocks(text, text.data(), from, lastBlock); end != npos)
        return end;
    // Needles shorter than the longest may start after the last block's starts.
    return matchOneByOne(text, lastBlock + sizeof(Block));
}

std::size_t KeywordMatcher::Needles::matchOneByOne(std::string_view text, std::size_t from) const
{
    for (std::size_t at = from; at + m_shortest <= text.size(); ++at) {
        if (const std::size_t end = matchAt(text, at); end != npos)
            return end;
    }
    return npos;
}

std::size_t KeywordMatcher::Needles::findEndInShort(std::string_view text, std::size_t from) const
{
    // Most titles are shorter than a block's reach: they are matched in a copy padded with
    // NULs, which no needle holds, so that the blocks never read past the text.
    constexpr std::size_t kPadded = 64;
    if (m_longest - 1 + sizeof(Block) > kPadded)
        return matchOneByOne(text, from);
    const std::string_view rest = text.substr(from);
    if (rest.empty())
        return npos;
    char padded[2 * kPadded] = {};
    std::memcpy(padded, rest.data(), rest.size());
    const std::size_t lastBlock = rest.size() > sizeof(Block) ? rest.size() - sizeof(Block) : 0;
    const std::size_t end = matchInBlocks({padded, rest.size()}, padded, 0, lastBlock);
    return end == npos ? npos : from + end;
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
