// The library's static objects, in the order they are built. Each line is one object:
// its start builds (or loads) it, its stop releases (or saves) it.
#include <windows.h>

#include "discwright/entry/Library_win.h"
#include "discwright/entry/LibraryStartup.h"
#include "discwright/framework/Window.h"
#include "discwright/host/UiKit.h"
#include "discwright/profile/AuthoringConfig.h"
#include "discwright/profile/CurrentProfile.h"
#include "discwright/profile/HostEditLists.h"
#include "discwright/profile/ProjectText.h"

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

// The configuration file lives in the editor's settings folder; its path is kept for the
// save at shutdown. Without a settings folder the defaults stand and nothing is saved.
bool LoadConfiguration() {
  char path[MAX_PATH];
  StartAuthoringConfig(kit::SettingsFilePath(kAuthoringConfigFileName, path, sizeof path)
                           ? path
                           : nullptr);
  return true;
}

void SaveConfiguration() { SaveAuthoringConfig(); }

// The analysis and the edit lists read the editor's numbered settings (524, 525, 528).
bool ConnectSettings() {
  host_settings::setSource(&kit::Setting);
  return true;
}
void DisconnectSettings() { host_settings::setSource(nullptr); }

// The media library opens nested projects through DiscWright's sources and builders.
bool RegisterHooks() {
  registerSourceHooks();
  return true;
}

// In this order: the current MediaProfile, AuthoringConfig (loaded; saved by its stop),
// the registered messages, the frame-rate table, the static editor objects, the
// media library's source hooks.
const StartupStep kLibrarySteps[] = {
    {"current profile", CreateCurrentProfile, DestroyCurrentProfile},
    {"configuration", LoadConfiguration, SaveConfiguration},
    {"registered messages", RegisterMessages, ForgetMessages},
    // Classes are registered as their first windows are made; they all go at shutdown,
    // before the module can be unloaded under them.
    {"window classes", nullptr, UnregisterWindowClasses},
    {"editor settings", ConnectSettings, DisconnectSettings},
    {"source hooks", RegisterHooks, removeSourceHooks},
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
