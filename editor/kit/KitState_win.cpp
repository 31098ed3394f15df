/*
 * Keeps the kit's folder, settings folder, settings file and main window in static storage. The
 * paths are worked out on first use, the file from the settings folder and that, unless
 * overridden, from the kit folder. An empty buffer means "not known yet", so a failed lookup is
 * tried again on the next call. Callers receive pointers into these buffers, whose text changes
 * when the settings folder is set. Nothing here takes a lock.
 */
#include "editor/kit/KitState_win.h"

#include <cstring>

#include "discwright/host/UiKit.h"
#include "editor/kit/RsKitHost.h"

namespace rskit {
namespace {

char g_kitFolder[MAX_PATH];
char g_settingsFolder[MAX_PATH];
char g_settingsFile[MAX_PATH];
// Tells an override that came out empty from a default not yet computed, so an empty override does
// not fall back to "Configs".
bool g_settingsOverridden = false;
HWND g_mainWindow = nullptr;

void ComputeSettingsFile() {
  std::strcpy(g_settingsFile, "");
  const char* folder = SettingsFolder();
  // The name appended is 19 characters long with its backslash; 20 counts the terminator too.
  if (std::strlen(folder) + 20 < sizeof g_settingsFile) {
    std::strcpy(g_settingsFile, folder);
    std::strcat(g_settingsFile, "\\EditorSettings.ini");
  }
}

}  // namespace

bool CopyWhole(char* buf, size_t cap, const char* text) {
  if (!buf || cap == 0) return false;
  const size_t length = std::strlen(text);
  if (length >= cap) {
    buf[0] = '\0';
    return false;
  }
  std::memcpy(buf, text, length + 1);
  return true;
}

const char* KitFolder() {
  if (g_kitFolder[0] == '\0') {
    HMODULE self = nullptr;
    // The function's own address finds the module holding this code rather than the host program.
    // The reference count is left unchanged, so there is no handle to free.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&KitFolder), &self);
    const DWORD length = GetModuleFileNameA(self, g_kitFolder, sizeof g_kitFolder);
    // A length equal to the buffer size means the path was cut off, and it must not stay cached.
    if (length == 0 || length >= sizeof g_kitFolder) {
      g_kitFolder[0] = '\0';
      return g_kitFolder;
    }
    if (char* slash = std::strrchr(g_kitFolder, '\\')) *slash = '\0';
  }
  return g_kitFolder;
}

const char* SettingsFolder() {
  if (!g_settingsOverridden && g_settingsFolder[0] == '\0') {
    const char* kit = KitFolder();
    if (std::strlen(kit) + 9 < sizeof g_settingsFolder) {
      std::strcpy(g_settingsFolder, kit);
      std::strcat(g_settingsFolder, "\\Configs");
    }
  }
  return g_settingsFolder;
}

void SetSettingsFolder(const char* folder) {
  g_settingsOverridden = folder != nullptr;
  g_settingsFolder[0] = '\0';
  if (folder) {
    CopyWhole(g_settingsFolder, sizeof g_settingsFolder, folder);
    const size_t length = std::strlen(g_settingsFolder);
    if (length > 0 && g_settingsFolder[length - 1] == '\\') g_settingsFolder[length - 1] = '\0';
  }
  // The cached file path was built from the old folder; clearing it makes SettingsFile build it
  // again.
  g_settingsFile[0] = '\0';
}

const char* SettingsFile() {
  if (g_settingsFile[0] == '\0') ComputeSettingsFile();
  return g_settingsFile;
}

HWND MainWindow() { return g_mainWindow; }
void SetMainWindow(HWND window) { g_mainWindow = window; }

}  // namespace rskit

extern "C" RSKIT_HOST_API void __cdecl RsKit_SetMainWindow(HWND window) {
  rskit::SetMainWindow(window);
}
