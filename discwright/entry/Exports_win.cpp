// The exported operations (DiscWright.def): plain C functions over the editor's
// LibraryEntry storage. Nothing is thrown out of them: every failure answers 0 or
// does nothing.
#include <windows.h>

#include <new>

#include "discwright/entry/DiscWrightApi.h"
#include "discwright/entry/EntryObject_win.h"
#include "discwright/entry/Library_win.h"

namespace {

// Entry objects alive; the library's static objects live while it is above zero.
int g_entries = 0;

// Null both for a null self and for storage that holds no object, because its construction failed
// or it was destructed, so the operations below need a single test.
dw::EntryObject* ObjectOf(LibraryEntry* self) {
  return self ? static_cast<dw::EntryObject*>(self->opaque) : nullptr;
}

// Result is deduced from failed alone, not from what the call returns, so a caller whose operation
// returns something other than int must name the type.
template <typename Result, typename Call>
Result Guarded(Result failed, Call call) {
  try {
    return call();
  } catch (...) {
    return failed;
  }
}

template <typename Call>
void GuardedVoid(Call call) {
  try {
    call();
  } catch (...) {
  }
}

}  // namespace

extern "C" {

void __cdecl LibraryEntry_Construct(LibraryEntry* self) {
  if (!self) return;
  // The storage is the caller's and may hold anything. Clearing it before the work that can fail
  // makes later operations on a failed entry find no object.
  self->opaque = nullptr;
  GuardedVoid([&] {
    // A failed start has already stopped the steps it had run, so there is nothing to take down
    // here.
    if (!dw::ensureLibraryStarted()) return;
    dw::EntryObject* object = new (std::nothrow) dw::EntryObject();
    if (!object) {
      // With no other entry alive, no later Destruct would bring the count to zero, so the library
      // is taken down here. With one alive it stays up for that one.
      if (g_entries == 0) dw::shutdownLibrary();
      return;
    }
    self->opaque = object;
    // Counted only once the object is stored, so that each decrement in Destruct matches one
    // increment.
    ++g_entries;
  });
}

void __cdecl LibraryEntry_Destruct(LibraryEntry* self) {
  dw::EntryObject* object = ObjectOf(self);
  if (!object) return;
  // Cleared before the delete, so a second Destruct, or a call that comes in while the object is
  // being destroyed, finds none and the count falls only once.
  self->opaque = nullptr;
  GuardedVoid([&] { delete object; });
  // Must follow the delete, so that the static objects outlive the last entry object. With two
  // entries the first Destruct takes the count from 2 to 1 and leaves the library up; the second
  // reaches 0.
  if (--g_entries == 0) GuardedVoid([] { dw::shutdownLibrary(); });
}

int __cdecl LibraryEntry_Open(LibraryEntry* self, HWND parent, int show, const POINT* position,
                              const char* project) {
  dw::EntryObject* object = ObjectOf(self);
  return object ? Guarded(0, [&] { return object->Open(parent, show, position, project); }) : 0;
}

LRESULT __cdecl LibraryEntry_SendToSheet(LibraryEntry* self, UINT message, WPARAM wParam,
                                         LPARAM lParam) {
  dw::EntryObject* object = ObjectOf(self);
  // LRESULT is named because a plain 0 would deduce int and cut a 64-bit answer to 32 bits.
  return object ? Guarded<LRESULT>(0, [&] { return object->SendToSheet(message, wParam, lParam); })
                : 0;
}

void __cdecl LibraryEntry_PlaceSheet(LibraryEntry* self, HWND after, int x, int y, int cx, int cy,
                                     UINT flags) {
  if (dw::EntryObject* object = ObjectOf(self))
    GuardedVoid([&] { object->PlaceSheet(after, x, y, cx, cy, flags); });
}

void __cdecl LibraryEntry_ShowSheet(LibraryEntry* self, int command) {
  if (dw::EntryObject* object = ObjectOf(self)) GuardedVoid([&] { object->ShowSheet(command); });
}

int __cdecl LibraryEntry_IsSheetVisible(LibraryEntry* self) {
  dw::EntryObject* object = ObjectOf(self);
  return object ? Guarded(0, [&] { return object->IsSheetVisible(); }) : 0;
}

void __cdecl LibraryEntry_SetHostWindow(LibraryEntry* self, HWND hostWindow) {
  if (dw::EntryObject* object = ObjectOf(self))
    GuardedVoid([&] { object->SetHostWindow(hostWindow); });
}

int __cdecl LibraryEntry_IsJobRunning(LibraryEntry* self) {
  dw::EntryObject* object = ObjectOf(self);
  return object ? Guarded(0, [&] { return object->IsJobRunning(); }) : 0;
}

int __cdecl LibraryEntry_StopJob(LibraryEntry* self) {
  // Without an entry object there is no job either: the editor may close.
  dw::EntryObject* object = ObjectOf(self);
  // An exception answers 0, unlike a missing object, as the job may then still be running.
  return object ? Guarded(0, [&] { return object->StopJob(); }) : 1;
}

int __cdecl LibraryEntry_ExportProject(LibraryEntry* self, const char* project) {
  dw::EntryObject* object = ObjectOf(self);
  // Shares the path of LibraryEntry_ExportProjectTo; the null output stands for no path given.
  return object ? Guarded(0, [&] { return object->ExportProjectTo(project, nullptr); }) : 0;
}

int __cdecl LibraryEntry_ExportProjectTo(LibraryEntry* self, const char* project,
                                         const char* output) {
  dw::EntryObject* object = ObjectOf(self);
  return object ? Guarded(0, [&] { return object->ExportProjectTo(project, output); }) : 0;
}

int __cdecl LibraryEntry_ApplyProfile(LibraryEntry* self, const MediaProfile* profile) {
  dw::EntryObject* object = ObjectOf(self);
  return object && profile ? Guarded(0, [&] { return object->ApplyProfile(profile); }) : 0;
}

void __cdecl LibraryEntry_ReadRange(LibraryEntry* self, MediaProfile* profile, const char* project,
                                    int set) {
  dw::EntryObject* object = ObjectOf(self);
  if (object && profile && project)
    GuardedVoid([&] { object->ReadRange(profile, project, set); });
}

void* __cdecl LibraryEntry_GetSheet(LibraryEntry* self) {
  dw::EntryObject* object = ObjectOf(self);
  // void* is named because a bare nullptr would deduce nullptr_t, which an object pointer does not
  // convert to.
  return object ? Guarded<void*>(nullptr, [&] { return object->Sheet(); }) : nullptr;
}

}  // extern "C"
