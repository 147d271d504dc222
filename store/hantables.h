#pragma once

#include <cstddef>
#include <cstdint>

// The tables that tools/hantables makes at build time from Unihan (Debian's unicode-data).
namespace HanTables {

// A character and the one it folds to in the other script; sorted by from.
struct Fold
{
    char32_t from;
    char32_t to;
};
extern const Fold kFolds[];
extern const std::size_t kFoldCount;

// Every toneless syllable, ü written v, each ended by "|" and found at its start.
extern const char kSyllableText[];
extern const std::uint16_t kSyllableStarts[]; // kSyllableCount + 1 of them
extern const std::size_t kSyllableCount;

// A character's readings are kReadings[first] up to the next character's first; sorted by
// character, ended by one past the last code point.
struct CharacterReadings
{
    std::uint32_t character;
    std::uint32_t first;
};
extern const CharacterReadings kCharacters[]; // kCharacterCount + 1 of them
extern const std::size_t kCharacterCount;
// A syllable's index times 8 plus its tone: 1 to 4, 5 for the neutral one.
extern const std::uint16_t kReadings[];

} // namespace HanTables
