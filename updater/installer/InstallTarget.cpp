#include "installer/InstallTarget.h"

#include <cstring>

#include "engine/Places.h"
#include "engine/SafePath.h"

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

}  // namespace

bool IsSafeRelativeName(const char* relative) { return IsSafeRelativePath(relative, "\\"); }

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
