#include "editor/media/core/StreamIds.h"

#include <algorithm>

#include "editor/media/core/MediaConstants.h"

namespace media {

namespace {
constexpr int32_t kMaxStreams = 32;

// The ids of a family: 32 for MPEG audio, 8 for AC-3 and LPCM.
int32_t FamilySpan(int32_t base) { return base == kMpegAudioIdBase ? 32 : kIdsPerFamily; }

bool KnownFamily(int32_t base) {
  return base == kAc3IdBase || base == kLpcmIdBase || base == kMpegAudioIdBase;
}
}  // namespace

bool PlanStreamIds(const int32_t* families, const int32_t* wanted, int32_t count, int32_t* order,
                   int32_t* used) {
  if (count < 0 || count > kMaxStreams || (count > 0 && (!families || !wanted || !order || !used))) {
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    if (!KnownFamily(families[i])) return false;
  }
  // The key of a stream: its id when it lies in its family, else past the family's end.
  int32_t key[kMaxStreams];
  for (int32_t i = 0; i < count; ++i) {
    const int32_t base = families[i];
    const int32_t span = FamilySpan(base);
    key[i] = wanted[i] >= base && wanted[i] < base + span ? wanted[i] : base + span;
    order[i] = i;
  }
  // Equal keys keep the callers' order.
  std::stable_sort(order, order + count, [&](int32_t a, int32_t b) { return key[a] < key[b]; });
  for (int32_t k = 0; k < count; ++k) {
    const int32_t i = order[k];
    int32_t before = 0;
    for (int32_t j = 0; j < k; ++j) before += families[order[j]] == families[i] ? 1 : 0;
    used[i] = families[i] + before;
  }
  return true;
}

}  // namespace media
