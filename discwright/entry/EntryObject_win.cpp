#include "discwright/entry/EntryObject_win.h"

#include "discwright/profile/AuthoringConfig.h"
#include "discwright/profile/MediaProfile.h"
#include "discwright/profile/ProjectAnalysis.h"
#include "discwright/sheet/AuthoringSheet.h"

namespace dw {

EntryObject::EntryObject() = default;

EntryObject::~EntryObject() {
  // The sheet's destruction stops a running job and joins its worker before its window,
  // pages and profiles go.
  sheet_.reset();
}

bool EntryObject::EnsureSheet() {
  if (!sheet_) sheet_ = std::make_unique<AuthoringSheet>();
  sheet_->SetHostWindow(hostWindow_);
  return true;
}

HWND EntryObject::SheetWindow() const {
  HWND window = sheet_ ? sheet_->Hwnd() : nullptr;
  return window && IsWindow(window) ? window : nullptr;
}

void* EntryObject::Sheet() const { return sheet_.get(); }

int EntryObject::Open(HWND parent, int show, const POINT* position, const char* project) {
  const bool withProject = project && *project;
  if (withProject && sheet_ && sheet_->IsJobRunning()) return 0;
  EnsureSheet();
  if (!SheetWindow()) {
    if (!sheet_->CreateSheet(parent)) {
      sheet_.reset();
      return 0;
    }
  }
  if (withProject) {
    // The project becomes the sheet's title; its output goes beside the default output
    // folder (the user changes it on the pages).
    sheet_->OpenSource(project, nullptr);
  } else {
    AuthoringConfig& config = TheAuthoringConfig();
    if (config.lastSourceFile[0] && !sheet_->Current().sourcePath[0]) {
      sheet_->OpenSource(config.lastSourceFile, config.lastOutputFile);
      config.secondOutputText[0] = '\0';
    }
  }
  HWND window = SheetWindow();
  if (!window) return 0;
  if (position) SetWindowPos(window, nullptr, position->x, position->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (show) ShowWindow(window, SW_SHOW);
  return 1;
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
  hostWindow_ = hostWindow;
  EnsureSheet();
}

int EntryObject::IsJobRunning() const { return sheet_ && sheet_->IsJobRunning() ? 1 : 0; }

// Without a sheet or an output page there is no job to stop: the editor may close.
int EntryObject::StopJob() { return sheet_ ? sheet_->AskStop() : 1; }

int EntryObject::ExportProjectTo(const char* project, const char* output) {
  if (!project || !*project || !SheetWindow() || sheet_->IsJobRunning()) return 0;
  const int result = sheet_->OpenSource(project, output && *output ? output : nullptr);
  if (result) SetForegroundWindow(SheetWindow());
  return result;
}

int EntryObject::ApplyProfile(const MediaProfile* profile) {
  // The profile a job is writing is never replaced under it.
  if (!profile || !SheetWindow() || sheet_->IsJobRunning()) return 0;
  return sheet_->LoadProfile(*profile);
}

void EntryObject::ReadRange(MediaProfile* profile, const char* project, int set) {
  // Works on the editor's profile alone: no sheet is needed.
  if (profile && project) readRange(*profile, project, set);
}

}  // namespace dw
