// The library's static objects, in the order they are built. Each line is one object:
// its start builds (or loads) it, its stop releases (or saves) it.
#include <windows.h>

#include "discwright/entry/Library_win.h"
#include "discwright/entry/LibraryStartup.h"

namespace dw {
namespace {

HMODULE g_module = nullptr;
RegisteredMessages g_messages;

bool RegisterMessages() {
  g_messages.listNotify = RegisterWindowMessageA("DiscWright.ListNotify");
  g_messages.titleListFormat = RegisterClipboardFormatA("DiscWright.TitleList");
  return g_messages.listNotify != 0 && g_messages.titleListFormat != 0;
}

void ForgetMessages() { g_messages = RegisteredMessages(); }

const StartupStep kLibrarySteps[] = {
    {"registered messages", RegisterMessages, ForgetMessages},
};

// Trivially destructible: nothing of the library's runs at process exit or in DllMain.
StartupSequence g_startup(kLibrarySteps, sizeof kLibrarySteps / sizeof kLibrarySteps[0]);

}  // namespace

HMODULE LibraryModule() { return g_module; }
void SetLibraryModule(HMODULE module) { g_module = module; }

bool ensureLibraryStarted() { return g_startup.Start(); }
void shutdownLibrary() { g_startup.Stop(); }
bool libraryStarted() { return g_startup.Started(); }

const RegisteredMessages& registeredMessages() { return g_messages; }

}  // namespace dw
