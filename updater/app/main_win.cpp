/*
 * Enters the program and hands control to the application object.
 */
#include <windows.h>

#include "updater/app/UpdaterApp_win.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  patchling::UpdaterApp app;
  return app.Run(instance, commandLine);
}
