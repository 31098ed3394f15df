/*
 * Counts the GDI and USER objects in use, so that a test can compare the numbers before and after
 * repeated work. Each number comes from the system first, and one that comes back as 0 is counted
 * by hand instead.
 */
#include "testing/support/GuiObjects_win.h"

#include <windows.h>

#include <vector>

namespace testsupport {
namespace {

// Wine's GDI handle table holds at most this many objects; more is never asked for.
constexpr long kGdiTableSize = 65536;

// Makes empty regions until creation fails or the table size is reached. If 65000 could be made,
// 65536 - 65000 = 536 were in use already.
long GdiObjectsFromTheTable() {
  std::vector<HRGN> made;
  made.reserve(kGdiTableSize);
  while (static_cast<long>(made.size()) < kGdiTableSize) {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (!region) break;
    made.push_back(region);
  }
  // Deleted only after counting, since a freed handle could be handed out again and the loop would
  // not fill the table.
  for (HRGN region : made) DeleteObject(region);
  return kGdiTableSize - static_cast<long>(made.size());
}

BOOL CALLBACK CountChild(HWND, LPARAM count) {
  ++*reinterpret_cast<long*>(count);
  return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND window, LPARAM count) {
  ++*reinterpret_cast<long*>(count);
  // This call already visits descendants at every depth, so CountChild does not recurse.
  EnumChildWindows(window, CountChild, count);
  return TRUE;
}

}  // namespace

GuiObjectCounts CountGuiObjects() {
  GuiObjectCounts counts;
  counts.gdi = static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
  counts.user = static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
  if (counts.gdi == 0) counts.gdi = GdiObjectsFromTheTable();
  if (counts.user == 0) EnumThreadWindows(GetCurrentThreadId(), CountTopLevel,
                                          reinterpret_cast<LPARAM>(&counts.user));
  return counts;
}

bool CountAroundCycles(const std::function<bool()>& cycle, int rounds, GuiObjectCounts* before,
                       GuiObjectCounts* after) {
  if (!cycle()) return false;
  *before = CountGuiObjects();
  for (int i = 0; i < rounds; ++i) {
    if (!cycle()) return false;
  }
  *after = CountGuiObjects();
  return true;
}

}  // namespace testsupport
