/*
 * Gives Windows tests a folder of their own, simple whole-file reads and writes, and a way to run
 * a program under a time limit. A scratch folder is created by its constructor and removed by its
 * destructor through the recursive delete. Failures come back as false or an empty string, not as
 * exceptions thrown here.
 */
#include "TestFolders_win.h"

#include <cstring>

namespace dwtest {

ScratchFolder::ScratchFolder() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  static unsigned counter = 0;
  for (;;) {
    char name[MAX_PATH];
    // The process id separates test programs running at once, the counter separates folders within
    // one. A name left over from an earlier process is skipped by trying the next number.
    wsprintfA(name, "%sdwtest-%lu-%u", temp, GetCurrentProcessId(), ++counter);
    if (CreateDirectoryA(name, nullptr)) {
      path_ = name;
      return;
    }
    // Any other error would repeat forever, so the path stays empty.
    if (GetLastError() != ERROR_ALREADY_EXISTS) return;
  }
}

ScratchFolder::~ScratchFolder() {
  // With an empty path the search pattern would be "\*", the root of the current drive.
  if (!path_.empty()) DeleteTree(path_);
}

std::string BinaryFolder() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A length equal to MAX_PATH means the path was cut off.
  if (length == 0 || length >= MAX_PATH) return std::string();
  if (char* slash = std::strrchr(path, '\\')) *slash = '\0';
  return path;
}

bool WriteText(const std::string& path, const std::string& text) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == text.size();
}

std::string ReadText(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  CloseHandle(file);
  return text;
}

void DeleteTree(const std::string& path) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      const std::string child = path + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        DeleteTree(child);
      } else {
        // DeleteFileA refuses read-only files, so the attributes are reset first.
        SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(child.c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(path.c_str());
}

bool CopyFromBinaryFolder(const char* name, const std::string& folder) {
  return CopyFileA((BinaryFolder() + "\\" + name).c_str(), (folder + "\\" + name).c_str(),
                   FALSE) != 0;
}

bool RunProcess(const std::string& program, const std::string& arguments, DWORD timeoutMs,
                DWORD* exitCode) {
  // The quotes keep a program path with spaces together as the first argument.
  std::string commandLine = "\"" + program + "\" " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  const bool ended = WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0;
  if (!ended) {
    TerminateProcess(process.hProcess, 99);
    // Termination is asynchronous; without this wait the exit code could still read STILL_ACTIVE
    // instead of 99.
    WaitForSingleObject(process.hProcess, 5000);
  }
  if (exitCode) GetExitCodeProcess(process.hProcess, exitCode);
  CloseHandle(process.hProcess);
  return ended;
}

}  // namespace dwtest
