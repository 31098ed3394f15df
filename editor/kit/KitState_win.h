// State shared by the kit's services: where it lives, its settings folder and file,
// the editor's main window.
#pragma once

#include <windows.h>

#include <cstddef>

namespace rskit {

// The folder of RsKit.dll, without a trailing backslash.
const char* KitFolder();
// The settings folder: the test override, else "Configs" beside the kit.
const char* SettingsFolder();
void SetSettingsFolder(const char* folder);  // NULL: the default
// The kit's own settings file in the settings folder.
const char* SettingsFile();

HWND MainWindow();
void SetMainWindow(HWND window);

// Bounded copy that always terminates; false (and "" when cap > 0) when it does not fit.
bool CopyWhole(char* buf, size_t cap, const char* text);

// The language module's state (Language_win.cpp), reset by the test hooks.
void SetLanguageModulePath(const char* path);
// Message boxes, modal brackets and help records (MessageBox_win.cpp, Modal_win.cpp).
void ResetMessageBoxes();
void ResetModal();
void ResetHelp();

}  // namespace rskit
