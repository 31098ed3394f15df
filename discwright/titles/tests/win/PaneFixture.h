// A title list pane on a recording owner window, with scripted pickers and the kit's
// settings in a scratch folder.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "discwright/host/UiKit.h"
#include "discwright/titles/TitleListPane.h"
#include "editor/kit/kit_test.h"
#include "testing/support/ScratchFolder_win.h"

namespace panetest {

// One message the owner received: 0x0658 notifications and WM_COMMANDs.
struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::string text;                // codes 8 and 11: the text argument
  std::vector<std::string> files;  // WM_COMMAND 2011: the dropped files
  titles::DropRecord drop;
};

class RecordingOwner {
public:
  RecordingOwner();
  ~RecordingOwner();
  HWND Hwnd() const { return hwnd_; }
  std::vector<Received> log;
  // The notification codes received so far (0x0658 only), then forgets the log.
  std::vector<int> TakeCodes();
  void Clear() { log.clear(); }

private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
  HWND hwnd_ = nullptr;
};

class ScriptedPickers : public titles::PanePickers {
public:
  std::string file, folder;
  bool fileChosen = true, folderChosen = true;
  int menuChoice = 0;
  int menusShown = 0;
  int modalDepthSeen = -1;
  std::vector<int> menuIds;
  std::vector<bool> menuEnabled;
  std::string initialPath, filter;
  std::function<bool(MediaProfile*)> format;

  bool ChooseOutputFile(HWND, const std::string& initial, const std::string&,
                        const std::string& f, const std::string&, std::string* chosen) override {
    modalDepthSeen = KitTest_ModalDepth();
    initialPath = initial;
    filter = f;
    if (!fileChosen) return false;
    *chosen = file;
    return true;
  }
  bool ChooseFolder(HWND, std::string* out) override {
    modalDepthSeen = KitTest_ModalDepth();
    if (!folderChosen) return false;
    *out = folder;
    return true;
  }
  bool ChooseOutputFormat(HWND, MediaProfile* profile) override {
    modalDepthSeen = KitTest_ModalDepth();
    return format && format(profile);
  }
  int TrackMenu(HWND, HMENU menu, POINT) override;
};

class PaneTest : public testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the pane (width × height) and, when rows > 0, inserts that many titles.
  void MakePane(int width = 520, int height = 320, int rows = 0);
  void DestroyPane();
  TitleEntry Entry(int i, bool marked = false, bool checked = false) const;
  std::vector<std::string> Names() const;
  std::vector<int> Selected() const;
  void Select(const std::vector<int>& rows);
  int Image(int row) const;
  // A key press on the list, with Ctrl and Shift held as given.
  void Key(UINT vk, bool ctrl = false, bool shift = false);

  testsupport::ScratchFolder settings_;
  RecordingOwner owner_;
  ScriptedPickers pickers_;
  titles::TitleListPane* pane_ = nullptr;
};

}  // namespace panetest
