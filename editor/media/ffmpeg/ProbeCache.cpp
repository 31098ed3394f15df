#include <atomic>
#include <string>
#include <unordered_map>

#include "discwright/host/MediaReader.h"
#include "editor/media/ffmpeg/ClipProbe.h"

namespace media {

namespace {

struct CachedClip {
  FileStamp stamp;
  bool found = false;
  ClipInfo info;
};

// The thread's cache, keyed by the path as the caller spelled it.
struct ProbeCache {
  std::unordered_map<std::string, CachedClip> clips;
};

thread_local ProbeCache* tCache = nullptr;
std::atomic<int64_t> gExamined{0};

}  // namespace

bool BeginProbeCache() {
  if (tCache) return false;
  try {
    tCache = new ProbeCache();
  } catch (...) {
    return false;  // without a cache every file is examined: slower, never wrong
  }
  return true;
}

void EndProbeCache() {
  delete tCache;
  tCache = nullptr;
}

int64_t ExaminedClipCount() { return gExamined.load(std::memory_order_relaxed); }

void CountExaminedClip() { gExamined.fetch_add(1, std::memory_order_relaxed); }

bool ProbeClip(const char* path, ClipInfo* info) {
  ProbeCache* cache = tCache;
  FileStamp stamp;
  // A file that cannot be looked at is not cached: it is examined (and fails) every time.
  if (!cache || !path || !*path || !StampOfFile(path, &stamp)) return ExamineClip(path, info);
  const std::string key(path);
  auto found = cache->clips.find(key);
  if (found != cache->clips.end() && found->second.stamp == stamp) {
    *info = found->second.info;
    return found->second.found;
  }
  const bool ok = ExamineClip(path, info);
  try {
    CachedClip& entry = cache->clips[key];
    entry.stamp = stamp;
    entry.found = ok;
    entry.info = *info;
  } catch (...) {
    cache->clips.erase(key);  // not remembered: examined again next time
  }
  return ok;
}

}  // namespace media
