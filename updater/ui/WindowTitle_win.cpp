/*
 * Converts a title to UTF-16, compares it with what the window already stores, and writes it only
 * when the two differ.
 */
#include "updater/ui/WindowTitle_win.h"

#include <vector>

namespace patchling {

bool SetTitleFromCodePage(HWND window, const char* text, unsigned codePage) {
  // The -1 counts the terminating null, so empty text gives 1 and 0 means failure.
  const int length = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
  if (length <= 0) return false;
  std::vector<wchar_t> wide(static_cast<size_t>(length));
  if (MultiByteToWideChar(codePage, 0, text, -1, wide.data(), length) != length) return false;
  if (StoredTitleOf(window) == wide.data()) return true;
  DefWindowProcW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.data()));
  return true;
}

std::wstring StoredTitleOf(HWND window) {
  wchar_t title[512] = {};
  // Longer titles come back cut to 511 characters, so they never compare equal above and are
  // stored again.
  const int length = InternalGetWindowText(window, title, static_cast<int>(sizeof title / sizeof title[0]));
  return std::wstring(title, length > 0 ? static_cast<size_t>(length) : 0);
}

}  // namespace patchling
