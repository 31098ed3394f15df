// Pictures of windows for people to look at: the window's screen area, saved as a
// PNG under <build root>/screenshots/. Tests assert on state, never on pixels.
#pragma once

#include <windows.h>

#include <string>

namespace testsupport {

// Saves the screen area of the window (and of a second one in front of it, such as a
// message box) as <build root>/screenshots/<name>.png. Gives the window's thread a
// moment to paint first. False when nothing could be saved.
bool SaveWindowScreenshot(HWND window, const std::string& name, HWND alsoShown = nullptr);

// Writes 24-bit RGB rows (top to bottom, 3 * width bytes each) as a PNG file.
bool WritePng(const std::string& path, int width, int height, const unsigned char* rgb);

// Saves 24-bit RGB rows (as WritePng) as <build root>/screenshots/<name>.png.
bool SaveRgbScreenshot(const std::string& name, int width, int height, const unsigned char* rgb);

}  // namespace testsupport
