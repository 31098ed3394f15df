/*
 * Runs the program from start-up to exit code: an exception from start-up counts as a failed
 * start, one from the exit hook becomes code 1.
 */
#include "updater/framework/Application.h"

namespace patchling {

int Application::Run(HINSTANCE instance, const char* commandLine) {
  instance_ = instance;
  commandLine_ = commandLine ? commandLine : "";
  bool started = false;
  try {
    started = InitInstance();
  } catch (...) {
    started = false;
  }
  if (started) {
    MSG message;
    // GetMessageA returns -1 on error, which ends the loop just as WM_QUIT does.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
      if (mainWindow_ && IsWindow(mainWindow_) && IsDialogMessageA(mainWindow_, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  try {
    return ExitInstance();
  } catch (...) {
    return 1;
  }
}

}  // namespace patchling
