// The folder browser's part (SkinFolderBrowser_win.cpp).
#pragma once

#include <windows.h>

#include "editor/kit/SkinControl_win.h"

namespace rskit {

// Null when its toolbar or tree cannot be made.
SkinControl* NewFolderBrowser(HWND hwnd, HMODULE module);

}  // namespace rskit
