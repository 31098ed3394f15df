/*
 * Maps staged paths to install paths, accepting a result only after checking its text, and
 * recognises two special file names ignoring case.
 */
#include "updater/installer/InstallTarget.h"

#include <cstring>

#include "updater/engine/Places.h"
#include "updater/engine/SafePath.h"

namespace patchling {

bool IsSafeRelativeName(const char* relative) { return IsSafeRelativePath(relative, "\\"); }

bool SafeInstallDestinationOf(const char* programFolder, const char* stagingFolder,
                              const char* stagedPath, char* out, size_t size) {
  if (size == 0) return false;
  const size_t folderLength = std::strlen(programFolder);
  // The order matters: out is read only once a path has been built in it. For C:\App, out[6] must
  // be '\', which keeps C:\Apple\x from passing as inside, and the name check starts at out + 7.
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
  // The added '\' limits the match to the folder itself: for C:\App\rsm, C:\App\rsm\a is refused
  // but C:\App\rsm2\a is not.
  if (!CopyText(stagingPrefix, sizeof stagingPrefix, stagingFolder) ||
      !AppendText(stagingPrefix, sizeof stagingPrefix, "\\") ||
      StartsWithIgnoringAsciiCase(out, stagingPrefix)) {
    out[0] = '\0';
    return false;
  }
  return true;
}

bool IsPatchlingProgram(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  const char* name = slash ? slash + 1 : path;
  return EqualsIgnoringAsciiCase(name, std::strlen(name), "Patchling.exe");
}

bool IsCompletionMarkerName(const char* name) {
  return EqualsIgnoringAsciiCase(name, std::strlen(name), "@update@.log");
}

}  // namespace patchling
