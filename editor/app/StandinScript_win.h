// The stand-in editor's script: one command a line, run in order on the window's
// thread, each logged with what DiscWright answered. '#' starts a comment line.
//
//   load [dll]              LoadLibraryA (default: DiscWright.dll beside the program) and
//                           bind every export by name; unload: StopJob + Destruct if
//                           needed, then FreeLibrary
//   construct, destruct     the entry object (the editor's LibraryEntry storage)
//   sethost [none]          SetHostWindow(main window or NULL)
//   open [project]          Open(main window, SW_SHOW, (100, 80), project or NULL)
//   export project [out]    ExportProject / ExportProjectTo
//   send msg wParam lParam  SendToSheet
//   place x y cx cy, show n PlaceSheet, ShowSheet
//   sheet, isjob, stopjob   GetSheet + IsSheetVisible, IsJobRunning, StopJob
//   newprofile, applyprofile, readrange project set, deleteprofile
//   answer msg code value   the answer to a message from DiscWright (2030 75/77/97,
//                           2027 75/76); prepared path: the answer to 2025/71
//   settings folder         the kit's settings folder (tests)
//   boxes answer...         script the kit's message boxes with these answers
//   pump ms                 handle messages for a while
//   click id                press a button of the sheet or of its pages (WM_COMMAND)
//   check id 0|1            set a check box of the sheet or its pages, then its click
//   waitjob ms              handle messages until the job ends (fails after ms)
//   waitsize file bytes ms  handle messages until the file holds that many bytes
//   filesize file           log the file's size (-1: none)
//   ping count gapms        send the sheet count messages, gap apart; log the slowest answer
//   picture file.png        the sheet's screen area as a picture
//   stamps                  from now on each log line starts with "@SECONDS " (the
//                           performance counter since this command), for benchmarks
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "discwright/entry/DiscWrightApi.h"
#include "editor/app/DiscWrightLibrary_win.h"
#include "editor/app/HostLog_win.h"
#include "editor/app/HostWindow_win.h"

namespace reelsmith {

// Splits a line into words; "double quotes" keep spaces (no escapes: Windows paths).
std::vector<std::string> SplitWords(const std::string& line);

class StandinScript {
public:
  StandinScript(HostLog& log, HostWindow& window, std::string programFolder);
  ~StandinScript();
  StandinScript(const StandinScript&) = delete;
  StandinScript& operator=(const StandinScript&) = delete;

  // Runs one line; false when the command failed or is unknown (logged either way).
  bool Run(const std::string& line);
  // As the editor closes: stops the job, destroys the entry object, unloads.
  void Finish();
  int Failures() const { return failures_; }

private:
  bool Command(const std::vector<std::string>& words);
  bool EntryCall(const std::vector<std::string>& words);
  bool NeedEntry();
  HWND SheetWindow();
  HMODULE Kit();

  HostLog& log_;
  HostWindow& window_;
  std::string programFolder_;
  DiscWrightLibrary library_;
  LibraryEntry entry_ = {nullptr};
  bool constructed_ = false;
  MediaProfile* profile_ = nullptr;
  HMODULE kit_ = nullptr;
  int failures_ = 0;
};

}  // namespace reelsmith
