// The entry object behind one LibraryEntry: what the editor drives DiscWright through.
// It owns the authoring sheet once one exists (from the first Open or SetHostWindow); an
// operation that needs the sheet's window answers 0, or does nothing, while there is none.
#pragma once

#include <windows.h>

#include <memory>

#include "discwright/entry/DiscWrightApi.h"

namespace dw {

class AuthoringSheet;

class EntryObject {
public:
  EntryObject();
  // A job still writing is stopped without a question and its worker joined first.
  ~EntryObject();
  EntryObject(const EntryObject&) = delete;
  EntryObject& operator=(const EntryObject&) = delete;

  int Open(HWND parent, int show, const POINT* position, const char* project);
  LRESULT SendToSheet(UINT message, WPARAM wParam, LPARAM lParam);
  void PlaceSheet(HWND after, int x, int y, int cx, int cy, UINT flags);
  void ShowSheet(int command);
  int IsSheetVisible() const;
  void SetHostWindow(HWND hostWindow);
  int IsJobRunning() const;
  int StopJob();
  int ExportProjectTo(const char* project, const char* output);
  int ApplyProfile(const MediaProfile* profile);
  void ReadRange(MediaProfile* profile, const char* project, int set);
  void* Sheet() const;

  // The editor's window that the sheet sends its messages to (NULL: none).
  HWND HostWindow() const { return hostWindow_; }

private:
  HWND SheetWindow() const;
  bool EnsureSheet();

  HWND hostWindow_ = nullptr;
  std::unique_ptr<AuthoringSheet> sheet_;
};

}  // namespace dw
