/*
 * Holds the calling thread's current stage table and prints a finished table to stderr. Timers add
 * to whichever table is installed, so a print shows what was summed up to then.
 */
#include "editor/media/ffmpeg/StageTimes.h"

#include <cstdio>
#include <cstdlib>

namespace media {

namespace {
// One pointer per thread, so jobs on different threads never add to each other's table.
thread_local StageTable* tCurrent = nullptr;

const char* const kNames[] = {"video render", "  video decode", "  scale", "audio render", "  audio decode",
                              "  resample", "video encode", "audio encode", "mux"};
static_assert(sizeof kNames / sizeof kNames[0] == static_cast<int>(Stage::kCount), "a name per stage");
}  // namespace

bool StageTimesOn() {
  static const bool on = [] {
    const char* v = std::getenv("RS_MEDIA_STAGES");
    return v && *v && *v != '0';
  }();
  return on;
}

StageTable* CurrentStageTable() { return tCurrent; }
void SetCurrentStageTable(StageTable* table) { tCurrent = table; }

void PrintStageTable(const StageTable& t, const char* title) {
  // Avoids dividing by zero when no step was timed.
  const double total = t.totalNs > 0 ? static_cast<double>(t.totalNs) : 1.0;
  std::fprintf(stderr, "stages of %s: %.0f ms in steps\n", title, t.totalNs / 1e6);
  int64_t top = 0;  // the stages that do not nest in another
  for (int i = 0; i < static_cast<int>(Stage::kCount); ++i) {
    std::fprintf(stderr, "  %-16s %9.0f ms %5.1f%% %9lld calls\n", kNames[i], t.ns[i] / 1e6, 100.0 * t.ns[i] / total,
                 static_cast<long long>(t.calls[i]));
    // A leading space marks a nested stage, whose time its parent already includes. With render
    // 600, its decode 400, encode 300 and a total of 1000, the rest is 100.
    if (kNames[i][0] != ' ') top += t.ns[i];
  }
  std::fprintf(stderr, "  %-16s %9.0f ms %5.1f%%\n", "rest", (t.totalNs - top) / 1e6, 100.0 * (t.totalNs - top) / total);
}

}  // namespace media
