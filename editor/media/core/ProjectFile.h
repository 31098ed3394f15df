#pragma once
// The editor's project file (.rsp): an INI-compatible 8-bit text listing the clips of up to
// four tracks on a timeline (docs/project-file.md). Integers only: times in milliseconds,
// the frame rate in thousandths of a frame per second, so no locale ever changes a value.
//
// The parser trusts nothing: every value is range-checked, an entry with a value out of
// range does not load, and a header value out of range refuses the whole project. Nested
// projects are walked through `ProjectChain`, which refuses cycles and deep nesting.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/media/core/LexicalPath.h"  // LexicalPath
#include "editor/media/core/MediaApi.h"

namespace media {

constexpr int kProjectTrackCount = 4;
constexpr int32_t kMaxProjectEntries = 4096;
constexpr int64_t kMaxProjectTimeMs = 1000000000;  // 10^6 s
constexpr int32_t kDefaultProjectFrameRate = 29970;  // thousandths: 30000/1001 once snapped
constexpr int32_t kMaxProjectFrameRate = 120000;
constexpr size_t kMaxProjectFileSize = 16u << 20;
constexpr size_t kProjectPathCapacity = 260;  // 259 characters and the terminator
constexpr int kMaxProjectDepth = 8;

// Track types and flags.
constexpr int32_t kTrackMainVideo = 1;
constexpr int32_t kTrackOverlay = 2;
constexpr int32_t kTrackFlagOff = 4;
constexpr int32_t kTrackFlagMuted = 16;

// Entry kinds and flags.
constexpr int32_t kEntryVideo = 1;
constexpr int32_t kEntryPicture = 2;
constexpr int32_t kEntrySound = 3;
constexpr int32_t kEntrySoundAlt = 4;
constexpr int32_t kEntryPictureAlt = 5;
constexpr int32_t kEntryFlagDisabled = 4;
constexpr int32_t kEntryFlagMuted = 16;

struct ProjectTrack {
  int32_t present = 0;  // the section exists and its values are in range
  int32_t type = 0;     // 1 main video, 2 overlay, 3-5 audio
  int32_t flags = 0;    // 4 off, 16 muted
  int32_t clips = 0;
};

// One timeline entry. A fixed-layout record: the project reader hands it across the media
// library's module boundary, so it holds no pointers and no library objects.
struct ProjectEntry {
  int32_t index = 0;
  int32_t track = 0;            // 0-3
  int32_t kind = 0;             // 1 video, 2/5 picture, 3/4 sound
  int32_t flags = 0;            // 4 disabled, 16 muted
  int32_t videoStream = 0;      // 0 the first; 1-based ordinal or a program-stream id
  int32_t audioStream = 0;
  int32_t transition = 0;       // positive: runs into the next entry with a transition
  int32_t audioTransition = 0;  // 0, 1, 3, 4 or 5
  int32_t separateAudio = 0;
  int32_t channelFlag = 0;      // 0, 1 or 2
  int32_t hasAudio = 0;
  int32_t volume = 100;         // percent
  int32_t reencode = 0;
  int32_t exclude = 0;
  int64_t startMs = 0;          // on the timeline
  int64_t inMs = 0;             // in the source
  int64_t endMs = 0;            // on the timeline
  int64_t transInMs = 0;
  int64_t transOutMs = 0;
  char file[kProjectPathCapacity] = {};  // empty: no file (a generated picture, a gap)

  bool disabled() const { return (flags & kEntryFlagDisabled) != 0; }
  bool muted() const { return (flags & kEntryFlagMuted) != 0; }
  bool needsReencode() const { return volume != 100 || reencode == 1; }
  double start() const { return startMs * 0.001; }
  double inPoint() const { return inMs * 0.001; }
  double end() const { return endMs * 0.001; }
  double length() const { return (endMs - startMs) * 0.001; }
};
static_assert(sizeof(ProjectEntry) == 360, "ProjectEntry crosses module boundaries");

struct ProjectFile {
  int32_t entryCount = 0;
  int64_t lengthMs = 0;
  int32_t frameRate = kDefaultProjectFrameRate;  // thousandths of a frame per second
  int32_t rateOption = 0;
  int32_t hasRange = 0;
  int64_t rangeStartMs = 0;
  int64_t rangeEndMs = 0;
  ProjectTrack tracks[kProjectTrackCount];
  // Indexed by entry number, entryCount long; `entryState` says which of them load.
  std::vector<ProjectEntry> entries;
  std::vector<uint8_t> entryState;

  // The entry's record when its section exists and every value is in range.
  const ProjectEntry* entry(int32_t n) const;
};

enum class ProjectStatus {
  kOk = 0,
  kTooLarge,        // over kMaxProjectFileSize
  kNotAProject,     // no [Project] section, or text that is not a project
  kBadHeader,       // a [Project] value out of range
  kCannotRead,      // the file cannot be read
};

// Parses a project text (any of CR, LF, CR LF line ends; NUL bytes end nothing).
ProjectStatus ParseProject(const char* text, size_t size, ProjectFile* out);
// Reads and parses a project file.
ProjectStatus LoadProjectFile(const char* path, ProjectFile* out);

// Writes the project as text (CR LF line ends). False when a value is out of range or a
// file name is too long or holds a line break: the parser would not read it back.
bool WriteProject(const ProjectFile& project, std::string* text);

// True for a name ending in ".rsp" (any case).
bool IsProjectPath(const char* path);

// The folder part of a path (without the trailing separator), "" for a bare name.
std::string FolderOf(const std::string& path);
// A clip named by a project: absolute names stay, relative ones are taken from the
// project's folder.
std::string ResolveProjectPath(const std::string& file, const std::string& projectPath);

// The chain of projects being walked on this thread, by canonical path. Walks over nested
// projects enter each project before reading it and leave it afterwards.
// The chain lives in the media library, so DiscWright's walks and the library's project
// reader see one chain per thread.
class MEDIA_API ProjectChain {
 public:
  enum Result { kEntered, kCycle, kTooDeep };
  static Result Enter(const char* canonicalPath);
  static void Leave();
  static int Depth();
};

// Enters a project for the guard's lifetime.
class ProjectChainGuard {
 public:
  explicit ProjectChainGuard(const std::string& canonicalPath)
      : result_(ProjectChain::Enter(canonicalPath.c_str())) {}
  ~ProjectChainGuard() {
    if (result_ == ProjectChain::kEntered) ProjectChain::Leave();
  }
  ProjectChainGuard(const ProjectChainGuard&) = delete;
  ProjectChainGuard& operator=(const ProjectChainGuard&) = delete;
  ProjectChain::Result result() const { return result_; }
  bool entered() const { return result_ == ProjectChain::kEntered; }

 private:
  ProjectChain::Result result_;
};

}  // namespace media
