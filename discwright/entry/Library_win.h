// DiscWright.dll's own state: its module handle, its start-up and shutdown, and the
// registered message numbers it uses.
#pragma once

#include <windows.h>

namespace dw {

// The DLL's module handle (recorded by DllMain, nothing else happens there).
HMODULE LibraryModule();
void SetLibraryModule(HMODULE module);

// Builds the library's static objects in order on the first call; true when they are
// all up. Called by the entry object's constructor.
bool ensureLibraryStarted();
// Takes them down in reverse order (when the last entry object goes).
void shutdownLibrary();
bool libraryStarted();

// Numbers obtained once from the system by name at start-up.
struct RegisteredMessages {
  UINT listNotify = 0;       // reflected list-view notifications of SkinnedListView
  UINT titleListFormat = 0;  // the title list's private clipboard format (drops)
};
const RegisteredMessages& registeredMessages();

}  // namespace dw
