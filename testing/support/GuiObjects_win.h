// How many GDI and USER objects the process holds, for tests that create and destroy
// windows and pictures many times and expect to end where they started.
#pragma once

#include <functional>

namespace testsupport {

struct GuiObjectCounts {
  long gdi = 0;    // GDI objects in use
  long user = 0;   // USER objects: the system's count, or the windows of this thread
  bool operator==(const GuiObjectCounts& o) const { return gdi == o.gdi && user == o.user; }
  bool operator!=(const GuiObjectCounts& o) const { return !(*this == o); }
};

// GetGuiResources where the system answers it. Wine answers 0 there, so the GDI count is
// then taken from its handle table: the table's size less the objects that can still be
// made (every one made is deleted again), and USER objects are counted as the windows of
// the calling thread with all their descendants.
GuiObjectCounts CountGuiObjects();

// The counts around `rounds` runs of `cycle`, after a first run that makes what the system
// makes once per process. False as soon as a run of `cycle` fails (the counts are then not
// all taken).
bool CountAroundCycles(const std::function<bool()>& cycle, int rounds, GuiObjectCounts* before,
                       GuiObjectCounts* after);

}  // namespace testsupport
