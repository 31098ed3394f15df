// The whole update cycle as a user meets it, against a real web server: Patchling
// checks, shows the notes and the size, downloads when Download is pressed, and the
// next start in install mode puts the files in place and starts the editor again.
//
// scripts/test prepares everything and says where through the environment:
//   PATCHLING_E2E_SAMPLE  folder with installed/ (version 1.0) and release/ (1.1)
//   PATCHLING_E2E_SERVER  http://127.0.0.1:<port>/ of nginx serving the trees
//                         good/, tampered-file/, forged-digest/, tampered-manifest/
// scripts/run shows the good cycle to people with the same test and three more:
//   PATCHLING_E2E_INSTALL      installation folder to use and keep (else a scratch one)
//   PATCHLING_E2E_SCREENSHOTS  when set, a screenshot of each step (build/screenshots/)
//   PATCHLING_E2E_PAUSE_MS     a pause after each step, so that people can follow
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "testing/support/Screenshot_win.h"
#include "updater/tests/win/TestSupport.h"
#include "updater/resources/resource.h"

using namespace patchling;

using testsupport::SaveWindowScreenshot;

namespace {

constexpr DWORD kStepTimeoutMs = 60000;

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string WindowsPath(const std::string& linuxPath) {
  std::string path = "Z:" + linuxPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// Relative names of every file under folder, '\' separated.
void ListFiles(const std::string& folder, const std::string& prefix, std::vector<std::string>& names) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (found.cFileName[0] == '.') continue;
    const std::string name = prefix + found.cFileName;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ListFiles(folder + "\\" + found.cFileName, name + "\\", names);
    } else {
      names.push_back(name);
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

void CopyTree(const std::string& from, const std::string& to) {
  std::vector<std::string> names;
  ListFiles(from, "", names);
  for (const std::string& name : names) {
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(from + "\\" + name, bytes)) << name;
    ASSERT_TRUE(WriteFileBytes(to + "\\" + name, bytes)) << name;
  }
}

std::string ItemText(HWND window, int id) {
  char text[1024] = {};
  GetDlgItemTextA(window, id, text, sizeof text);
  return text;
}

// Waits until the condition holds, checking every 50 ms.
template <typename Condition>
bool WaitFor(Condition condition, DWORD timeoutMs = kStepTimeoutMs) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(50);
  }
  return true;
}

class UpdateCycleTest : public testing::Test {
protected:
  void SetUp() override {
    sample_ = Environment("PATCHLING_E2E_SAMPLE");
    server_ = Environment("PATCHLING_E2E_SERVER");
    ASSERT_FALSE(sample_.empty() || server_.empty())
        << "run through scripts/test, which publishes the sample release and serves it";
    installed_ = WindowsPath(sample_ + "/installed");
    release_ = WindowsPath(sample_ + "/release");
    const std::string kept = Environment("PATCHLING_E2E_INSTALL");
    folder_ = kept.empty() ? scratch_.Path() : WindowsPath(kept);
    DeleteTree(folder_);
    CreateDirectoryA(folder_.c_str(), nullptr);
    CopyTree(installed_, folder_);
    pauseMs_ = static_cast<DWORD>(std::atoi(Environment("PATCHLING_E2E_PAUSE_MS").c_str()));
    screenshots_ = !Environment("PATCHLING_E2E_SCREENSHOTS").empty();
  }

  std::string Installed(const std::string& relative) const {
    std::string path = folder_ + "\\" + relative;
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    return path;
  }

  // A step people may want to see: printed, and shown for a moment when asked.
  void Step(HWND window, const char* name, const std::string& what) {
    std::printf("run: %s\n", what.c_str());
    std::fflush(stdout);
    if (screenshots_ && window) SaveWindowScreenshot(window, name);
    if (pauseMs_) Sleep(pauseMs_);
  }

  void UseServerTree(const std::string& tree) {
    ASSERT_TRUE(WriteFileBytes(Installed("Configs/Patchling.cfg"),
                               "[Patchling]\r\nServer=" + server_ + tree + "/patchling/\r\n"));
  }

  // Starts Patchling interactively and waits for the check to end in the state
  // that offers a download.
  HWND StartAndCheck(ChildProcess& patchling) {
    EXPECT_TRUE(patchling.Start(Installed("Patchling.exe"), ""));
    HWND window = patchling.WaitForWindow(kStepTimeoutMs, true);
    EXPECT_NE(window, nullptr);
    if (!window) return nullptr;
    const bool offered = WaitFor([&] {
      return IsWindowEnabled(GetDlgItem(window, IDC_BUTTON1)) &&
             ItemText(window, IDC_BUTTON1) == "Download";
    });
    EXPECT_TRUE(offered) << "status: " << ItemText(window, IDC_STATUS);
    return offered ? window : nullptr;
  }

  void Close(ChildProcess& patchling, HWND window) {
    PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(patchling.WaitForExit(kStepTimeoutMs));
  }

  void Install() {
    ChildProcess installer;
    ASSERT_TRUE(installer.Start(Installed("Patchling.exe"), "/U"));
    ASSERT_TRUE(installer.WaitForExit(kStepTimeoutMs));
  }

  bool SameBytes(const std::string& a, const std::string& b) {
    std::string first, second;
    return ReadFileBytes(a, first) && ReadFileBytes(b, second) && first == second;
  }

  std::string sample_, server_, installed_, release_;
  ScratchFolder scratch_;
  std::string folder_;
  DWORD pauseMs_ = 0;
  bool screenshots_ = false;
};

TEST_F(UpdateCycleTest, SignedReleaseIsCheckedDownloadedAndInstalled) {
  UseServerTree("good");
  ChildProcess patchling;
  HWND window = StartAndCheck(patchling);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ItemText(window, IDC_STATUS).rfind("A newer version is available. (total size: ", 0), 0u)
      << ItemText(window, IDC_STATUS);
  const std::string notes = ItemText(window, IDC_TEXTBOX);
  EXPECT_NE(notes.find("Reelsmith 1.1 brings faster effects"), std::string::npos) << notes;
  EXPECT_NE(notes.find("1. Effects render twice as fast."), std::string::npos) << notes;
  Step(window, "run-1-update-available", "the check found the signed release: " + ItemText(window, IDC_STATUS));

  PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_BUTTON1, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(window, IDC_BUTTON1)));
  ASSERT_TRUE(WaitFor([&] { return ItemText(window, IDC_STATUS) == "Update has been successfully installed."; }))
      << "status: " << ItemText(window, IDC_STATUS);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, IDC_BUTTON1)));
  EXPECT_TRUE(FileIsThere(Installed("rsm/@update@.log")));
  Step(window, "run-2-staged", "Download pressed: every file verified and staged in rsm\\, marker written");
  Close(patchling, window);

  Install();
  ASSERT_TRUE(WaitForFile(Installed("standin-starts.log"), 10000));
  std::string starts;
  ASSERT_TRUE(ReadFileBytes(Installed("standin-starts.log"), starts));
  EXPECT_EQ(starts, "\"" + (Installed("Reelsmith.exe")) + "\" *\r\n");
  Step(nullptr, "", "Patchling /U installed the staged files and started the editor: " + starts.substr(0, starts.size() - 2));

  std::vector<std::string> released;
  ListFiles(release_, "", released);
  ASSERT_GE(released.size(), 6u);
  for (const std::string& name : released) {
    EXPECT_TRUE(SameBytes(release_ + "\\" + name, Installed(name))) << name;
  }
  // The running program was moved aside; the next start removes it.
  EXPECT_TRUE(FileIsThere(Installed("Patchling.old")));
  EXPECT_FALSE(FileIsThere(Installed("rsm/@update@.log")));
  std::vector<std::string> leftInStaging;
  ListFiles(Installed("rsm"), "", leftInStaging);
  EXPECT_TRUE(leftInStaging.empty());
  EXPECT_FALSE(FolderIsThere(Installed("rsm/Language")));

  Install();
  EXPECT_FALSE(FileIsThere(Installed("Patchling.old")));
  Step(nullptr, "", "the next start removed Patchling.old");
}

TEST_F(UpdateCycleTest, TamperedServerTreesInstallNothing) {
  struct Case {
    const char* tree;
    bool offered;  // whether the check still offers files
  } cases[] = {
      {"tampered-file", true},       // a packed file changed after publishing
      {"forged-digest", true},       // MD5 right, SHA-256 wrong, manifest re-signed
      {"tampered-manifest", false},  // manifest changed after signing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    UseServerTree(c.tree);
    ChildProcess patchling;
    if (c.offered) {
      HWND window = StartAndCheck(patchling);
      ASSERT_NE(window, nullptr);
      PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_BUTTON1, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(window, IDC_BUTTON1)));
      EXPECT_TRUE(WaitFor([&] { return ItemText(window, IDC_STATUS) == "Update failed."; }))
          << "status: " << ItemText(window, IDC_STATUS);
      Close(patchling, window);
    } else {
      ASSERT_TRUE(patchling.Start(Installed("Patchling.exe"), ""));
      HWND window = patchling.WaitForWindow(kStepTimeoutMs, true);
      ASSERT_NE(window, nullptr);
      EXPECT_TRUE(WaitFor([&] { return ItemText(window, IDC_BUTTON1) == "Retry"; }))
          << "status: " << ItemText(window, IDC_STATUS);
      EXPECT_EQ(ItemText(window, IDC_STATUS), "Update failed.");
      Close(patchling, window);
    }
    EXPECT_FALSE(FileIsThere(Installed("rsm/@update@.log")));
    Install();
    std::vector<std::string> installed;
    ListFiles(installed_, "", installed);
    for (const std::string& name : installed) {
      EXPECT_TRUE(SameBytes(installed_ + "\\" + name, Installed(name))) << name;
    }
  }
}

}  // namespace
