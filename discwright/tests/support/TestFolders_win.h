// Small helpers for DiscWright's and the stand-ins' Windows tests: scratch folders,
// whole files, the build's binary folder, started processes.
#pragma once

#include <windows.h>

#include <string>

namespace dwtest {

// A fresh folder under the temp folder, deleted with its contents at the end.
class ScratchFolder {
public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

private:
  std::string path_;
};

// The folder of the running test program (the build's bin folder).
std::string BinaryFolder();

bool WriteText(const std::string& path, const std::string& text);
std::string ReadText(const std::string& path);
void DeleteTree(const std::string& path);
bool CopyFromBinaryFolder(const char* name, const std::string& folder);

// Runs a program to its end; false when it cannot start or runs past the time-out
// (it is then terminated).
bool RunProcess(const std::string& program, const std::string& arguments, DWORD timeoutMs,
                DWORD* exitCode);

}  // namespace dwtest
