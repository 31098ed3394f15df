#include <windows.h>

#include "app/UpdaterApp_win.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  UpdaterApp app;
  return app.Run(instance, commandLine);
}
