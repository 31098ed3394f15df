#pragma once
// A title's source as the analysis and the edit lists read it: an editor project (.rsp),
// whose header keys and track sections DiscWright reads as text and whose timeline entries
// come through the media library's project reader; or a single clip (any file the media
// reader opens), which reads as a one-entry project on track 0.

#include <cstdint>
#include <string>
#include <vector>

#include "discwright/host/MediaReader.h"
#include "discwright/profile/ProjectText.h"

struct ProjectSource {
  std::string path;
  bool isProject = false;
  int32_t entryCount = 0;       // the header's count (−1 when missing)
  int32_t storedRate = -1;      // frame rate × 1000 as stored (−1 when missing)
  int32_t rateOption = 0;
  bool hasRangeText = false;
  std::string rangeText;
  int32_t trackFlags[4] = {};  // as readTrackFlags gives them
  bool trackPresent[4] = {};   // the header and its three lines are in order
  project_text::TrackHeader tracks[4];
  // Entry n and whether it loaded; clip names are resolved against the project's folder.
  std::vector<media::ProjectEntry> entries;
  std::vector<uint8_t> loaded;
};

// Reads a project or a clip; false when the file does not exist or is neither.
bool openProjectSource(const char* path, ProjectSource* out);

// Project files by name (".rsp", any case).
bool isProjectFile(const char* path);
// Whether a file exists and can be read.
bool fileExists(const char* path);
// A clip named by a project: absolute names stay, relative ones are taken from the
// project's folder.
std::string resolveClipPath(const std::string& file, const std::string& projectPath);
// One spelling per file for the chain of nested projects being walked: the media library's
// LexicalPath (separators unified, "." and ".." resolved, Windows-style names folded to
// lower case), so that its project reader and our walks key a project alike.
std::string chainPath(const std::string& path);

// Whether the entry carries sound: a video clip by its mark, a sound clip always.
bool entryHasAudio(const media::ProjectEntry& e);

// The format an entry's sound would be read with: the clip opened as audio (the entry's
// stream selected when set), or the first audio stream a nested project offers. False
// when the file offers none. `length` (optional) receives the file's length in seconds.
// With mpegOnly, only an MPEG file (media kind 1 or 7) or a project counts.
bool entryAudioFormat(const char* file, int32_t audioStream, AudioFormat* out, double* length,
                      bool mpegOnly = false);
