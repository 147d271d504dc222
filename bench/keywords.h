#pragma once

// The searches the benchmarks run: a keyword that the collection has, one that it has not, the
// first in traditional characters, then as two words and as pinyin, which are tried only after
// the keyword as typed found nothing.
inline constexpr const char *kHitKeyword = "风湿";
inline constexpr const char *kMissKeyword = "无此方剂";
inline constexpr const char *kTraditionalKeyword = "風濕";
inline constexpr const char *kWordsKeyword = "风湿 骨痛";
inline constexpr const char *kPinyinKeyword = "fengshi";
