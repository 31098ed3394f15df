#pragma once
// Where the test clips are: $MEDIA_FIXTURES, else the build's media-fixtures folder. The
// native build makes them there itself with tests/make-fixtures (Debian's ffmpeg); the
// Windows build under Wine reads what the native side made (scripts/test sets the
// variable). Unix paths become Wine's Z: paths on Windows.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace media_test {

inline std::string NativeFolder(std::string dir) {
#ifdef _WIN32
  if (!dir.empty() && dir[0] == '/') dir = "Z:" + dir;
  for (char& c : dir) {
    if (c == '/') c = '\\';
  }
#endif
  return dir;
}

inline const std::string& FixtureDir() {
  static const std::string dir = [] {
    const char* env = std::getenv("MEDIA_FIXTURES");
    std::string d = env && *env ? env : MEDIA_TEST_FIXTURE_DIR;
#ifndef _WIN32
    const std::string command = std::string("'") + MEDIA_FIXTURE_SCRIPT + "' '" + d + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not make the clips in %s\n", d.c_str());
#endif
    return NativeFolder(d);
  }();
  return dir;
}

inline char Separator() {
#ifdef _WIN32
  return '\\';
#else
  return '/';
#endif
}

inline std::string Fixture(const std::string& name) { return FixtureDir() + Separator() + name; }

}  // namespace media_test
