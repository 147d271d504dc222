#pragma once

// The searches the benchmarks run: a keyword that the collection has, and one that it has not.
inline constexpr const char *kHitKeyword = "风湿";
inline constexpr const char *kMissKeyword = "无此方剂";
