// Start-up of Patchling.exe as a real process in a scratch installation, with the
// stand-in editor beside it recording how it was started.
#include <gtest/gtest.h>

#include "updater/tests/win/TestSupport.h"
#include "updater/ui/WindowTitle_win.h"
#include "updater/framework/Handle.h"

using namespace patchling;

namespace {

constexpr DWORD kExitTimeoutMs = 20000;
constexpr char kDvdEvent[] = "@RSM-DVD Update@\r\n";
constexpr char kPlainEvent[] = "@RSM Update@\r\n";

class StartupTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(CopyBuiltProgram("Patchling.exe", folder_.Path()));
    ASSERT_TRUE(CopyBuiltProgram("Reelsmith.exe", folder_.Path()));
    // Any check goes to a closed loopback port, never to the built-in host.
    ASSERT_TRUE(WriteFileBytes(folder_ / "Configs/Patchling.cfg",
                               "[Patchling]\r\nServer=http://127.0.0.1:1/patchling/\r\n"));
  }

  std::string Program() const { return folder_ / "Patchling.exe"; }
  std::string EditorLog() const { return folder_ / "standin-starts.log"; }
  void AddDiscWright() { ASSERT_TRUE(WriteFileBytes(folder_ / "DiscWright.dll", "MZ")); }

  // Runs Patchling with the arguments to its end.
  void RunToExit(const std::string& arguments) {
    ChildProcess patchling;
    ASSERT_TRUE(patchling.Start(Program(), arguments));
    ASSERT_TRUE(patchling.WaitForExit(kExitTimeoutMs)) << "Patchling " << arguments << " kept running";
  }

  // Whether the stand-in editor was started. Patchling does not wait for it, but it
  // is on its way once Patchling has ended: a short wait tells a start that never
  // came, a longer one lets a slow start arrive.
  bool EditorStarted(bool expected = true) { return WaitForFile(EditorLog(), expected ? 8000 : 2000); }

  ScratchFolder folder_;
};

TEST_F(StartupTest, InstallModeWithNothingStagedStartsTheEditorWithAStar) {
  for (const char* arguments : {"/U", "-u", "/Update", "/u -rsm"}) {
    SCOPED_TRACE(arguments);
    DeleteFileA(EditorLog().c_str());
    RunToExit(arguments);
    ASSERT_TRUE(EditorStarted());
    std::string log;
    ASSERT_TRUE(ReadFileBytes(EditorLog(), log));
    EXPECT_EQ(log, "\"" + (folder_ / "Reelsmith.exe") + "\" *\r\n");
  }
}

TEST_F(StartupTest, OldCopyIsRemovedAtEveryStart) {
  ASSERT_TRUE(WriteFileBytes(folder_ / "Patchling.old", "old program"));
  RunToExit("/U");
  EXPECT_FALSE(FileIsThere(folder_ / "Patchling.old"));

  ASSERT_TRUE(WriteFileBytes(folder_ / "Patchling.old", "old program"));
  ChildProcess patchling;
  ASSERT_TRUE(patchling.Start(Program(), ""));
  HWND window = patchling.WaitForWindow(kExitTimeoutMs, true);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(FileIsThere(folder_ / "Patchling.old"));
  PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(patchling.WaitForExit(kExitTimeoutMs));
}

TEST_F(StartupTest, SecondInstanceOfTheSameFlavourEndsSilently) {
  struct Case {
    const char* heldEvent;
    bool discWright;
    const char* arguments;
    bool duplicate;
  } cases[] = {
      {kDvdEvent, true, "/U", true},
      // Plain by DiscWright.dll's absence, but the guard still uses the DVD name...
      {kDvdEvent, false, "/U", true},
      // ...so it does not collide with an instance started with -rsm.
      {kPlainEvent, false, "/U", false},
      {kPlainEvent, true, "/U", false},
      {kPlainEvent, true, "/U -rsm", true},
      {kDvdEvent, true, "/U -rsm", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.heldEvent == kDvdEvent ? "DVD" : "plain") + " event held, " +
                 (c.discWright ? "with" : "without") + " DiscWright.dll, " + c.arguments);
    DeleteFileA((folder_ / "DiscWright.dll").c_str());
    if (c.discWright) AddDiscWright();
    DeleteFileA(EditorLog().c_str());
    ASSERT_TRUE(WriteFileBytes(folder_ / "Patchling.old", "old program"));

    UniqueHandle runningInstance(CreateEventA(nullptr, FALSE, FALSE, c.heldEvent));
    ASSERT_TRUE(runningInstance.IsValid());
    RunToExit(c.arguments);
    EXPECT_EQ(EditorStarted(!c.duplicate), !c.duplicate);
    // The duplicate test comes before the removal of the old copy.
    EXPECT_EQ(FileIsThere(folder_ / "Patchling.old"), c.duplicate);
  }
}

TEST_F(StartupTest, FlavourFollowsTheCommandLineAndDiscWright) {
  struct Case {
    bool discWright;
    const char* arguments;
    const wchar_t* title;  // the built-in title read from code page 936, on any system
  } cases[] = {
      {true, "", L"ReelsmithDVD\u7F51\u7EDC\u66F4\u65B0"},
      {false, "", L"Reelsmith\u7F51\u7EDC\u66F4\u65B0"},
      {true, "-rsm", L"Reelsmith\u7F51\u7EDC\u66F4\u65B0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.discWright ? "with" : "without") + " DiscWright.dll, '" +
                 c.arguments + "'");
    DeleteFileA((folder_ / "DiscWright.dll").c_str());
    if (c.discWright) AddDiscWright();
    ChildProcess patchling;
    ASSERT_TRUE(patchling.Start(Program(), c.arguments));
    HWND window = patchling.WaitForWindow(kExitTimeoutMs, true);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(StoredTitleOf(window) == c.title);
    PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(patchling.WaitForExit(kExitTimeoutMs));
  }
}

}  // namespace
