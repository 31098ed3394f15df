// The checks before a title is written.

#include "discwright/profile/OutputChecks.h"

#include <cstring>

#include "discwright/host/LanguageIds.h"

namespace writejob {

namespace {

// This is both the length limit and the buffer size: a valid path has at most 259 characters, so
// it and its terminator fit the local buffers below.
constexpr size_t kPathCapacity = 260;

// The copy is all or nothing: text that doesn't fit with its terminator leaves out empty instead
// of cut short. A cap of 4 takes "abc" but refuses "abcd".
bool copyText(char* out, size_t cap, const char* from, size_t n) {
  if (!out || cap == 0) return false;
  if (n >= cap) {
    out[0] = 0;
    return false;
  }
  std::memcpy(out, from, n);
  out[n] = 0;
  return true;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool IsValidOutputPath(const char* path) {
  if (!path) return false;
  const size_t n = std::strlen(path);
  if (n < 4 || n >= kPathCapacity || path[0] == ':') return false;
  const bool network = path[0] == '\\' && path[1] == '\\';
  const bool drive = ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                     path[1] == ':' && path[2] == '\\';
  if (!network && !drive) return false;
  // The search starts behind the leading pair of a network path, which would otherwise count as a
  // doubled backslash itself.
  if (std::strstr(path + 1 + (network ? 1 : 0), "\\\\")) return false;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    // The unsigned type matters here: as a negative char, a byte above 127 would fall below 32 and
    // be refused as a control character.
    if (c < 32 || std::strchr("<>\"|?*", c)) return false;
    // Index 1 is the drive colon. In a network path that place holds a backslash, so no colon
    // passes there at all.
    if (c == ':' && i != 1) return false;
  }
  return true;
}

bool FolderOfPath(const char* path, char* out, size_t cap) {
  if (out && cap) out[0] = 0;
  if (!path) return false;
  const char* slash = nullptr;
  for (const char* p = path; *p; ++p) {
    if (*p == '\\' || *p == '/') slash = p;
  }
  if (!slash || slash == path) return false;
  // The separator itself is left out: "C:\out\a.mpg" gives "C:\out", and "C:\a.mpg" gives just
  // "C:".
  return copyText(out, cap, path, static_cast<size_t>(slash - path));
}

int validateOutputPath(WriteHost& host, const char* path, const char* currentOutput,
                       char* newPath, size_t cap, bool forSecond) {
  if (newPath && cap) newPath[0] = 0;
  if (!path || !path[0]) {
    host.ask(text::kNoOutputPath, {}, kBoxInfo);
    return 0;
  }
  if (!IsValidOutputPath(path)) {
    host.ask(text::kOutputPathRefused, {path}, kBoxInfo);
    return 0;
  }
  // This comes before the file is looked at, so a second output equal to the current one raises no
  // overwrite question.
  if (forSecond && currentOutput && std::strcmp(path, currentOutput) == 0) return 1;

  const int state = host.fileState(path);
  if (state == 0) {
    // Nothing there yet (or a folder, or a file without the archive attribute): the
    // folder it goes into must exist or be made.
    char folder[kPathCapacity];
    if (!FolderOfPath(path, folder, sizeof folder) || !folder[0]) return 1;
    switch (host.testFolder(folder)) {
      case 1:
        return 1;
      case 2:
        // Both the user's yes and a successful creation are needed; a folder that can't be made
        // refuses the path.
        if (host.ask(text::kMakeFolder, {folder}, kBoxYesNo) != kAnswerYes) return 0;
        return host.createFolder(folder) ? 1 : 0;
      default:
        host.ask(text::kFolderUnusable, {folder}, kBoxInfo);
        return 0;
    }
  }
  if (state == 2) {
    host.ask(text::kReadOnlyOutput, {path}, kBoxInfo);
    return 0;
  }

  char echo[kPathCapacity] = {};
  const int inUse = host.fileInUse(path, echo, sizeof echo);
  // The in-use answer counts only when the host echoes exactly this path. The buffer starts
  // zeroed, so a host that writes nothing to it leads to the plain overwrite question.
  if (std::strcmp(echo, path) != 0 || (inUse != 1 && inUse != 2)) {
    return host.ask(text::kOverwrite, {path}, kBoxYesNo) == kAnswerYes ? 1 : 0;
  }
  if (host.ask(inUse == 1 ? text::kFileInUseTitle : text::kFileInUseEditor, {path}, kBoxYesNo) !=
      kAnswerYes) {
    return 0;
  }
  char picked[kPathCapacity];
  // Picking the same file again reopens the choice; only a different file or a cancelled choice
  // ends the loop.
  for (;;) {
    if (!host.pickOtherFile(path, picked, sizeof picked)) return 0;
    if (std::strcmp(picked, path) != 0) break;
  }
  if (!copyText(newPath, cap, picked, std::strlen(picked))) return 0;
  return 1;
}

bool freeSpaceAllows(WriteHost& host, const char* outputPath, double estimate) {
  if (!outputPath || (outputPath[0] == '\\' && outputPath[1] == '\\')) return true;
  const int64_t free = host.freeSpace(outputPath);
  // A negative figure means the free space is unknown. The negated comparison also lets a NaN
  // estimate through, which would otherwise reach the integer conversion below.
  if (free < 0 || !(estimate > 0)) return true;
  // 64-bit throughout: titles and disks pass 4 GiB.
  if (estimate <= static_cast<double>(free)) return true;
  constexpr double kMiB = 1024.0 * 1024.0;
  // The need is rounded to the nearest MiB and the free space is cut down: 1.6 MiB needed with 1.5
  // MiB free is shown as 2 against 1, not as two equal numbers.
  const int64_t neededMb = static_cast<int64_t>(estimate / kMiB + 0.5);
  const int64_t freeMb = free / (1024 * 1024);
  return host.ask(text::kLowSpace, {neededMb, freeMb}, kBoxYesNo) == kAnswerYes;
}

bool wavExtensionFor(const char* path, char* out, size_t cap) {
  if (out && cap) out[0] = 0;
  if (!path) return false;
  const size_t n = std::strlen(path);
  const char* dot = nullptr;
  for (const char* p = path; *p; ++p) {
    if (*p == '.') dot = p;
    // A separator forgets earlier dots, so the dot in "C:\a.b\clip" isn't taken for the start of
    // an extension.
    if (*p == '\\' || *p == '/') dot = nullptr;
  }
  if (dot && std::strlen(dot) == 4 && lower(dot[1]) == 'w' && lower(dot[2]) == 'a' &&
      lower(dot[3]) == 'v') {
    copyText(out, cap, path, n);
    return true;
  }
  const size_t stem = dot ? static_cast<size_t>(dot - path) : n;
  // The 5 covers ".wav" and its terminator: "clip.mpg" has a stem of 4 and needs a cap of 9. With
  // less room out stays empty, and the result is still false.
  if (out && stem + 5 <= cap) {
    std::memcpy(out, path, stem);
    std::memcpy(out + stem, ".wav", 5);
  }
  return false;
}

}  // namespace writejob
