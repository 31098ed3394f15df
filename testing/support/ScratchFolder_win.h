// Scratch folders and whole-file helpers for the Windows tests (ANSI paths).
#pragma once

#include <windows.h>

#include <string>

namespace testsupport {

// A fresh folder under the temp folder, deleted with everything in it at the end.
class ScratchFolder {
public:
  ScratchFolder();
  virtual ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return path_; }
  // Path + "\" + relative ('/' allowed).
  std::string operator/(const std::string& relative) const;

private:
  std::string path_;
};

// The folder of the running test executable (where the build puts its programs).
std::string TestBinaryFolder();

bool WriteFileBytes(const std::string& path, const std::string& bytes);  // creates folders
bool ReadFileBytes(const std::string& path, std::string& bytes);
// The whole file; empty when it is missing or cannot be read.
std::string FileBytes(const std::string& path);
bool FileIsThere(const std::string& path);    // a file, not a folder
bool FolderIsThere(const std::string& path);
// Creates the folders above a file path that are missing.
bool MakeFoldersAbove(const std::string& path);
void DeleteTree(const std::string& path);
// Copies a program of the test executable's folder into another folder.
bool CopyBuiltProgram(const char* name, const std::string& folder);

// Waits until the file exists (or the time-out passes).
bool WaitForFile(const std::string& path, DWORD timeoutMs);

}  // namespace testsupport
