#pragma once
// One stretch of a title's timeline as the edit lists and the proportion bar see it.

#include <cstdint>

struct Segment {
  double value = 0;  // a share of the bar or a length in seconds, as the list's owner says
  int32_t kind = 0;  // kReencode, kGap or kPassThrough

  static constexpr int32_t kReencode = 0;     // re-encoded
  static constexpr int32_t kGap = 1;          // nothing from the source (filled)
  static constexpr int32_t kPassThrough = 2;  // copied unchanged
};
