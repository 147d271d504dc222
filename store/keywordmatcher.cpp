#include "keywordmatcher.h"

#include "scriptfold.h"
#include "utf8character.h"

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

std::string encoded(char32_t c)
{
    if (c < 0x800)
        return {char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))};
    if (c < 0x10000)
        return {char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))};
    return {char(0xF0 | c >> 18), char(0x80 | (c >> 12 & 0x3F)), char(0x80 | (c >> 6 & 0x3F)),
        char(0x80 | (c & 0x3F))};
}

std::string caseBitsOf(std::string_view bytes)
{
    std::string out;
    for (const char c : bytes)
        out.push_back(char(caseBit(c)));
    return out;
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = char(c | caseBit(c));
    return out;
}

// Each form of a unit's character, as the bytes a text holds.
std::vector<std::string> formsOf(const auto &unit)
{
    if (unit.folded == 0)
        return {unit.bytes};
    std::vector<std::string> out;
    for (const char32_t c : scriptVariants(unit.folded))
        out.push_back(encoded(c));
    return out;
}

// GCC's and Clang's vectors: 16 bytes, SSE2's width. Blocks of 32 (AVX2) bought 2-3 % of a
// search and are not taken.
using NarrowBlock = unsigned char __attribute__((vector_size(16)));

template<typename Block>
[[gnu::always_inline]] inline void load(Block &block, const void *bytes)
{
    std::memcpy(&block, bytes, sizeof block);
}

// Bit i set where byte i of a block of starts is set.
[[gnu::always_inline]] inline std::uint64_t maskOf(const NarrowBlock &starts)
{
#ifdef __SSE2__
    return unsigned(_mm_movemask_epi8(__m128i(starts)));
#else
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < sizeof starts; ++i)
        bits |= std::uint64_t(starts[i] ? 1 : 0) << i;
    return bits;
#endif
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

// The first start at which matchAt finds a match, from `from` to the last block's that filters
// let through, in order; the last block is moved back to lastBlock, so some starts are checked
// twice.
template<typename Block, bool kFolds, typename Filters, typename MatchAt>
[[gnu::always_inline]] inline std::size_t scanBlocks(const Filters &filters, const char *bytes,
    std::size_t from, std::size_t lastBlock, const MatchAt &matchAt)
{
    constexpr std::size_t kBlock = sizeof(Block);
    const auto firstStart = [&matchAt](std::size_t block, std::uint64_t starts) {
        for (; starts != 0; starts &= starts - 1) {
            if (const std::size_t start = matchAt(block + std::size_t(std::countr_zero(starts)));
                start != npos)
                return start;
        }
        return npos;
    };
    std::size_t block = from;
    // Two blocks a turn: the loop's own work is shared by twice the starts.
    for (; block + kBlock <= lastBlock; block += 2 * kBlock) {
        const std::uint64_t starts = startsAt<Block, kFolds>(filters, bytes + block)
            | startsAt<Block, kFolds>(filters, bytes + block + kBlock) << kBlock;
        if (starts != 0) {
            if (const std::size_t start = firstStart(block, starts); start != npos)
                return start;
        }
    }
    if (block > lastBlock + kBlock - 1)
        return npos;
    if (block < lastBlock) {
        if (const std::size_t start
            = firstStart(block, startsAt<Block, kFolds>(filters, bytes + block));
            start != npos)
            return start;
    }
    return firstStart(lastBlock, startsAt<Block, kFolds>(filters, bytes + lastBlock));
}

template<typename Block, typename Filters, typename MatchAt>
[[gnu::always_inline]] inline std::size_t scanBlocks(const Filters &filters, bool folds,
    const char *bytes, std::size_t from, std::size_t lastBlock, const MatchAt &matchAt)
{
    return folds ? scanBlocks<Block, true>(filters, bytes, from, lastBlock, matchAt)
                 : scanBlocks<Block, false>(filters, bytes, from, lastBlock, matchAt);
}

} // namespace

// A run's first characters in each of their forms: as many as keep the needles few, for each
// needle is a filter more in every block.
KeywordMatcher::Needles::Needles(const Units &units, Scan scan)
    : m_scan(scan)
{
    constexpr std::size_t kMostNeedles = 4;
    std::vector<std::pair<std::string, std::string>> prefixes {{}};
    std::size_t taken = 0;
    for (; taken < units.size(); ++taken) {
        const std::vector<std::string> forms = formsOf(units[taken]);
        if (taken > 0 && prefixes.size() * forms.size() > kMostNeedles)
            break;
        std::vector<std::pair<std::string, std::string>> longer;
        for (const auto &[bytes, caseBits] : prefixes) {
            for (const std::string &form : forms) {
                longer.emplace_back(bytes + form,
                    caseBits
                        + (units[taken].folded ? std::string(form.size(), '\0')
                                               : units[taken].caseBits));
            }
        }
        prefixes = std::move(longer);
    }
    m_tail.assign(units.begin() + std::ptrdiff_t(taken), units.end());
    for (const auto &[bytes, caseBits] : prefixes)
        add(bytes, caseBits);
}

void KeywordMatcher::Needles::add(std::string_view needle, std::string_view caseBits)
{
    Needle added {std::string(needle), std::string(caseBits)};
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
        if (i != size)
            continue;
        if (const std::size_t end = matchUnits(m_tail, text, at + size); end != npos)
            return end;
    }
    return npos;
}

template<typename Block>
[[gnu::always_inline]] inline std::size_t KeywordMatcher::Needles::matchInBlocks(
    std::string_view text, const char *bytes, std::size_t from, std::size_t lastBlock) const
{
    static_assert(sizeof(Block) <= sizeof(BlockFilter::Bytes));
    const auto matchHere = [this, text](std::size_t at) {
        return matchAt(text, at) == npos ? npos : at;
    };
    // A keyword's first characters have a few forms, mostly one or two: up to three, the loop
    // over their filters is unrolled.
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
[[gnu::always_inline]] inline std::size_t KeywordMatcher::Needles::findStartInBlocks(
    std::string_view text, std::size_t from) const
{
    const std::size_t lastBlock = text.size() - (m_longest - 1 + sizeof(Block));
    if (const std::size_t start = matchInBlocks<Block>(text, text.data(), from, lastBlock);
        start != npos)
        return start;
    // Needles shorter than the longest may start after the last block's starts.
    return matchOneByOne(text, lastBlock + sizeof(Block));
}

std::size_t KeywordMatcher::Needles::findStart(std::string_view text, std::size_t from) const
{
    if (m_scan == Scan::OneByOne)
        return matchOneByOne(text, from);
    // Whether the starts of one block find the bytes they read.
    const auto reaches = [&](std::size_t block) {
        return text.size() - from >= m_longest - 1 + block;
    };
    if (reaches(sizeof(NarrowBlock)))
        return findStartInBlocks<NarrowBlock>(text, from);
    return findStartInShort(text, from);
}

std::size_t KeywordMatcher::Needles::matchOneByOne(std::string_view text, std::size_t from) const
{
    for (std::size_t at = from; at + m_shortest <= text.size(); ++at) {
        if (matchAt(text, at) != npos)
            return at;
    }
    return npos;
}

std::size_t KeywordMatcher::Needles::findStartInShort(std::string_view text, std::size_t from) const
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
    const std::size_t start
        = matchInBlocks<NarrowBlock>({padded, rest.size()}, padded, 0, lastBlock);
    return start == npos ? npos : from + start;
}

std::pair<std::size_t, std::size_t> KeywordMatcher::Needles::find(
    std::string_view text, std::size_t from) const
{
    const std::size_t start = findStart(text, from);
    return {start, start == npos ? npos : matchAt(text, start)};
}

std::size_t KeywordMatcher::matchUnits(const Units &units, std::string_view text, std::size_t at)
{
    for (const Unit &unit : units) {
        if (at >= text.size())
            return npos;
        switch (unit.kind) {
        case Unit::Kind::AnyCharacter: at = nextCharacter(text, at); break;
        case Unit::Kind::Bytes: {
            const std::size_t size = unit.bytes.size();
            if (at + size > text.size())
                return npos;
            for (std::size_t i = 0; i < size; ++i) {
                if (char(text[at + i] | unit.caseBits[i]) != unit.bytes[i])
                    return npos;
            }
            at += size;
            break;
        }
        case Unit::Kind::Folded: {
            // Most texts hold the folded form itself.
            if (text.substr(at, unit.bytes.size()) == unit.bytes) {
                at += unit.bytes.size();
                break;
            }
            const auto [c, length] = multiByteCharacterAt(text, at);
            if (length == 0 || foldedScript(c) != unit.folded)
                return npos;
            at += length;
            break;
        }
        }
    }
    return at;
}

KeywordMatcher::KeywordMatcher(std::string_view keyword, Scan scan)
{
    Units units;
    const auto endSegment = [&] {
        if (units.empty())
            return;
        const bool anyCharacter = std::any_of(units.cbegin(), units.cend(),
            [](const Unit &unit) { return unit.kind == Unit::Kind::AnyCharacter; });
        Segment segment {units, anyCharacter ? Needles() : Needles(units, scan)};
        m_segments.push_back(std::move(segment));
        units.clear();
    };
    for (std::size_t at = 0; at < keyword.size();) {
        const std::size_t next = nextCharacter(keyword, at);
        const std::string_view character = keyword.substr(at, next - at);
        if (character == "%") {
            endSegment();
        } else if (character == "_") {
            units.push_back({Unit::Kind::AnyCharacter, {}, {}, 0});
        } else {
            Unit unit {Unit::Kind::Bytes, lowered(character), caseBitsOf(character), 0};
            if (const auto [c, length] = multiByteCharacterAt(keyword, at);
                length == character.size()) {
                const char32_t folded = foldedScript(c);
                if (scriptVariants(folded).size() > 1)
                    unit = {Unit::Kind::Folded, encoded(folded), {}, folded};
            }
            units.push_back(std::move(unit));
        }
        at = next;
    }
    endSegment();
    m_matchesEveryText = m_segments.empty();
}

std::pair<std::size_t, std::size_t> KeywordMatcher::find(
    std::string_view text, std::size_t from) const
{
    // "_" matches exactly one character, so each segment matches a fixed number of them: the
    // leftmost place of each leaves the most room for the ones after it.
    std::size_t start = npos;
    std::size_t at = from;
    for (const Segment &segment : m_segments) {
        std::pair<std::size_t, std::size_t> found {npos, npos};
        if (!segment.literal.isEmpty()) {
            found = segment.literal.find(text, at);
        } else {
            for (; at < text.size() && found.second == npos; at = nextCharacter(text, at))
                found = {at, matchUnits(segment.units, text, at)};
        }
        if (found.second == npos)
            return {npos, npos};
        start = std::min(start, found.first);
        at = found.second;
    }
    return {start, at};
}

bool KeywordMatcher::foundIn(std::string_view text) const
{
    if (m_matchesEveryText)
        return true;
    // Matching runs over the whole text; a match that reaches past a NUL is not one for LIKE,
    // and being the leftmost, it ends before any other would.
    const std::size_t end = find(text, 0).second;
    return end != npos && (end == 0 || !std::memchr(text.data(), 0, end));
}

std::vector<std::pair<std::size_t, std::size_t>> KeywordMatcher::matches(
    std::string_view text) const
{
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    std::vector<std::pair<std::size_t, std::size_t>> out;
    if (m_matchesEveryText)
        return out;
    for (std::size_t from = 0; from < text.size();) {
        const auto [start, end] = find(text, from);
        if (end == npos)
            break;
        out.emplace_back(start, end);
        from = end;
    }
    return out;
}
