/*
 * Holds the fixed bit rate lists and the two searches over them. A caller fetches a list and its
 * length by layer or layout, then passes both to a search; an unknown key gives null and 0, which
 * both searches accept. The lists are static constants, so callers never free them.
 */
#include "editor/media/core/BitRateTables.h"

#include <cstdlib>

namespace media {
namespace {

constexpr int32_t kLayer1[] = {32000,  64000,  96000,  128000, 160000, 192000, 224000,
                               256000, 288000, 320000, 352000, 384000, 416000, 448000};
constexpr int32_t kLayer2[] = {32000,  48000,  56000,  64000,  80000,  96000,  112000,
                               128000, 160000, 192000, 224000, 256000, 320000, 384000};
constexpr int32_t kAc3Stereo[] = {96000,  112000, 128000, 160000, 192000,
                                  224000, 256000, 320000, 384000};
constexpr int32_t kAc3Surround[] = {384000, 448000};

// N is deduced from the array, so the count follows when a list gains or loses an entry.
template <size_t N>
const int32_t* Give(const int32_t (&table)[N], int32_t* count) {
  if (count) *count = static_cast<int32_t>(N);
  return table;
}

const int32_t* None(int32_t* count) {
  if (count) *count = 0;
  return nullptr;
}

}  // namespace

const int32_t* MpegAudioBitRates(int32_t layer, int32_t* count) {
  switch (layer) {
    case 1: return Give(kLayer1, count);
    case 2: return Give(kLayer2, count);
    default: return None(count);
  }
}

const int32_t* Ac3BitRates(int32_t layout, int32_t* count) {
  switch (layout) {
    case 2: return Give(kAc3Stereo, count);
    case 6: return Give(kAc3Surround, count);
    default: return None(count);
  }
}

bool TableHolds(const int32_t* table, int32_t count, int32_t rate) {
  for (int32_t i = 0; table && i < count; ++i)
    if (table[i] == rate) return true;
  return false;
}

int32_t NearestInTable(const int32_t* table, int32_t count, int32_t rate) {
  if (!table || count <= 0) return rate;
  int32_t best = table[0];
  // Widening to 64 bits first keeps the subtraction from overflowing for extreme rates.
  int64_t bestDistance = std::llabs(int64_t{rate} - best);
  for (int32_t i = 1; i < count; ++i) {
    int64_t d = std::llabs(int64_t{rate} - table[i]);
    // The strict comparison keeps the earlier, lower entry on a tie: 104,000 in the stereo AC-3
    // list lies 8,000 from both 96,000 and 112,000 and gives 96,000.
    if (d < bestDistance) {
      best = table[i];
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace media
