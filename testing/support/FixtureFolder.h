// Where a test program finds the clips made for it at test time, natively and under Wine.
// Header-only: the readers' and DiscWright's tests include it without linking this folder.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace testsupport {

// A folder named the Unix way as Windows sees it under Wine: "/x/y" is "Z:\x\y" there.
// Unchanged natively.
inline std::string NativeFolder(std::string dir) {
#ifdef _WIN32
  if (!dir.empty() && dir[0] == '/') dir = "Z:" + dir;
  for (char& c : dir) {
    if (c == '/') c = '\\';
  }
#endif
  return dir;
}

// The separator this build joins file names with.
inline char Separator() {
#ifdef _WIN32
  return '\\';
#else
  return '/';
#endif
}

// The fixture folder: $`variable`, else `fallback`. The native build makes the clips
// there itself by running `script` with the folder; the Windows build under Wine reads
// what the native side made.
inline std::string PrepareFixtureFolder(const char* variable, const char* fallback, const char* script) {
  const char* env = std::getenv(variable);
  std::string d = env && *env ? env : fallback;
#ifndef _WIN32
  const std::string command = std::string("'") + script + "' '" + d + "'";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not make the clips in %s\n", d.c_str());
#else
  (void)script;
#endif
  return NativeFolder(d);
}

}  // namespace testsupport
