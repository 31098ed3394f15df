#include "installer/InstallTarget.h"

#include <cstring>

#include "engine/Places.h"

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(const char* a, size_t aLength, const char* b) {
  if (std::strlen(b) != aLength) return false;
  for (size_t i = 0; i < aLength; ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool StartsWithIgnoringCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix) {
    if (*text == '\0' || LowerAscii(*text) != LowerAscii(*prefix)) return false;
  }
  return true;
}

// Windows opens a device instead of a file for these names, whatever extension
// follows and with spaces before the extension ignored ("nul .txt" is NUL).
bool IsDeviceName(const char* segment, size_t length) {
  size_t base = 0;
  while (base < length && segment[base] != '.') ++base;
  while (base > 0 && segment[base - 1] == ' ') --base;

  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* device : kDevices) {
    if (EqualIgnoringCase(segment, base, device)) return true;
  }
  if (base == 4 && (EqualIgnoringCase(segment, 3, "COM") || EqualIgnoringCase(segment, 3, "LPT"))) {
    const unsigned char digit = static_cast<unsigned char>(segment[3]);
    // '1'..'9', and the superscripts 1, 2, 3 of code page 1252, which newer
    // Windows treats as device digits too.
    return (digit >= '1' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
  }
  return false;
}

bool IsSafeSegment(const char* segment, size_t length) {
  if (length == 0) return false;
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(segment[i]);
    if (c < 0x20 || std::strchr("<>:\"/|?*", c)) return false;
  }
  // Also rules out "." and "..".
  const char last = segment[length - 1];
  if (last == '.' || last == ' ') return false;
  return !IsDeviceName(segment, length);
}

}  // namespace

bool IsSafeRelativeName(const char* relative) {
  if (relative[0] == '\0') return false;
  const char* segment = relative;
  while (true) {
    const char* end = std::strchr(segment, '\\');
    const size_t length = end ? static_cast<size_t>(end - segment) : std::strlen(segment);
    if (!IsSafeSegment(segment, length)) return false;
    if (!end) return true;
    segment = end + 1;
  }
}

bool SafeInstallDestinationOf(const char* programFolder, const char* stagingFolder,
                              const char* stagedPath, char* out, size_t size) {
  if (size == 0) return false;
  const size_t folderLength = std::strlen(programFolder);
  const bool accepted =
      folderLength > 0 &&
      InstallDestinationOf(programFolder, stagingFolder, stagedPath, out, size) &&
      std::strncmp(out, programFolder, folderLength) == 0 && out[folderLength] == '\\' &&
      IsSafeRelativeName(out + folderLength + 1);
  if (!accepted) {
    out[0] = '\0';
    return false;
  }
  // A staged name that starts with the staging folder's own name would be copied
  // onto the staged files and the completion marker themselves.
  char stagingPrefix[kPathSize];
  if (!CopyText(stagingPrefix, sizeof stagingPrefix, stagingFolder) ||
      !AppendText(stagingPrefix, sizeof stagingPrefix, "\\") ||
      StartsWithIgnoringCase(out, stagingPrefix)) {
    out[0] = '\0';
    return false;
  }
  return true;
}

bool IsPatchlingProgram(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  const char* name = slash ? slash + 1 : path;
  return EqualIgnoringCase(name, std::strlen(name), "Patchling.exe");
}

bool IsCompletionMarkerName(const char* name) {
  return EqualIgnoringCase(name, std::strlen(name), "@update@.log");
}
