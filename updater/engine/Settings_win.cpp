/*
 * Reads the server base from an INI file in the configuration folder and writes settings to the
 * same file. GetServerBase reads once and then answers from g_settings, while WriteSetting goes
 * straight to the file; a "Server" value written after that first read is therefore not seen until
 * the cache is reset or the program starts again.
 */
#include "updater/engine/Settings_win.h"

#include <windows.h>

#include "updater/BuildSettings.h"
#include "updater/engine/Places_win.h"

namespace patchling {

namespace {

constexpr char kSection[] = "Patchling";

struct SettingsCache {
  bool serverBaseKnown = false;
  char serverBase[256] = {};
};

SettingsCache g_settings;

bool GetSettingsFilePath(char* out, size_t size) {
  const char* folder = GetConfigFolder();
  return folder[0] != '\0' && CopyText(out, size, folder) && AppendText(out, size, "Patchling.cfg");
}

}  // namespace

const char* DefaultServerBase() { return "http://" PATCHLING_UPDATE_HOST "/patchling/"; }

const char* GetServerBase() {
  if (!g_settings.serverBaseKnown) {
    char settingsFile[kPathSize];
    g_settings.serverBase[0] = '\0';
    if (GetSettingsFilePath(settingsFile, sizeof settingsFile)) {
      GetPrivateProfileStringA(kSection, "Server", "", g_settings.serverBase,
                               sizeof g_settings.serverBase, settingsFile);
    }
    if (g_settings.serverBase[0] == '\0') {
      CopyText(g_settings.serverBase, sizeof g_settings.serverBase, DefaultServerBase());
    }
    // Set for the default as well, so a missing file or value is not looked up again.
    g_settings.serverBaseKnown = true;
  }
  return g_settings.serverBase;
}

void WriteSetting(const char* key, const char* value) {
  char settingsFile[kPathSize];
  if (!GetSettingsFilePath(settingsFile, sizeof settingsFile)) return;
  WritePrivateProfileStringA(kSection, key, value, settingsFile);
}

void ResetSettingsForTesting() { g_settings = SettingsCache{}; }

}  // namespace patchling
