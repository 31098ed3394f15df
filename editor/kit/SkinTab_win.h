// The skin tab control's part (SkinTab_win.cpp).
#pragma once

#include <windows.h>

#include "editor/kit/SkinControl_win.h"

namespace rskit {

SkinControl* NewTab(HWND hwnd, HMODULE module);

}  // namespace rskit
