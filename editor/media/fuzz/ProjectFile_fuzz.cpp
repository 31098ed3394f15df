// The project parser on any bytes, alone and after a valid header (so the fuzzer reaches
// the entry and track sections from its first inputs). Whatever parses must write and
// parse back to the same entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/media/core/ProjectFile.h"

namespace {

void Check(const std::string& text) {
  media::ProjectFile p;
  if (media::ParseProject(text.data(), text.size(), &p) != media::ProjectStatus::kOk) return;
  // Every entry that loads holds values in range.
  for (int32_t n = 0; n < p.entryCount; ++n) {
    const media::ProjectEntry* e = p.entry(n);
    if (!e) continue;
    if (e->track < 0 || e->track > 3 || e->kind < 1 || e->kind > 5 || e->endMs < e->startMs ||
        e->endMs > media::kMaxProjectTimeMs || e->volume < 0 || e->volume > 1000 ||
        std::strlen(e->file) >= media::kProjectPathCapacity) {
      std::abort();
    }
  }
  std::string written;
  if (!media::WriteProject(p, &written)) return;  // e.g. a name with a stray CR
  media::ProjectFile q;
  if (media::ParseProject(written.data(), written.size(), &q) != media::ProjectStatus::kOk) std::abort();
  if (q.entryCount != p.entryCount || q.frameRate != p.frameRate || q.lengthMs != p.lengthMs) std::abort();
  for (int32_t n = 0; n < p.entryCount; ++n) {
    const media::ProjectEntry* a = p.entry(n);
    const media::ProjectEntry* b = q.entry(n);
    if (!a != !b) std::abort();
    if (a && std::memcmp(a, b, sizeof *a) != 0) std::abort();
  }
}

const char kHeader[] =
    "[Project]\nEntries=3\nLength=9000\n[Format]\nFrameRate=25000\nRange=0 9000\n"
    "[Track 0]\nType=1\nFlags=0\nClips=2\n[Entry 0]\nTrack=0\nKind=1\nFile=a.mpg\nEnd=4000\n"
    "[Entry 1]\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  Check(input);
  Check(kHeader + input);
  return 0;
}
