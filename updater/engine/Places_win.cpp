/*
 * Works out where the running program lives and derives its staging folder, completion marker and
 * configuration folder from that. Cache() looks the program path up on first use, and the other
 * places build on its program folder. StagedPathFor also needs the server base, which the settings
 * read through GetConfigFolder, so a changed program path must drop both caches. The pointers
 * returned here point into the static cache.
 */
#include "updater/engine/Places_win.h"

#include <windows.h>
#include <shlobj.h>

#include <cstring>

#include "updater/app/Flavour.h"
#include "updater/engine/Settings_win.h"

namespace patchling {

namespace {

struct PlaceCache {
  bool programPathKnown = false;
  char programPath[kPathSize] = {};
  char programFolder[kPathSize] = {};
  bool configFolderKnown = false;
  char configFolder[kPathSize] = {};
};

PlaceCache& Cache() {
  static PlaceCache cache;
  if (!cache.programPathKnown) {
    // A path that does not fit is reported as the full buffer size, so length >= kPathSize means a
    // cut path. It is treated like a failure: path and folder stay empty, and the known flag keeps
    // the lookup from being repeated.
    const DWORD length = GetModuleFileNameA(nullptr, cache.programPath, kPathSize);
    if (length == 0 || length >= kPathSize) cache.programPath[0] = '\0';
    ProgramFolderOf(cache.programPath, cache.programFolder, kPathSize);
    cache.programPathKnown = true;
  }
  return cache;
}

bool EnsureFolder(const char* folder) {
  return FolderExists(folder) || CreateDirectoryA(folder, nullptr) != 0;
}

// Whether a file can be created in the folder: the test the installation folder
// must pass to hold the settings (a read-only or virtualised folder fails it).
bool FolderIsWritable(const char* folder) {
  char probe[kPathSize];
  if (!JoinPath(folder, "~@test@~.dat", probe, sizeof probe)) return false;
  HANDLE file = CreateFileA(probe, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Closed before the delete: the handle does not share delete access, so DeleteFileA would fail
  // while it is open.
  CloseHandle(file);
  DeleteFileA(probe);
  return true;
}

bool PerUserConfigFolder(char* out, size_t size) {
  LPITEMIDLIST items = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_LOCAL_APPDATA, &items)) || !items) {
    return false;
  }
  char localAppData[MAX_PATH] = {};
  const BOOL found = SHGetPathFromIDListA(items, localAppData);
  CoTaskMemFree(items);
  if (!found || localAppData[0] == '\0') return false;

  if (!JoinPath(localAppData, "Vorlex", out, size)) return false;
  // CreateDirectoryA makes one level at a time, so each level is created before the next is
  // appended. The last one, Configs, is left to ComputeConfigFolder.
  EnsureFolder(out);
  if (!AppendText(out, size, "\\Reelsmith")) return false;
  // Joined to the folder name without a '\', which gives this flavour a settings folder of its
  // own.
  if (CurrentFlavour() == Flavour::Dvd && !AppendText(out, size, "DVD")) return false;
  EnsureFolder(out);
  return AppendText(out, size, "\\Configs");
}

bool ComputeConfigFolder(char* out, size_t size) {
  if (!JoinPath(ProgramFolder(), "Configs", out, size)) return false;
  const DWORD version = GetVersion();
  // The low byte of GetVersion is the major version: 5.1 has the low word 0x0105, which gives 5.
  // Below 5 the program folder is used without the write test.
  if ((version & 0xFF) >= 5) {
    if (!EnsureFolder(out) || !FolderIsWritable(out)) {
      if (!PerUserConfigFolder(out, size)) return false;
    }
  }
  if (!AppendText(out, size, "\\")) return false;
  EnsureFolder(out);
  return true;
}

}  // namespace

const char* ProgramPath() { return Cache().programPath; }
const char* ProgramFolder() { return Cache().programFolder; }

void SetProgramPathForTesting(const char* programPath) {
  PlaceCache& cache = Cache();
  cache = PlaceCache{};
  CopyText(cache.programPath, kPathSize, programPath);
  ProgramFolderOf(cache.programPath, cache.programFolder, kPathSize);
  cache.programPathKnown = true;
  // The server base may have been read from the old configuration folder, so it is dropped too.
  ResetSettingsForTesting();
}

bool GetStagingFolder(char* out, size_t size) {
  // With an empty program folder the join would give a path at the root of the current drive.
  return ProgramFolder()[0] != '\0' && JoinPath(ProgramFolder(), FlavourWord(), out, size);
}

bool GetCompletionMarkerPath(char* out, size_t size) {
  return GetStagingFolder(out, size) && AppendText(out, size, "\\@update@.log");
}

bool CompletionMarkerExists() {
  char marker[kPathSize];
  return GetCompletionMarkerPath(marker, sizeof marker) && FileExists(marker);
}

bool StagedPathFor(const char* address, char* out, size_t size) {
  if (ProgramFolder()[0] == '\0') return false;
  const char* relative = RelativeNameOf(address, GetServerBase(), FlavourWord());
  return StagedPathOf(ProgramFolder(), FlavourWord(), relative, out, size);
}

const char* GetConfigFolder() {
  PlaceCache& cache = Cache();
  if (cache.configFolderKnown) {
    EnsureFolder(cache.configFolder);
    return cache.configFolder;
  }
  // An unusable result is not cached: the next call tries again.
  if (!ComputeConfigFolder(cache.configFolder, kPathSize)) {
    // A failed attempt can leave part of a path here, and callers take non-empty text as a usable
    // folder.
    cache.configFolder[0] = '\0';
    return cache.configFolder;
  }
  cache.configFolderKnown = true;
  return cache.configFolder;
}

bool MakeParentFolders(const char* filePath) {
  char folder[kPathSize];
  if (!CopyText(folder, sizeof folder, filePath)) return false;
  char* lastSlash = std::strrchr(folder, '\\');
  if (!lastSlash) return false;
  *lastSlash = '\0';
  if (PathExists(folder)) return FolderExists(folder);

  // Walk from the first '\' after a drive prefix such as "C:", creating each
  // missing folder; the last step is the whole parent folder.
  const size_t length = std::strlen(folder);
  char* cursor = length > 2 ? std::strchr(folder + 2, '\\') : nullptr;
  // For "C:\a\b\f.dll" the folder is "C:\a\b": the first pass cuts it to "C:\a", creates that and
  // puts the '\' back; the second finds no further '\' and creates "C:\a\b".
  while (true) {
    char* next = cursor ? std::strchr(cursor + 1, '\\') : nullptr;
    if (next) *next = '\0';
    if (!FolderExists(folder) && !CreateDirectoryA(folder, nullptr)) return false;
    if (!next) return true;
    *next = '\\';
    cursor = next;
  }
}

bool PathExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

bool FileExists(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing path would count
  // as a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace patchling
