// DllMain records the module handle and nothing else: under the loader lock no file is
// touched, no window function called and nothing waited for. The library's objects are
// built by the first entry object and taken down with the last (Library_win.h); the
// editor destroys its entry objects before FreeLibrary.
#include <windows.h>

#include "discwright/entry/Library_win.h"

namespace {

// The C++ runtime is linked into this library, threads support included. The first time
// a thread the runtime did not start uses it (a function-local static, an exception, a
// thread id), the runtime gives that thread its own record: a duplicate of the thread's
// handle and an event. It lets the record go when the thread detaches, but a FreeLibrary
// is no detach of the calling thread, so every load and unload of the library by the
// editor's window thread would leave two kernel handles behind. When the library is
// freed (not at process exit), the thread that frees it is detached from the runtime
// here, through the library's own thread-local-storage callbacks.
void DetachCallingThreadFromRuntime(HINSTANCE instance) {
  const auto* base = reinterpret_cast<const BYTE*>(instance);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_TLS];
  if (entry.VirtualAddress == 0 || entry.Size < sizeof(IMAGE_TLS_DIRECTORY)) return;
  const auto* tls = reinterpret_cast<const IMAGE_TLS_DIRECTORY*>(base + entry.VirtualAddress);
  const auto* callbacks = reinterpret_cast<const PIMAGE_TLS_CALLBACK*>(tls->AddressOfCallBacks);
  for (; callbacks && *callbacks; ++callbacks) (*callbacks)(instance, DLL_THREAD_DETACH, nullptr);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    dw::SetLibraryModule(instance);
    DisableThreadLibraryCalls(instance);
  } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    DetachCallingThreadFromRuntime(instance);
  }
  return TRUE;
}
