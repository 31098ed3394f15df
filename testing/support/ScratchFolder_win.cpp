/*
 * Gives a test its own folder on disk and small helpers that handle whole files. A ScratchFolder
 * names itself after the process and a counter, and removes its tree both when it is made and when
 * it is destroyed. Writing creates missing parent folders first, and most helpers report failure
 * by their return value rather than by throwing. Paths are expected with backslashes; operator/
 * converts forward ones.
 */
#include "testing/support/ScratchFolder_win.h"

#include <atomic>
#include <cstring>

#include "testing/support/Waiting.h"

namespace testsupport {

namespace {

std::atomic<int> g_scratchCount{0};

}  // namespace

ScratchFolder::ScratchFolder() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  // GetTempPathA ends its result with a backslash. The second folder of process 1234 is
  // "scratch-1234-2" below it.
  path_ = std::string(temp) + "scratch-" + std::to_string(GetCurrentProcessId()) + "-" +
          std::to_string(++g_scratchCount);
  // Process ids are reused, so an earlier run may have left a folder of this name.
  DeleteTree(path_);
  CreateDirectoryA(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() { DeleteTree(path_); }

std::string ScratchFolder::operator/(const std::string& relative) const {
  std::string result = path_ + "\\" + relative;
  for (char& c : result) {
    if (c == '/') c = '\\';
  }
  return result;
}

std::string TestBinaryFolder() {
  char program[MAX_PATH];
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  std::string folder(program);
  return folder.substr(0, folder.find_last_of('\\'));
}

bool MakeFoldersAbove(const std::string& path) {
  // The search starts after the root "C:\". For "C:\a\b\f.txt" it makes "C:\a" and then "C:\a\b";
  // the last part is taken as the file name and not created.
  for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1)) {
    const std::string folder = path.substr(0, at);
    // A folder that someone else creates between the check and the call counts as success.
    if (!FolderIsThere(folder) && !CreateDirectoryA(folder.c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
      return false;
    }
  }
  return true;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  // The result is not needed: if a folder is missing, CreateFileA fails next.
  MakeFoldersAbove(path);
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  // A short write counts as a failure too.
  return ok && written == bytes.size();
}

bool ReadFileBytes(const std::string& path, std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const DWORD size = GetFileSize(file, nullptr);
  bytes.assign(size, '\0');
  DWORD read = 0;
  // An empty file succeeds without a read. When the file cannot be opened, bytes keeps its old
  // content.
  const BOOL ok = size == 0 || ReadFile(file, &bytes[0], size, &read, nullptr);
  CloseHandle(file);
  bytes.resize(read);
  return ok != FALSE;
}

std::string FileBytes(const std::string& path) {
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) bytes.clear();
  return bytes;
}

bool FileIsThere(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderIsThere(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Empties a folder depth first, because RemoveDirectoryA takes only empty ones. Failures are not
// reported.
void DeleteTree(const std::string& path) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (std::strcmp(found.cFileName, ".") == 0 || std::strcmp(found.cFileName, "..") == 0) continue;
      const std::string child = path + "\\" + found.cFileName;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        DeleteTree(child);
      } else {
        // A read-only file cannot be deleted until that attribute is cleared.
        SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(child.c_str());
      }
    } while (FindNextFileA(search, &found));
    // An open search handle would keep the folder from being removed.
    FindClose(search);
  }
  RemoveDirectoryA(path.c_str());
  // If path names a file, the search finds nothing and these two calls delete it.
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(path.c_str());
}

bool CopyBuiltProgram(const char* name, const std::string& folder) {
  // FALSE lets the copy replace a file that is already there.
  return CopyFileA((TestBinaryFolder() + "\\" + name).c_str(), (folder + "\\" + name).c_str(),
                   FALSE) != 0;
}

bool WaitForFile(const std::string& path, DWORD timeoutMs) {
  return WaitUntil([&path] { return FileIsThere(path); }, timeoutMs);
}

}  // namespace testsupport
