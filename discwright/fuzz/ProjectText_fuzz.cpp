// Any text, read as a project's header and track sections the way the analysis and the
// track loader do: every key, every track header, the range; the values stay in range.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "discwright/profile/ProjectText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/project_text_fuzz_" + std::to_string(getpid()) + ".rsp";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return 0;
  using namespace project_text;
  findKeyValue(in, kHeaderSection, kEntryCountKey);
  findKeyValue(in, kFormatSection, kFrameRateKey);
  findKeyValue(in, kFormatSection, kRateOptionKey);
  std::string range;
  if (findKeyText(in, kFormatSection, kRangeKey, &range)) {
    int64_t a, b;
    parseRange(range, &a, &b);
  }
  for (int n = 0; n < 4; ++n) {
    TrackHeader header;
    if (readTrackHeader(in, n, &header) &&
        (header.type < 1 || header.type > 5 || header.flags < 0 || header.clips < 1))
      std::abort();
  }
  std::fclose(in);
  int32_t flags[4];
  readTrackFlags(path.c_str(), flags);
  for (int32_t f : flags)
    if (f < 0) std::abort();
  return 0;
}
