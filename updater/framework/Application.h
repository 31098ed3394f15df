// The application object: start-up, the message loop of the main window, exit.
#pragma once

#include <windows.h>

namespace patchling {

class Application {
public:
  Application() = default;
  virtual ~Application() = default;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Runs InitInstance; when it succeeds, pumps messages until WM_QUIT. ExitInstance
  // runs in both cases and gives the process's exit code.
  int Run(HINSTANCE instance, const char* commandLine);

  HINSTANCE Instance() const { return instance_; }
  const char* CommandLine() const { return commandLine_; }

protected:
  virtual bool InitInstance() = 0;
  virtual int ExitInstance() { return 0; }
  // The window whose dialog keys (Tab, Enter, Escape) the loop translates.
  void SetMainWindow(HWND window) { mainWindow_ = window; }

private:
  HINSTANCE instance_ = nullptr;
  const char* commandLine_ = "";
  HWND mainWindow_ = nullptr;
};

}  // namespace patchling
