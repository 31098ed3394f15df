// Window titles in a code page of their own: the built-in title is text in code page
// 936, which an ANSI call would read in the system's code page and show as garbage
// on any other system. The title is converted to UTF-16 and stored as such.
#pragma once

#include <windows.h>

#include <string>

namespace patchling {

// Sets the window's title from text in `codePage` unless it already reads so; false
// when the text cannot be converted. The text is stored by DefWindowProcW directly:
// a WM_SETTEXT through the ANSI window procedure would go back through the system's
// code page and lose what it cannot hold.
bool SetTitleFromCodePage(HWND window, const char* text, unsigned codePage);

// The window's title as stored (UTF-16), without asking its window procedure.
std::wstring StoredTitleOf(HWND window);

}  // namespace patchling
