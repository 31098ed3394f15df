#include "TestSupport.h"

#include <atomic>
#include <cstring>

#include "app/Flavour.h"
#include "engine/Places_win.h"
#include "engine/Texts_win.h"

namespace {

std::atomic<int> g_scratchCount{0};

}  // namespace

ScratchFolder::ScratchFolder() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  path_ = std::string(temp) + "patchling-" + std::to_string(GetCurrentProcessId()) + "-" +
          std::to_string(++g_scratchCount);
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

ScratchInstallation::ScratchInstallation() {
  SetFlavour(Flavour::Dvd);
  SetProgramPathForTesting((*this / "Patchling.exe").c_str());
  ResetTextsForTesting();
}

ScratchInstallation::~ScratchInstallation() {
  char program[MAX_PATH];
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  SetProgramPathForTesting(program);
  ResetTextsForTesting();
  SetFlavour(Flavour::Dvd);
}

std::string TestBinaryFolder() {
  char program[MAX_PATH];
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  std::string folder(program);
  return folder.substr(0, folder.find_last_of('\\'));
}

std::string PatternBytes(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  unsigned state = seed * 2654435761u + 1;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 16);
  }
  return bytes;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  MakeParentFolders(path.c_str());
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

bool ReadFileBytes(const std::string& path, std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const DWORD size = GetFileSize(file, nullptr);
  bytes.assign(size, '\0');
  DWORD read = 0;
  const BOOL ok = size == 0 || ReadFile(file, &bytes[0], size, &read, nullptr);
  CloseHandle(file);
  bytes.resize(read);
  return ok != FALSE;
}

bool FileIsThere(const std::string& path) { return FileExists(path.c_str()); }
bool FolderIsThere(const std::string& path) { return FolderExists(path.c_str()); }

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
        SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(child.c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(path.c_str());
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(path.c_str());
}

bool CopyBuiltProgram(const char* name, const std::string& folder) {
  return CopyFileA((TestBinaryFolder() + "\\" + name).c_str(), (folder + "\\" + name).c_str(),
                   FALSE) != 0;
}

bool WaitForFile(const std::string& path, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (!FileIsThere(path)) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(20);
  }
  return true;
}

ChildProcess::~ChildProcess() {
  if (info_.hProcess) {
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(info_.hProcess, 99);
      WaitForSingleObject(info_.hProcess, 5000);
    }
    CloseHandle(info_.hProcess);
    CloseHandle(info_.hThread);
  }
}

bool ChildProcess::Start(const std::string& program, const std::string& arguments) {
  std::string commandLine = "\"" + program + "\"";
  if (!arguments.empty()) commandLine += " " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  const std::string folder = program.substr(0, program.find_last_of('\\'));
  return CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &info_) != 0;
}

bool ChildProcess::WaitForExit(DWORD timeoutMs, DWORD* exitCode) {
  if (WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
  if (exitCode) GetExitCodeProcess(info_.hProcess, exitCode);
  return true;
}

namespace {

struct WindowSearch {
  DWORD processId;
  bool visibleOnly;
  HWND found;
};

BOOL CALLBACK FindProcessWindow(HWND window, LPARAM lParam) {
  WindowSearch* search = reinterpret_cast<WindowSearch*>(lParam);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId) return TRUE;
  char className[64] = {};
  GetClassNameA(window, className, sizeof className);
  // The dialog class: skip the IME and other helper windows of the process.
  if (std::strcmp(className, "#32770") != 0) return TRUE;
  if (search->visibleOnly && !IsWindowVisible(window)) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

HWND ChildProcess::WaitForWindow(DWORD timeoutMs, bool visibleOnly) {
  const DWORD start = GetTickCount();
  do {
    WindowSearch search = {info_.dwProcessId, visibleOnly, nullptr};
    EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    Sleep(20);
  } while (GetTickCount() - start < timeoutMs);
  return nullptr;
}
