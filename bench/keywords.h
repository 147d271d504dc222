#pragma once

// The searches the benchmarks run: a keyword that the collection has, one that it has not, and
// the first in traditional characters. Each has two forms, in simplified and traditional script.
inline constexpr const char *kHitKeyword = "风湿";
inline constexpr const char *kMissKeyword = "无此方剂";
inline constexpr const char *kTraditionalKeyword = "風濕";
