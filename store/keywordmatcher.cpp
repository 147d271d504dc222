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

} // namespace

void KeywordMatcher::Needles::add(std::string_view needle)
{
    Needle added {lowered(needle), {}};
    for (const char c : needle)
        added.caseBits.push_back(char(caseBit(c)));
    if (needle.empty()) {
        m_hasEmpty = true;
    } else {
        const std::size_t last = needle.size() - 1;
        added.second = std::min<std::size_t>(1, last);
        added.secondByte += static_cast<unsigned char>(added.bytes[added.second]);
        added.secondCase += static_cast<unsigned char>(added.caseBits[added.second]);
        added.lastByte += static_cast<unsigned char>(added.bytes[last]);
        added.lastCase += static_cast<unsigned char>(added.caseBits[last]);
    }
    m_longest = std::max(m_longest, needle.size());
    m_needles.push_back(std::move(added));
}

KeywordMatcher::Needles::Bytes16 KeywordMatcher::Needles::candidates(const char *at) const
{
    Bytes16 starts {};
    for (const Needle &needle : m_needles) {
        Bytes16 second;
        Bytes16 last;
        std::memcpy(&second, at + needle.second, sizeof second);
        std::memcpy(&last, at + needle.bytes.size() - 1, sizeof last);
        starts |= ((second | needle.secondCase) == needle.secondByte)
            & ((last | needle.lastCase) == needle.lastByte);
    }
    return starts;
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
    if (m_hasEmpty)
        return from;
    if (text.size() < from + m_longest - 1 + sizeof(Bytes16)) {
        for (std::size_t at = from; at < text.size(); ++at) {
            if (const std::size_t end = matchAt(text, at); end != npos)
                return end;
        }
        return npos;
    }
    // The last block is moved back to end with the text: it checks some starts twice.
    const std::size_t lastBlock = text.size() - (m_longest - 1) - sizeof(Bytes16);
    for (std::size_t block = from;; block = std::min(block + sizeof(Bytes16), lastBlock)) {
        const Bytes16 starts = candidates(&text[block]);
        std::uint64_t halves[2];
        std::memcpy(halves, &starts, sizeof halves);
        if (halves[0] | halves[1]) {
            for (std::size_t i = 0; i < sizeof(Bytes16); ++i) {
                if (starts[i]) {
                    if (const std::size_t end = matchAt(text, block + i); end != npos)
                        return end;
                }
            }
        }
        if (block == lastBlock)
            break;
    }
    // Needles shorter than the longest may start after the last block's starts.
    for (std::size_t at = lastBlock + sizeof(Bytes16); at < text.size(); ++at) {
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
