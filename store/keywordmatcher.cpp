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

// GCC's and Clang's vectors.
using NarrowBlock = unsigned char __attribute__((vector_size(16)));
using WideBlock = unsigned char __attribute__((vector_size(32)));
// The scan below is inlined wherever it is used: so findEndInWideBlocks alone, compiled for AVX2,
// holds the wide blocks' code.

bool hasWideBlocks()
{
#ifdef __x86_64__
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    return false;
#endif
}

// Blocks are never passed by value: a wide one would then need AVX2 outside the function
// compiled for it.
template<typename Block>
[[gnu::always_inline]] inline void load(Block &block, const void *bytes)
{
    std::memcpy(&block, bytes, sizeof block);
}

// Bit i set where byte i of a block of starts is set. A wide block is taken as its two narrow
// halves, which SSE2 alone masks.
template<typename Block>
[[gnu::always_inline]] inline std::uint64_t maskOf(const Block &starts)
{
    std::uint64_t mask = 0;
    for (std::size_t half = 0; half < sizeof(Block) / sizeof(NarrowBlock); ++half) {
        NarrowBlock part;
        load(part, reinterpret_cast<const unsigned char *>(&starts) + half * sizeof part);
#ifdef __SSE2__
        const auto bits = unsigned(_mm_movemask_epi8(__m128i(part)));
#else
        unsigned bits = 0;
        for (std::size_t i = 0; i < sizeof part; ++i)
            bits |= (part[i] ? 1U : 0U) << i;
#endif
        mask |= std::uint64_t(bits) << (half * sizeof(NarrowBlock));
    }
    return mask;
}

// Bit i set where one of filters lets a needle start at at + i. kFolds: some filter's bytes are
// ASCII letters, whose case is folded.
template<typename Block, bool kFolds, typename Filters>
[[gnu::always_inline]] inline std::uint64_t startsAt(const Filters &filters, const char *at)
{
    Block starts {};
    for (const auto &filter : filters) {
        Block second;
        Block last;
        load(second, at + filter.second);
        load(last, at + filter.last);
        Block wanted;
        if constexpr (kFolds) {
            load(wanted, filter.secondCase.data());
            second |= wanted;
            load(wanted, filter.lastCase.data());
            last |= wanted;
        }
        load(wanted, filter.secondByte.data());
        Block found = second == wanted;
        load(wanted, filter.lastByte.data());
        starts |= found & (last == wanted);
    }
    return maskOf(starts);
}

// The first end that matchAt finds at a start from `from` to the last block's that filters let
// through, in order; the last block is moved back to lastBlock, so some starts are checked twice.
template<typename Block, bool kFolds, typename Filters, typename MatchAt>
[[gnu::always_inline]] inline std::size_t scanBlocks(const Filters &filters, const char *bytes,
    std::size_t from, std::size_t lastBlock, const MatchAt &matchAt)
{
    constexpr std::size_t kBlock = sizeof(Block);
    const auto firstEnd = [&matchAt](std::size_t block, std::uint64_t starts) {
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
        const std::uint64_t starts = startsAt<Block, kFolds>(filters, bytes + block)
            | startsAt<Block, kFolds>(filters, bytes + block + kBlock) << kBlock;
        if (starts != 0) {
            if (const std::size_t end = firstEnd(block, starts); end != npos)
                return end;
        }
    }
    if (block > lastBlock + kBlock - 1)
        return npos;
    if (block < lastBlock) {
        if (const std::size_t end
            = firstEnd(block, startsAt<Block, kFolds>(filters, bytes + block));
            end != npos)
            return end;
    }
    return firstEnd(lastBlock, startsAt<Block, kFolds>(filters, bytes + lastBlock));
}

template<typename Block, typename Filters, typename MatchAt>
[[gnu::always_inline]] inline std::size_t scanBlocks(const Filters &filters, bool folds,
    const char *bytes, std::size_t from, std::size_t lastBlock, const MatchAt &matchAt)
{
    return folds ? scanBlocks<Block, true>(filters, bytes, from, lastBlock, matchAt)
                 : scanBlocks<Block, false>(filters, bytes, from, lastBlock, matchAt);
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
        filter.secondByte.fill(static_cast<unsigned char>(added.bytes[filter.second]));
        filter.secondCase.fill(static_cast<unsigned char>(added.caseBits[filter.second]));
        filter.lastByte.fill(static_cast<unsigned char>(added.bytes[filter.last]));
        filter.lastCase.fill(static_cast<unsigned char>(added.caseBits[filter.last]));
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

template<typename Block>
[[gnu::always_inline]] inline std::size_t KeywordMatcher::Needles::matchInBlocks(
    std::string_view text, const char *bytes, std::size_t from, std::size_t lastBlock) const
{
    static_assert(sizeof(Block) <= sizeof(BlockFilter::Bytes));
    const auto matchHere = [this, text](std::size_t at) {
        return matchAt(text, at);
    };
    // A keyword has one to three forms: the loop over their filters is then unrolled.
    switch (m_filters.size()) {
    case 1:
        return scanBlocks<Block>(std::span<const BlockFilter, 1>(m_filters.data(), 1), m_folds,
            bytes, from, lastBlock, matchHere);
    case 2:
        return scanBlocks<Block>(std::span<const BlockFilter, 2>(m_filters.data(), 2), m_folds,
            bytes, from, lastBlock, matchHere);
    case 3:
        return scanBlocks<Block>(std::span<const BlockFilter, 3>(m_filters.data(), 3), m_folds,
            bytes, from, lastBlock, matchHere);
    default: return scanBlocks<Block>(m_filters, m_folds, bytes, from, lastBlock, matchHere);
    }
}

template<typename Block>
[[gnu::always_inline]] inline std::size_t KeywordMatcher::Needles::findEndInBlocks(
    std::string_view text, std::size_t from) const
{
    const std::size_t lastBlock = text.size() - (m_longest - 1 + sizeof(Block));
    if (const std::size_t end = matchInBlocks<Block>(text, text.data(), from, lastBlock);
        end != npos)
        return end;
    // Needles shorter than the longest may start after the last block's starts.
    return matchOneByOne(text, lastBlock + sizeof(Block));
}

#ifdef __x86_64__
[[gnu::target("avx2")]]
#endif
std::size_t
KeywordMatcher::Needles::findEndInWideBlocks(std::string_view text, std::size_t from) const
{
    return findEndInBlocks<WideBlock>(text, from);
}

std::size_t KeywordMatcher::Needles::findEnd(std::string_view text, std::size_t from) const
{
    if (m_hasEmpty)
        return from;
    // Whether the starts of one block find the bytes they read.
    const auto reaches = [&](std::size_t block) {
        return text.size() - from >= m_longest - 1 + block;
    };
    if (reaches(sizeof(WideBlock)) && hasWideBlocks())
        return findEndInWideBlocks(text, from);
    if (reaches(sizeof(NarrowBlock)))
        return findEndInBlocks<NarrowBlock>(text, from);
    return findEndInShort(text, from);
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
    if (m_longest - 1 + sizeof(NarrowBlock) > kPadded)
        return matchOneByOne(text, from);
    const std::string_view rest = text.substr(from);
    if (rest.empty())
        return npos;
    char padded[2 * kPadded] = {};
    std::memcpy(padded, rest.data(), rest.size());
    const std::size_t lastBlock
        = rest.size() > sizeof(NarrowBlock) ? rest.size() - sizeof(NarrowBlock) : 0;
    const std::size_t end = matchInBlocks<NarrowBlock>({padded, rest.size()}, padded, 0, lastBlock);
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
