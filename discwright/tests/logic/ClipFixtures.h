#pragma once
// The clips of the analysis and edit-list tests and the projects written over them.
// Clips: $DISCWRIGHT_FIXTURES, else the build's discwright-fixtures folder; the native build
// makes them there itself with fixtures/make-clips (Debian's ffmpeg), the Windows build
// under Wine reads what scripts/test made. Projects are written at test time into a
// folder of their own beside the clips (Unix paths become Wine's Z: paths on Windows).

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/support/FixtureFolder.h"

namespace clip_fixtures {

using testsupport::Separator;

inline const std::string& ClipDir() {
  static const std::string dir = testsupport::PrepareFixtureFolder(
      "DISCWRIGHT_FIXTURES", DISCWRIGHT_TEST_FIXTURE_DIR, DISCWRIGHT_FIXTURE_SCRIPT);
  return dir;
}

inline std::string Clip(const std::string& name) { return ClipDir() + Separator() + name; }

// The folder this build writes its projects into.
inline const std::string& ProjectDir() {
  static const std::string dir = [] {
#ifdef _WIN32
    std::string d = ClipDir() + Separator() + "projects-win";
#else
    std::string d = ClipDir() + Separator() + "projects-native";
#endif
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

inline std::string ProjectPath(const std::string& name) { return ProjectDir() + Separator() + name; }

// One timeline entry of a project text.
struct Entry {
  int track;
  int kind;
  std::string file;  // a clip name (made absolute), a project name, or "" for none
  int startMs, endMs;
  std::string extra = "";  // further key lines, each ending in "\r\n"
};

struct Track {
  int number, type, flags, clips;
};

// Writes a project text and returns its path. `file` names starting with "project:" name
// another project of this folder; others name clips.
inline std::string WriteProject(const std::string& name, const std::vector<Track>& tracks,
                                const std::vector<Entry>& entries, int frameRate = 25000,
                                const std::string& format = "RateOption=0\r\n",
                                int declaredEntries = -1) {
  std::string text = "[Project]\r\nEntries=" +
                     std::to_string(declaredEntries >= 0 ? declaredEntries : static_cast<int>(entries.size())) +
                     "\r\n[Format]\r\nFrameRate=" + std::to_string(frameRate) + "\r\n" + format;
  for (const Track& t : tracks)
    text += "[Track " + std::to_string(t.number) + "]\r\nType=" + std::to_string(t.type) +
            "\r\nFlags=" + std::to_string(t.flags) + "\r\nClips=" + std::to_string(t.clips) + "\r\n";
  for (size_t n = 0; n < entries.size(); ++n) {
    const Entry& e = entries[n];
    std::string file = e.file;
    if (file.rfind("project:", 0) == 0) {
      file = ProjectPath(file.substr(8));
    } else if (!file.empty()) {
      file = Clip(file);
    }
    text += "[Entry " + std::to_string(n) + "]\r\nTrack=" + std::to_string(e.track) + "\r\nKind=" +
            std::to_string(e.kind) + "\r\nFile=" + file + "\r\nStart=" + std::to_string(e.startMs) +
            "\r\nEnd=" + std::to_string(e.endMs) + "\r\n" + e.extra;
  }
  const std::string path = ProjectPath(name);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  return path;
}

}  // namespace clip_fixtures
