/*
 * Keeps log lines in memory and appends them to a file while one is open. Linef formats its text
 * and passes it to Line, which adds a time stamp if StartStamps has set a frequency, then stores
 * the line and writes it out.
 */
#include "editor/app/HostLog_win.h"

#include <cstdarg>
#include <cstdio>

namespace reelsmith {

HostLog::~HostLog() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

bool HostLog::OpenFile(const std::string& path) {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  file_ = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
  return file_ != INVALID_HANDLE_VALUE;
}

void HostLog::StartStamps() {
  QueryPerformanceFrequency(&stampFrequency_);
  QueryPerformanceCounter(&stampOrigin_);
}

void HostLog::Line(const std::string& given) {
  std::string line = given;
  if (stampFrequency_.QuadPart > 0) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    char stamp[40];
    // At a frequency of 10,000,000, a count 25,000,000 past the origin gives "@2.500000 ".
    std::snprintf(stamp, sizeof stamp, "@%.6f ",
                  static_cast<double>(now.QuadPart - stampOrigin_.QuadPart) /
                      static_cast<double>(stampFrequency_.QuadPart));
    line = stamp + line;
  }
  lines_.push_back(line);
  if (file_ == INVALID_HANDLE_VALUE) return;
  const std::string text = line + "\r\n";
  DWORD written = 0;
  WriteFile(file_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void HostLog::Linef(const char* format, ...) {
  char buffer[2048];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 2047 characters, since the buffer's last byte holds the terminator.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  Line(buffer);
}

}  // namespace reelsmith
