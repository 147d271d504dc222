#pragma once

#include <vector>

// Chinese characters folded to one script, as letter case is folded: each character that
// Unihan gives exactly one simplified form among the 2013 general standard table's characters
// folds to it (風 to 风, 濕 and 溼 to 湿, 痺 to 痹); the table's own characters stay
// themselves, so a text in simplified script reads as it is.
char32_t foldedScript(char32_t c);

// Every character whose fold is folded, itself first.
std::vector<char32_t> scriptVariants(char32_t folded);
