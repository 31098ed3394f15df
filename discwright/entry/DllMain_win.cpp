// DllMain records the module handle and nothing else: under the loader lock no file is
// touched, no window function called and nothing waited for. The library's objects are
// built by the first entry object and taken down with the last (Library_win.h); the
// editor destroys its entry objects before FreeLibrary.
#include <windows.h>

#include "discwright/entry/Library_win.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    dw::SetLibraryModule(instance);
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}
