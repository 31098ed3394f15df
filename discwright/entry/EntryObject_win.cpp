#include "discwright/entry/EntryObject_win.h"

namespace dw {

// The authoring sheet is not part of the library yet: no sheet object, no window. Each
// operation gives the answer the entry interface defines for that state.

HWND EntryObject::SheetWindow() const { return nullptr; }

void* EntryObject::Sheet() const { return nullptr; }

int EntryObject::Open(HWND parent, int show, const POINT* position, const char* project) {
  // Without a sheet whose window can be created there is nothing to open.
  return 0;
}

LRESULT EntryObject::SendToSheet(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND sheet = SheetWindow();
  return sheet ? SendMessageA(sheet, message, wParam, lParam) : 0;
}

void EntryObject::PlaceSheet(HWND after, int x, int y, int cx, int cy, UINT flags) {
  if (HWND sheet = SheetWindow()) SetWindowPos(sheet, after, x, y, cx, cy, flags);
}

void EntryObject::ShowSheet(int command) {
  if (HWND sheet = SheetWindow()) ShowWindow(sheet, command);
}

int EntryObject::IsSheetVisible() const {
  HWND sheet = SheetWindow();
  return sheet && IsWindowVisible(sheet) ? 1 : 0;
}

void EntryObject::SetHostWindow(HWND hostWindow) {
  // Kept here and handed to the sheet, through which every message to the editor goes.
  hostWindow_ = hostWindow;
}

int EntryObject::IsJobRunning() const { return 0; }

// Without a sheet or an output page there is no job to stop: the editor may close.
int EntryObject::StopJob() { return 1; }

int EntryObject::ExportProjectTo(const char* project, const char* output) { return 0; }

int EntryObject::ApplyProfile(const MediaProfile* profile) { return 0; }

void EntryObject::ReadRange(MediaProfile* profile, const char* project, int set) {}

}  // namespace dw
