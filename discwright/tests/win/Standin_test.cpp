// The editor stand-in: as a process, installed with DiscWright.dll and the kit, it runs
// a script against the library; in this process, its main window answers and logs the
// messages DiscWright sends the editor.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "discwright/entry/DiscWrightApi.h"
#include "testing/support/ChildProcess_win.h"
#include "testing/support/ScratchFolder_win.h"
#include "editor/app/HostLog_win.h"
#include "editor/app/HostWindow_win.h"

namespace {

using testsupport::ScratchFolder;

constexpr DWORD kProcessTimeoutMs = 30000;

// Splits at CR LF. Empty lines in the middle are kept, but a closing CR LF adds no empty line at
// the end. For "a\r\nb" it takes "a", moves start to 3, finds no further break and takes "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // After an unterminated last line this goes past the end of the text, which is what stops the
    // loop.
    start = end + 2;
  }
  return lines;
}

// An installation of the editor: the program, its kit, language module and media library,
// DiscWright.
class StandinProcessTest : public testing::Test {
protected:
  void SetUp() override {
    // A failed ASSERT in SetUp keeps the test body from running against an incomplete
    // installation.
    for (const char* name : {"Reelsmith.exe", "DiscWright.dll", "RsKit.dll", "RsLang.dll", "RsMedia.dll"})
      ASSERT_TRUE(testsupport::CopyBuiltProgram(name, folder_.Path())) << name;
  }

  // Writes the script, runs the editor on it to the end and returns its exit code. EXPECT is used
  // because ASSERT cannot stand in a function that returns a value.
  DWORD Run(const std::string& script) {
    EXPECT_TRUE(testsupport::WriteFileBytes(folder_ / "script.txt", script));
    // A value no test here expects: if the process does not start or end in time and the code is
    // not filled in, the caller's comparison fails too.
    DWORD exitCode = 999;
    testsupport::ChildProcess editor;
    // The paths are quoted so that a scratch folder with spaces in its name still arrives as one
    // argument.
    EXPECT_TRUE(editor.Start(folder_ / "Reelsmith.exe", "/script \"" + (folder_ / "script.txt") +
                                                           "\" /log \"" + (folder_ / "run.log") +
                                                           "\""));
    EXPECT_TRUE(editor.WaitForExit(kProcessTimeoutMs, &exitCode));
    return exitCode;
  }

  ScratchFolder folder_;
};

TEST_F(StandinProcessTest, LoadsDiscWrightDrivesTheEntryObjectAndUnloads) {
  const DWORD exitCode = Run(
      "# an editor session\r\n"
      "load\r\nconstruct\r\nsheet\r\nsethost\r\nisjob\r\nopen\r\nsheet\r\n"
      "newprofile\r\nboxes 1\r\napplyprofile\r\ndeleteprofile\r\nstopjob\r\ndestruct\r\nunload\r\n");
  EXPECT_EQ(exitCode, 0u);
  // The script's "#" line leaves no trace in the log. "sheet" is asked before and after "open" to
  // show the change from null to a visible object. A refused profile, "applyprofile -> 0", is an
  // answer and not a failure, so the count stays 0.
  const std::vector<std::string> expected = {
      "> load", "  loaded, 17 exports bound",
      "> construct", "  constructed",
      "> sheet", "  sheet=null visible=0",
      "> sethost",
      "> isjob", "  isjob -> 0",
      "> open", "  open -> 1",
      "> sheet", "  sheet=object visible=1",
      "> newprofile", "  profile made",
      "> boxes 1",
      "> applyprofile", "  applyprofile -> 0",  // no source: not taken (one box)
      "> deleteprofile", "  profile deleted",
      "> stopjob", "  stopjob -> 1",
      "> destruct", "  destructed",
      "> unload", "  unloaded",
      "end, 0 failed"};
  // The script's lines; the messages the sheet sent the editor are checked apart (their
  // arguments hold window handles).
  std::vector<std::string> script, messages;
  // rfind with position 0 matches only at the start of the line. Messages may fall between any two
  // script lines, so they are sorted out first and the script's own order can be compared exactly.
  for (const std::string& line : Lines(testsupport::FileBytes(folder_ / "run.log")))
    (line.rfind("message ", 0) == 0 ? messages : script).push_back(line);
  EXPECT_EQ(script, expected);
  // Opening: the sheet is placed (its position record), becomes active (68) and asks for
  // the editor's prepared file (2025/71, answered 0).
  auto has = [&](const std::string& start) {
    for (const std::string& m : messages)
      if (m.rfind(start, 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(has("message 2030 sheet=0x")) << messages.size();
  // The space after 68 keeps a longer code that begins with the same digits from matching.
  EXPECT_TRUE(has("message 2030 68 "));
  EXPECT_TRUE(has("message 2025 71 -> 0"));
  // Every start is recorded, a scripted one too.
  EXPECT_NE(testsupport::FileBytes(folder_ / "standin-starts.log").find("/script"), std::string::npos);
}

TEST_F(StandinProcessTest, FailedCommandsAreLoggedAndCountedInTheExitCode) {
  // Three of the four lines fail: construct before any library is loaded, load with a path that
  // does not exist, and the last word. The plain load in between succeeds, and the failures before
  // it do not stop the script.
  const DWORD exitCode = Run("construct\r\nload Z:\\no\\such.dll\r\nload\r\nfrobnicate\r\n");
  EXPECT_EQ(exitCode, 3u);
  const std::string log = testsupport::FileBytes(folder_ / "run.log");
  EXPECT_NE(log.find("> construct\r\n  failed"), std::string::npos) << log;
  EXPECT_NE(log.find("  not loaded: Z:\\no\\such.dll"), std::string::npos) << log;
  // Load alone makes no entry object, and that is what the log reports, even for a word like this
  // one.
  EXPECT_NE(log.find("> frobnicate\r\n  no entry object\r\n  failed"), std::string::npos) << log;
  EXPECT_NE(log.find("end, 3 failed"), std::string::npos) << log;
}

TEST_F(StandinProcessTest, WithoutAScriptItRecordsTheStartAndEnds) {
  // As the updater starts it after an installation: alone in its folder, with "*".
  ScratchFolder alone;
  ASSERT_TRUE(testsupport::CopyBuiltProgram("Reelsmith.exe", alone.Path()));
  DWORD exitCode = 999;
  testsupport::ChildProcess editor;
  ASSERT_TRUE(editor.Start(alone / "Reelsmith.exe", "*"));
  ASSERT_TRUE(editor.WaitForExit(kProcessTimeoutMs, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  // The whole file is compared, so exactly one start may be recorded: the quoted program path,
  // then the argument as given.
  EXPECT_EQ(testsupport::FileBytes(alone / "standin-starts.log"),
            "\"" + (alone / "Reelsmith.exe") + "\" *\r\n");
}

// The main window in this process, sent what DiscWright's sheet sends.
class HostWindowTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(window_.Create(false)); }

  // SendMessageA returns only when the window has handled the message, so the answer is final and
  // the log line is already there for LastLine.
  LRESULT Send(UINT message, WPARAM wParam, const void* lParam) {
    return SendMessageA(window_.Hwnd(), message, wParam, reinterpret_cast<LPARAM>(lParam));
  }
  // With nothing logged it gives an empty string, so a test fails on the comparison instead of
  // calling back() on an empty list.
  std::string LastLine() const { return log_.Lines().empty() ? "" : log_.Lines().back(); }

  // Must stay declared before window_, which is constructed with it; members are also destroyed in
  // reverse, so the log outlives the window.
  reelsmith::HostLog log_;
  reelsmith::HostWindow window_{log_};
};

TEST_F(HostWindowTest, AnswersEachMessageFromItsTableAndLogsItsArguments) {
  // Only these three codes get an answer of their own. Code 97 is left out and answers 0 in the
  // cases below.
  window_.SetAnswer(DW_MSG_SHEET, DW_CODE_FILE_IN_USE, 2);
  window_.SetAnswer(DW_MSG_SHEET, DW_CODE_EXTRA_TYPE_1, 1);
  window_.SetAnswer(DW_MSG_HOST_FORWARD, DW_CODE_FORWARD_76, 5);

  char inUse[DW_FILE_IN_USE_BUFFER] = "Z:\\titles\\out.mpg";
  char sourcePath[] = "Z:\\p\\project.rsp";
  char outputPath[] = "Z:\\p\\project.avi";
  HostRequest request = {sourcePath, outputPath, 1};
  // Filled to the last byte with no terminator: the log must stop at the buffer's size and show
  // exactly that many letters.
  char noTerminator[DW_FILE_IN_USE_BUFFER];
  std::memset(noTerminator, 'a', sizeof noTerminator);

  struct Case {
    UINT message;
    WPARAM code;
    const void* argument;
    LRESULT answer;
    std::string line;
  } const cases[] = {
      {DW_MSG_SHEET, DW_CODE_FILE_IN_USE, inUse, 2, "message 2030 75 \"Z:\\titles\\out.mpg\" -> 2"},
      {DW_MSG_SHEET, DW_CODE_FILE_IN_USE, noTerminator, 2,
       "message 2030 75 \"" + std::string(DW_FILE_IN_USE_BUFFER, 'a') + "\" -> 2"},
      {DW_MSG_SHEET, DW_CODE_EXTRA_TYPE_1, nullptr, 1, "message 2030 77 query -> 1"},
      {DW_MSG_SHEET, DW_CODE_EXTRA_TYPE_2, nullptr, 0, "message 2030 97 query -> 0"},
      {DW_MSG_SHEET, DW_CODE_EXTRA_TYPE_2, &request, 0,
       "message 2030 97 request source=\"Z:\\p\\project.rsp\" output=\"Z:\\p\\project.avi\" range=1"},
      {DW_MSG_HOST_FORWARD, DW_CODE_FORWARD_76, reinterpret_cast<void*>(0x55), 5,
       "message 2027 76 lParam=0x55 -> 5"},
      {DW_MSG_HOST_QUERY, DW_CODE_PREPARED_FILE, nullptr, 0, "message 2025 71 -> 0"},
  };
  // The message has to be sent before LastLine is read, since each case checks the line its own
  // message produced.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Send(c.message, c.code, c.argument), c.answer);
    EXPECT_EQ(LastLine(), c.line);
  }
}

TEST_F(HostWindowTest, NotificationsOfTheSheetAreLoggedWithTheSheetAndItsPosition) {
  HWND sheet = CreateWindowExA(0, "STATIC", "sheet", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(sheet, nullptr);
  const auto sheetValue = static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(sheet));
  char hex[32];
  // The handle is widened to 64 bits first, so the same format fits 32-bit and 64-bit builds.
  wsprintfA(hex, "0x%I64x", sheetValue);
  for (WPARAM code : {DW_CODE_SHEET_CLOSED, DW_CODE_JOB_STARTED, DW_CODE_JOB_ENDED,
                      DW_CODE_USER_MOVE, DW_CODE_SHEET_ACTIVE}) {
    EXPECT_EQ(Send(DW_MSG_SHEET, code, sheet), 0);
    EXPECT_EQ(LastLine(), "message 2030 " + std::to_string(code) + " lParam=" + hex + " -> 0");
  }
  // For the position record wParam carries the sheet's handle where the other messages carry a
  // code. SWP_NOZORDER is 4, hence flags=0x4.
  WINDOWPOS position = {sheet, nullptr, 12, 34, 560, 375, SWP_NOZORDER};
  EXPECT_EQ(SendMessageA(window_.Hwnd(), DW_MSG_SHEET, reinterpret_cast<WPARAM>(sheet),
                         reinterpret_cast<LPARAM>(&position)),
            0);
  EXPECT_EQ(LastLine(), std::string("message 2030 sheet=") + hex +
                            " windowpos x=12 y=34 cx=560 cy=375 flags=0x4");
  // The coordinates travel as 16-bit halves and must be read back signed: -5 is packed as 0xFFFB,
  // which would otherwise show as 65531.
  SendMessageA(window_.Hwnd(), WM_MOVE, 0, MAKELPARAM(-5, 7));
  EXPECT_EQ(LastLine(), "message WM_MOVE x=-5 y=7");
  DestroyWindow(sheet);
}

TEST_F(HostWindowTest, ThePreparedFileAndTheProducedFilesAreHandedOver) {
  // With a file set and a buffer to fill, the query answers 1 and copies the path; without either,
  // the table test above gets 0.
  window_.SetPreparedFile("Z:\\tmp\\export.rsp");
  char buffer[DW_PREPARED_FILE_BUFFER] = {};
  EXPECT_EQ(Send(DW_MSG_HOST_QUERY, DW_CODE_PREPARED_FILE, buffer), 1);
  EXPECT_STREQ(buffer, "Z:\\tmp\\export.rsp");
  EXPECT_EQ(LastLine(), "message 2025 71 -> 1 \"Z:\\tmp\\export.rsp\"");

  ProducedFileBlock block = {};
  block.count = 1;
  block.record.size = sizeof block.record;
  std::strcpy(block.record.path, "Z:\\titles\\title1.mpg");
  block.record.minusOne1 = block.record.minusOne2 = -1;
  // 30000 / 1001 is 29.97002997..., which the log rounds to six decimals as 29.970030.
  block.record.frameRate = 30000.0 / 1001;
  EXPECT_EQ(Send(DW_MSG_HOST_RECORD, DW_CODE_PRODUCED_FILE, &block), 0);
  EXPECT_EQ(LastLine(),
            "message 2026 21 count=1 size=592 path=\"Z:\\titles\\title1.mpg\" rate=29.970030");
}

}  // namespace
