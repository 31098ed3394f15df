// Scratch installations and processes for the Windows tests.
#pragma once

#include <windows.h>

#include <string>

// A fresh folder under the temp folder, deleted with everything in it at the end.
class ScratchFolder {
public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return path_; }
  // Path + "\" + relative ('/' allowed).
  std::string operator/(const std::string& relative) const;

private:
  std::string path_;
};

// A scratch installation folder that the places of this process point at, as if
// Patchling ran from it; flavour and caches are reset around each test.
class ScratchInstallation : public ScratchFolder {
public:
  ScratchInstallation();
  ~ScratchInstallation();
};

// The folder of this test executable (where the build put Patchling.exe too).
std::string TestBinaryFolder();

// Deterministic bytes of every value, different for each seed.
std::string PatternBytes(size_t size, unsigned seed);

bool WriteFileBytes(const std::string& path, const std::string& bytes);  // creates folders
bool ReadFileBytes(const std::string& path, std::string& bytes);
bool FileIsThere(const std::string& path);
bool FolderIsThere(const std::string& path);
void DeleteTree(const std::string& path);
bool CopyBuiltProgram(const char* name, const std::string& folder);

// Waits until the file exists (or the time-out passes).
bool WaitForFile(const std::string& path, DWORD timeoutMs);

// A started process, terminated at the end if it still runs.
class ChildProcess {
public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Start(const std::string& program, const std::string& arguments);
  // True when the process ended within the time-out.
  bool WaitForExit(DWORD timeoutMs, DWORD* exitCode = nullptr);
  // A dialog window of the process (a visible one only if asked), waiting for it.
  // A hidden window may still be in the middle of its creation.
  HWND WaitForWindow(DWORD timeoutMs, bool visibleOnly);
  DWORD Id() const { return info_.dwProcessId; }

private:
  PROCESS_INFORMATION info_ = {};
};
