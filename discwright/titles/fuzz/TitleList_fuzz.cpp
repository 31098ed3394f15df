// Any text, read as a title list file. Whatever loads must be sound (paths bounded, every
// value in range) and must write and read back to the same rows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "discwright/titles/TitleListFile.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckSound(const TitleEntry& e) {
  const MediaProfile& p = e.profile;
  Check(!e.name.empty() && e.name.size() < media::kPathCapacity);
  Check(e.outputPath.size() < media::kPathCapacity);
  Check(p.video.valid() && p.audio.valid());
  Check(p.sourceFrameRate > 0 && p.sourceFrameRate <= media::kMaxFrameRate);
  Check(p.streamMode >= media::kFirstStreamMode && p.streamMode <= media::kLastStreamMode);
  Check(e.profileReady == 0 && e.marked == 0 && e.position == -1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<TitleEntry> rows;
  if (!titles::ReadTitleListText(reinterpret_cast<const char*>(data), size, &rows)) return 0;
  std::vector<titles::TitleListRow> out;
  for (const TitleEntry& e : rows) {
    CheckSound(e);
    out.push_back({&e, e.checkState, 0});
  }
  std::string text;
  // A path may hold a line break the writer refuses; then there is nothing to compare.
  if (!titles::TitleListText(out, &text)) return 0;
  std::vector<TitleEntry> again;
  if (rows.empty()) return 0;  // an empty list writes "Count: 0", which holds no list
  Check(titles::ReadTitleListText(text.data(), text.size(), &again));
  Check(again.size() == rows.size());
  std::string second;
  std::vector<titles::TitleListRow> outAgain;
  for (const TitleEntry& e : again) outAgain.push_back({&e, e.checkState, 0});
  Check(titles::TitleListText(outAgain, &second) && second == text);
  return 0;
}
