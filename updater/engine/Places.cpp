/*
 * Builds paths in caller-owned fixed buffers by chaining CopyText and AppendText, stopping at the
 * first part that does not fit. A false result can leave a cut path in the buffer, so callers must
 * test it before using the text.
 */
#include "updater/engine/Places.h"

#include <cstring>

namespace patchling {

// A size of 0 is turned away first because size - 1 would wrap round. With size 4, "abc" fits with
// its terminator, while "abcd" leaves "abc" and gives false.
bool CopyText(char* dest, size_t size, const char* source) {
  if (size == 0) return false;
  const size_t length = std::strlen(source);
  if (length >= size) {
    std::memcpy(dest, source, size - 1);
    dest[size - 1] = '\0';
    return false;
  }
  std::memcpy(dest, source, length + 1);
  return true;
}

bool AppendText(char* dest, size_t size, const char* source) {
  const size_t used = strnlen(dest, size);
  // No terminator within size bytes: nothing is written. Past this test size - used is at least 1.
  if (used >= size) return false;
  return CopyText(dest + used, size - used, source);
}

namespace {

void SlashesToBackslashes(char* text) {
  for (; *text; ++text) {
    if (*text == '/') *text = '\\';
  }
}

}  // namespace

bool ProgramFolderOf(const char* programPath, char* folder, size_t size) {
  const char* lastSlash = std::strrchr(programPath, '\\');
  if (!lastSlash) {
    if (size) folder[0] = '\0';
    return false;
  }
  // The last '\' is left out, so "C:\App\a.exe" gives "C:\App" and joins add their own. A folder
  // that does not fit comes out empty, not cut.
  const size_t length = static_cast<size_t>(lastSlash - programPath);
  if (length >= size) {
    if (size) folder[0] = '\0';
    return false;
  }
  std::memcpy(folder, programPath, length);
  folder[length] = '\0';
  return true;
}

bool OldCopyPathOf(const char* programPath, char* out, size_t size) {
  if (!CopyText(out, size, programPath)) return false;
  char* lastDot = std::strrchr(out, '.');
  if (lastDot) *lastDot = '\0';
  return AppendText(out, size, ".old");
}

const char* RelativeNameOf(const char* address, const char* serverBase, const char* flavourWord) {
  // Only lengths count, the address text is not compared: a 19-character base and "rsm" give a
  // prefix of 19 + 3 + 1 = 23.
  const size_t prefix = std::strlen(serverBase) + std::strlen(flavourWord) + 1;
  const size_t length = std::strlen(address);
  return length > prefix ? address + prefix : address + length;
}

bool StagedPathOf(const char* programFolder, const char* flavourWord, const char* relativeName,
                  char* out, size_t size) {
  if (!CopyText(out, size, programFolder) || !AppendText(out, size, "\\") ||
      !AppendText(out, size, flavourWord) || !AppendText(out, size, "\\") ||
      !AppendText(out, size, relativeName)) {
    return false;
  }
  SlashesToBackslashes(out);
  return true;
}

bool InstallDestinationOf(const char* programFolder, const char* stagingFolder,
                          const char* stagedPath, char* out, size_t size) {
  const size_t prefix = std::strlen(stagingFolder);
  // The second test keeps siblings out: with staging folder "C:\App\rsm", the path
  // "C:\App\rsm2\a.dll" passes strncmp but has '2' at prefix.
  if (std::strncmp(stagedPath, stagingFolder, prefix) != 0 || stagedPath[prefix] != '\\') {
    return false;
  }
  return CopyText(out, size, programFolder) && AppendText(out, size, stagedPath + prefix);
}

bool InstalledFileOf(const char* programFolder, const char* fileValue, char* out, size_t size) {
  if (!JoinPath(programFolder, fileValue, out, size)) return false;
  SlashesToBackslashes(out);
  return true;
}

bool JoinPath(const char* folder, const char* name, char* out, size_t size) {
  return CopyText(out, size, folder) && AppendText(out, size, "\\") && AppendText(out, size, name);
}

}  // namespace patchling
