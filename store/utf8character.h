#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

// The character of two to four bytes at `at` in UTF-8 and its length; 0 and 0 where the bytes
// are no such character (ASCII among them). Only these have forms in the other script or
// readings.
inline std::pair<char32_t, std::size_t> multiByteCharacterAt(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead >= 0xF8 || at + length > text.size())
        return {0, 0};
    char32_t c = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return {0, 0};
        c = c << 6 | (next & 0x3F);
    }
    return {c, length};
}
