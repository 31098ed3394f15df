// The stand-in editor's log: one line per event, appended to a file as it happens (so a
// crash keeps what came before) and kept in memory for tests in the same process.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace reelsmith {

class HostLog {
public:
  HostLog() = default;
  ~HostLog();
  HostLog(const HostLog&) = delete;
  HostLog& operator=(const HostLog&) = delete;

  // Appends to this file from now on (false: it cannot be opened; lines still kept).
  bool OpenFile(const std::string& path);
  void Line(const std::string& line);
  void Linef(const char* format, ...);
  // From now on each line starts with "@SECONDS " (six decimals), the time since this call
  // by the performance counter: benchmarks time what happens between two lines.
  void StartStamps();

  const std::vector<std::string>& Lines() const { return lines_; }

private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
  std::vector<std::string> lines_;
  LARGE_INTEGER stampOrigin_ = {};
  LARGE_INTEGER stampFrequency_ = {};
};

}  // namespace reelsmith
