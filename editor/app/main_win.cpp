// Reelsmith.exe, the stand-in for the editor program.
//
// Every start is recorded, one line with the command line, in "standin-starts.log"
// beside the program (the updater's tests check how they started the editor). Started
// without a script it then ends, as the updater's tests expect. With
//   Reelsmith.exe /script FILE [/log FILE] [/show]
// it opens its main window, runs the script (StandinScript_win.h) against DiscWright.dll,
// logs every command and every message DiscWright sends the editor (default log:
// "reelsmith.log" beside the program), and ends with the number of failed commands. With
//   Reelsmith.exe /open [PROJECT-OR-CLIP] [/log FILE]
// it is the editor a user sees: its main window with a File menu (open a project or clip
// in DiscWright, write the title, exit), DiscWright's sheet opened on the project, and the
// log of every message DiscWright sends; it ends when the main window is closed.
#include <windows.h>

#include <commdlg.h>

#include <cstring>
#include <string>

#include "editor/app/HostLog_win.h"
#include "editor/app/HostWindow_win.h"
#include "editor/app/StandinScript_win.h"

namespace {

std::string ProgramFolder() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::string();
  char* slash = std::strrchr(path, '\\');
  if (slash) *slash = '\0';
  return path;
}

bool RecordStart(const std::string& folder) {
  if (folder.empty()) return false;
  HANDLE file = CreateFileA((folder + "\\standin-starts.log").c_str(), FILE_APPEND_DATA,
                            FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const char* commandLine = GetCommandLineA();
  DWORD written = 0;
  WriteFile(file, commandLine, static_cast<DWORD>(std::strlen(commandLine)), &written, nullptr);
  WriteFile(file, "\r\n", 2, &written, nullptr);
  CloseHandle(file);
  return true;
}

bool ReadText(const std::string& path, std::string& text) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char buffer[4096];
  DWORD got = 0;
  text.clear();
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    text.append(buffer, got);
    if (text.size() > (1u << 20)) break;  // a script, not a data file
  }
  CloseHandle(file);
  return true;
}

// The interactive editor: menu, sheet, message loop.
int RunInteractive(const std::string& folder, const std::string& project, reelsmith::HostLog& log) {
  reelsmith::HostWindow window(log);
  if (!window.Create(true)) {
    log.Line("main window not created");
    return 1;
  }
  ShowWindow(window.Hwnd(), SW_SHOW);
  int failures = 0;
  {
    reelsmith::StandinScript runner(log, window, folder);
    auto open = [&](const std::string& path) {
      return runner.Run(path.empty() ? "open" : "open \"" + path + "\"");
    };
    window.AddMenu([&](int id) {
      if (id == reelsmith::HostWindow::kMenuOpen) {
        char path[MAX_PATH] = "";
        OPENFILENAMEA dialog = {};
        dialog.lStructSize = sizeof dialog;
        dialog.hwndOwner = window.Hwnd();
        dialog.lpstrFilter = "Projects and clips\0*.rsp;*.mpg;*.mp4;*.avi;*.mov;*.mkv;*.wav;*.mp2\0All files\0*.*\0";
        dialog.lpstrFile = path;
        dialog.nMaxFile = sizeof path;
        dialog.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
        if (GetOpenFileNameA(&dialog)) open(path);
      } else if (id == reelsmith::HostWindow::kMenuWrite) {
        runner.Run("send 273 2008 0");  // WM_COMMAND 2008: write the current title
      } else if (id == reelsmith::HostWindow::kMenuExit) {
        runner.Run("stopjob");
        DestroyWindow(window.Hwnd());
        PostQuitMessage(0);
      }
    });
    runner.Run("load");
    runner.Run("construct");
    runner.Run("sethost");
    open(project);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    runner.Finish();
    failures = runner.Failures();
  }
  log.Linef("end, %d failed", failures);
  return failures;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const std::string folder = ProgramFolder();
  if (!RecordStart(folder)) return 1;

  std::vector<std::string> words = reelsmith::SplitWords(GetCommandLineA());
  std::string scriptPath, logPath = folder + "\\reelsmith.log", project;
  bool show = false, interactive = false;
  for (size_t i = 1; i < words.size(); ++i) {
    if (words[i] == "/script" && i + 1 < words.size()) scriptPath = words[++i];
    else if (words[i] == "/open") {
      interactive = true;
      if (i + 1 < words.size() && words[i + 1][0] != '/') project = words[++i];
    }
    else if (words[i] == "/log" && i + 1 < words.size()) logPath = words[++i];
    else if (words[i] == "/show") show = true;
  }
  if (scriptPath.empty() && !interactive) return 0;

  reelsmith::HostLog log;
  log.OpenFile(logPath);
  if (interactive) return RunInteractive(folder, project, log);
  std::string script;
  if (!ReadText(scriptPath, script)) {
    log.Line("script not found: " + scriptPath);
    return 1;
  }
  reelsmith::HostWindow window(log);
  if (!window.Create(show)) {
    log.Line("main window not created");
    return 1;
  }
  int failures = 0;
  {
    reelsmith::StandinScript runner(log, window, folder);
    size_t start = 0;
    while (start < script.size()) {
      size_t end = script.find_first_of("\r\n", start);
      if (end == std::string::npos) end = script.size();
      runner.Run(script.substr(start, end - start));
      start = end + 1;
    }
    runner.Finish();
    failures = runner.Failures();
  }
  log.Linef("end, %d failed", failures);
  return failures;
}
