// The main window under Wine, driven like a user drives it, against a loopback update
// server: checking, offering, downloading, stopping, closing, time-outs, layout, help
// and links. Each state also leaves a screenshot under build/screenshots/.
#include "updater/ui/UpdateDialog_win.h"

#include <commctrl.h>
#include <htmlhelp.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include <mutex>
#include <cstring>
#include <string>
#include <vector>

#include "testing/support/LoopbackServer_win.h"
#include "testing/support/Screenshot_win.h"
#include "updater/tests/win/TestSupport.h"
#include "updater/tests/win/WindowTexts.h"
#include "updater/tests/win/UpdateDialogHarness.h"
#include "updater/engine/Settings_win.h"
#include "updater/engine/Texts_win.h"
#include "updater/resources/resource.h"
#include "updater/transfer/Md5.h"
#include "updater/ui/HelpAndLinks_win.h"

using namespace patchling;

using testsupport::LoopbackServer;
using testsupport::LoopbackResponse;
using testsupport::HttpOk;
using testsupport::SaveWindowScreenshot;

namespace {

// The line that frames the notes in a DVD manifest. It fits because ScratchInstallation sets the
// DVD flavour; the plain flavour expects another one, as the process test at the end shows.
constexpr char kMarker[] = "@RSM-DVD Update@\r\n";
// The built-in title as the window shows it on any system: read from code page 936.
const std::wstring kShownTitle = L"ReelsmithDVD\u7F51\u7EDC\u66F4\u65B0";
// The longest wait for a step of a normal run. The waits poll and return as soon as their
// condition holds, so a generous limit costs time only in a failing test.
constexpr DWORD kFlowTimeoutMs = 15000;

// The texts of the window, as the built-in string table has them.
using namespace window_texts;
constexpr char kHintDownload[] = "Press \"Download\" to download update files.";
constexpr char kHintRetry[] = "Press \"Retry\" to update again.";
constexpr char kHintDownloadAgain[] = "Press \"Download\" to download again.";
constexpr char kAllDownloaded[] =
    "You have downloaded all the update files.\n\nPlease restart the editor to install the new "
    "update.\n";

std::string Md5Of(const std::string& data) {
  // 32 hexadecimal digits and the terminating null.
  char digest[33];
  Md5Hex(data.data(), data.size(), digest);
  return digest;
}

// Makes repeatable test data from a linear congruential generator. Different seeds give different
// files, so a mix-up between two of them shows in a comparison. The arithmetic relies on unsigned
// 32-bit wrap-around.
std::string Pattern(size_t size, unsigned seed) {
  std::string data(size, '\0');
  uint32_t state = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1664525u + 1013904223u;
    // Takes the top byte, because the low bits of a generator modulo a power of two repeat after
    // short periods.
    data[i] = static_cast<char>(state >> 24);
  }
  return data;
}

// Rebuilds the stamp that the window writes to UpdateTime, in UTC. It is not a true day count, as
// a year has 365 days and a month 30: 15 March 2024 gives 24 * 365 + 3 * 30 + 15 = 8865, while 31
// January and 1 February of a year both add 61. The tests compare it as text, so the formula has
// to match the window's exactly.
int TodaysStamp() {
  SYSTEMTIME now;
  GetSystemTime(&now);
  return (now.wYear - 2000) * 365 + now.wMonth * 30 + now.wDay;
}

// What help and links would have opened; filled on the window's thread.
struct ShellRecord {
  // The window's thread appends while the test thread counts. Tests wait for the expected count
  // through HelpCount or LinkCount first and index the vectors afterwards.
  std::mutex lock;
  std::vector<std::string> helpFiles;
  std::vector<HWND> helpOwners;
  std::vector<UINT> helpCommands;
  std::vector<std::string> openedLinks;
  std::vector<std::string> linkVerbs;
  std::vector<INT> linkShows;

  size_t HelpCount() {
    std::lock_guard<std::mutex> hold(lock);
    return helpFiles.size();
  }
  size_t LinkCount() {
    std::lock_guard<std::mutex> hold(lock);
    return openedLinks.size();
  }
};
ShellRecord g_shell;

// Stands in for HtmlHelpA, so no help viewer opens. The three vectors grow together, so one index
// describes one call.
HWND WINAPI RecordHelp(HWND owner, LPCSTR file, UINT command, DWORD_PTR data) {
  std::lock_guard<std::mutex> hold(g_shell.lock);
  g_shell.helpFiles.push_back(file ? file : "<null>");
  g_shell.helpOwners.push_back(owner);
  // A call with extra data is recorded as 0xFFFF, which makes a later comparison with
  // HH_DISPLAY_TOPIC fail without a fourth vector.
  g_shell.helpCommands.push_back(data == 0 ? command : 0xFFFF);
  return nullptr;
}

HINSTANCE WINAPI RecordShellExecute(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                                    LPCSTR folder, INT show) {
  std::lock_guard<std::mutex> hold(g_shell.lock);
  g_shell.openedLinks.push_back(file ? file : "<null>");
  // Parameters or a folder leave a trace in the verb. A test that expects plain "open" thereby
  // also checks that neither was passed.
  g_shell.linkVerbs.push_back(std::string(verb ? verb : "<null>") + (parameters ? "+parameters" : "") +
                              (folder ? "+folder" : ""));
  g_shell.linkShows.push_back(show);
  // ShellExecute reports success with a value above 32, so 42 reads as a link that was opened.
  return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
}

class UpdateDialogTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Running());
    // Needs the running server, whose URL it writes, and has to come before Open, because
    // DialogHost looks up the server base before it starts the window's thread.
    ASSERT_TRUE(UseUpdateServer(install_, server_.Url("/patchling/")));
    {
      // g_shell is a global that outlives the fixture, so calls recorded by an earlier test are
      // dropped here.
      std::lock_guard<std::mutex> hold(g_shell.lock);
      g_shell.helpFiles.clear();
      g_shell.helpOwners.clear();
      g_shell.helpCommands.clear();
      g_shell.openedLinks.clear();
      g_shell.linkVerbs.clear();
      g_shell.linkShows.clear();
    }
    g_htmlHelp = RecordHelp;
    g_shellExecute = RecordShellExecute;
  }

  void TearDown() override {
    // The window goes first: while its thread runs it may still call through the two function
    // pointers that are put back below.
    host_.reset();
    g_htmlHelp = HtmlHelpA;
    g_shellExecute = ShellExecuteA;
  }

  // Lists a file in the manifest and serves it stored (unpacked), as `how` says.
  void Offer(const std::string& file, const std::string& data, LoopbackResponse how = {},
             const std::string& comment = "") {
    // Replaces the response's bytes, so a caller uses `how` only for the manner of delivery, such
    // as piece size, delay or gate. The manifest entry made below carries the true size and digest
    // of the data, which makes the download valid unless the test changes the route afterwards.
    how.bytes = HttpOk(data);
    server_.Route("/patchling/dvd/" + file, std::move(how));
    List(file, static_cast<int32_t>(data.size()), Md5Of(data), comment);
  }

  // Lists a file in the manifest without serving it.
  void List(const std::string& file, int32_t size, const std::string& md5,
            const std::string& comment = "", const char* version = "1.1.0.0") {
    // Entries pile up in items_ until a test clears it, so a test that loops over cases has to
    // empty it at the start of each round or it will offer the files of the round before.
    items_ += "[Item]\r\nFile=" + file + "\r\nMD5=" + md5 + "\r\nSize=" + std::to_string(size) +
              "\r\nVersion=" + version + "\r\n";
    if (!comment.empty()) items_ += "Comment=" + comment + "\r\n";
  }

  // Puts the manifest together as marker, notes, marker, items. It copies items_ as it is now, so
  // Offer and List have to come first; a later entry reaches the server only with another Publish.
  // Publishing again replaces the earlier answer on the same route.
  void Publish(const std::string& notes, LoopbackResponse how = {}) {
    how.bytes = HttpOk(std::string(kMarker) + notes + "\r\n" + kMarker + items_);
    server_.Route("/patchling/dvd.php", std::move(how));
  }

  // Reset host_ before opening a second window: make_unique builds the new host before the
  // assignment destroys the old one, and the old destructor would clear the global pointer that
  // the new host has just set. A failing ASSERT leaves only this method, so the caller goes on.
  void Open(bool quiet = false) {
    host_ = std::make_unique<DialogHost>(quiet);
    ASSERT_NE(host_->Window(), nullptr);
  }

  DialogHost& Window() { return *host_; }

  // Polls the status line, since the window changes it on its own thread. The texts have to match
  // in full, which also covers the sizes in them.
  bool StatusBecomes(const std::string& status, DWORD timeoutMs = kFlowTimeoutMs) {
    return WaitUntil([&] { return host_->Status() == status; }, timeoutMs);
  }

  // Reads the file itself and not the settings cached in this process. The default "<absent>"
  // tells a missing key from one that is there but empty, a difference the UpdateTime checks
  // depend on.
  std::string Setting(const char* key) {
    char value[64] = {};
    GetPrivateProfileStringA("Patchling", key, "<absent>", value, sizeof value,
                             (install_ / "Configs/Patchling.cfg").c_str());
    return value;
  }

  // Downloads are staged under dvd/ in the installation, with their relative paths kept:
  // Help/readme.txt becomes dvd/Help/readme.txt.
  std::string Staged(const std::string& file) const { return install_ / ("dvd/" + file); }
  // The completion marker. Its presence alone counts, as tests that write it empty get the staged
  // state.
  std::string Marker() const { return install_ / "dvd/@update@.log"; }

  // Offers movie.bin served in pieces 20 ms apart and opens the window on it.
  void OfferSlowly(const std::string& movie, size_t pieceSize, const std::string& sizeText) {
    // The transfer takes about size / pieceSize * 20 ms, so the piece size decides how long a test
    // has to act while the download runs.
    LoopbackResponse slow;
    slow.pieceSize = pieceSize;
    slow.pieceDelayMs = 20;
    Offer("movie.bin", movie, slow);
    Publish("Slowly.");
    Open();
    ASSERT_TRUE(StatusBecomes("A newer version is available. (total size:  " + sizeText + ")"))
        << Window().Status();
  }

  // Sends ticks of the progress timer until the condition holds; the count sent.
  int TickUntil(const std::function<bool()>& condition, int most) {
    for (int sent = 0; sent < most; ++sent) {
      if (condition()) return sent;
      Window().Send(WM_TIMER, 1500);
    }
    return condition() ? most : -1;
  }

  // The order matters at both ends: the installation is set up before anything reads a path, and
  // as members are destroyed in reverse, the window goes before the server it talks to and the
  // folder it writes to.
  ScratchInstallation install_;
  LoopbackServer server_;
  std::string items_;
  std::unique_ptr<DialogHost> host_;
};

TEST_F(UpdateDialogTest, CheckOffersTheFilesAndDownloadStagesThem) {
  // Together 420,000 bytes, which the status shows as 420000 / 1024 = 410.16 Kb.
  const std::string readme = Pattern(300000, 1), movie = Pattern(120000, 2);
  Offer("Help/readme.txt", readme, {}, "New help pages");
  LoopbackResponse held;
  held.gateAfter = 60 * 1024;  // the second file stops part-way until the gate opens
  Offer("movie.bin", movie, held, "Smoother playback");
  Publish("Faster titles.");
  Open();

  // Update available.
  ASSERT_TRUE(StatusBecomes("A newer version is available. (total size:  410.16 Kb)"))
      << Window().Status();
  EXPECT_EQ(Window().Button1(), "Download");
  EXPECT_TRUE(Window().Enabled(IDC_BUTTON1));
  EXPECT_EQ(Window().Hint(), kHintDownload);
  EXPECT_EQ(WithNewlines(Window().Text(IDC_TEXTBOX)),
            "Faster titles.\n1. New help pages\n2. Smoother playback\n");
  EXPECT_EQ(Window().ProgressPosition(), 0);
  EXPECT_EQ(Window().FocusId(), IDC_BUTTON1);
  EXPECT_FALSE(Window().Visible(IDC_SIZELINE));
  EXPECT_EQ(server_.RequestCount("/patchling/dvd.php"), 1);
  // The stamp is there as soon as the check has succeeded, before any download.
  EXPECT_EQ(Setting("UpdateTime"), std::to_string(TodaysStamp()));
  SaveWindowScreenshot(Window().Window(), "update-window-update-available");

  // Downloading: the first file arrives whole, the second stops at the gate.
  Window().Press(IDC_BUTTON1);
  // The bar counts bytes over all files, not per file: 300,000 of the first and 61,440 of the
  // second make 361,440. The gate is a whole number of 1,024-byte chunks, so the position comes to
  // rest exactly there and can be compared for equality.
  const int gate = 300000 + 60 * 1024;
  ASSERT_TRUE(WaitUntil([&] { return Window().ProgressPosition() == gate; }, kFlowTimeoutMs))
      << Window().ProgressPosition();
  EXPECT_EQ(Window().Status(), kDownloading);
  EXPECT_EQ(Window().Button1(), "Abort");
  EXPECT_TRUE(Window().Enabled(IDC_BUTTON1));
  EXPECT_TRUE(Window().Visible(IDC_SIZELINE));
  // 361,440 of 420,000 bytes, each divided by 1,048,576. The title below shows the same state in
  // percent: 36,144,000 / 420,000 = 86.06, cut to 86.
  EXPECT_EQ(Window().Text(IDC_SIZELINE), "0.34 Mb / 0.40 Mb");
  EXPECT_EQ(Window().Title(), L"86% - " + kShownTitle);
  // The hint line makes room for the size line beside it.
  RECT client;
  GetClientRect(Window().Window(), &client);
  // The line starts 30 from the left, so this width ends it at 180 from the right edge, just where
  // the size line begins. Once the download is done it gets back the full width, 30 short of
  // either side.
  EXPECT_EQ(Window().ItemRect(IDC_HINT).right - Window().ItemRect(IDC_HINT).left,
            client.right - 210);
  SaveWindowScreenshot(Window().Window(), "update-window-downloading");

  // Staged.
  server_.OpenGate();
  ASSERT_TRUE(StatusBecomes(kInstalled)) << Window().Status();
  EXPECT_EQ(Window().Button1(), "Download");
  EXPECT_FALSE(Window().Enabled(IDC_BUTTON1));
  EXPECT_EQ(Window().Hint(), "");
  EXPECT_EQ(WithNewlines(Window().Text(IDC_TEXTBOX)), kAllDownloaded);
  EXPECT_FALSE(Window().Visible(IDC_SIZELINE));
  // The hidden line keeps its last text, now in whole Kb: 410.16 is cut to 410.
  EXPECT_EQ(Window().Text(IDC_SIZELINE), "410 Kb / 410 Kb");
  EXPECT_EQ(Window().ItemRect(IDC_HINT).right - Window().ItemRect(IDC_HINT).left,
            client.right - 60);
  EXPECT_EQ(Window().ProgressPosition(), 420000);
  EXPECT_EQ(Window().Title(), kShownTitle);
  EXPECT_TRUE(FileIsThere(Marker()));
  std::string bytes;
  // The digest was already checked by the program; comparing the bytes also proves that each file
  // landed under its own name.
  ASSERT_TRUE(ReadFileBytes(Staged("Help/readme.txt"), bytes));
  EXPECT_TRUE(bytes == readme);
  ASSERT_TRUE(ReadFileBytes(Staged("movie.bin"), bytes));
  EXPECT_TRUE(bytes == movie);
  SaveWindowScreenshot(Window().Window(), "update-window-staged");

  // Only Close leads on; a finished download keeps the time of the check.
  Window().Press(IDC_CLOSE);
  EXPECT_TRUE(Window().WaitForEnd(kFlowTimeoutMs));
  EXPECT_EQ(Setting("UpdateTime"), std::to_string(TodaysStamp()));
  EXPECT_EQ(server_.RequestCount("/patchling/dvd/movie.bin"), 1);
}

TEST_F(UpdateDialogTest, CheckThatFindsNothingIsUpToDate) {
  struct Case {
    const char* what;
    bool framed;
  } cases[] = {
      {"every offered file is as new as the installed one", true},
      {"an answer that is no manifest (a 404 page)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    items_.clear();
    // Set in both rounds; in the framed one Publish then replaces this route with a manifest.
    server_.Route("/patchling/dvd.php", LoopbackResponse::Fixed(
        "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nNot Found"));
    if (c.framed) {
      List("Help/readme.txt", 100, Md5Of("x"), "Old news", "0.0.0.0");
      Publish("Nothing new.");
    }
    Open();
    ASSERT_TRUE(StatusBecomes(kUpToDate)) << Window().Status();
    EXPECT_EQ(Window().Button1(), "Check");
    EXPECT_FALSE(Window().Enabled(IDC_BUTTON1));
    EXPECT_EQ(Window().Hint(), "");  // unchanged
    EXPECT_EQ(Window().Text(IDC_TEXTBOX), "");
    // A check runs on a bar of 200 steps, so this is a full bar and not a byte count.
    EXPECT_EQ(Window().ProgressPosition(), 200);
    EXPECT_EQ(Setting("UpdateTime"), std::to_string(TodaysStamp()));
    if (c.framed) SaveWindowScreenshot(Window().Window(), "update-window-up-to-date");
    host_.reset();
  }
}

TEST_F(UpdateDialogTest, FailedCheckOffersRetryAndRetryChecksAgain) {
  LoopbackResponse cut;
  cut.resetAfter = 0;  // the connection is reset before any answer
  server_.Route("/patchling/dvd.php", cut);
  Open();
  ASSERT_TRUE(StatusBecomes(kFailed)) << Window().Status();
  EXPECT_EQ(Window().Button1(), "Retry");
  EXPECT_TRUE(Window().Enabled(IDC_BUTTON1));
  EXPECT_EQ(Window().Hint(), kHintRetry);
  EXPECT_EQ(Window().ProgressPosition(), 0);
  // A failed check stamps the time as well, just like a successful one.
  EXPECT_EQ(Setting("UpdateTime"), std::to_string(TodaysStamp()));
  SaveWindowScreenshot(Window().Window(), "update-window-retry");

  // Publish replaces the route that cut the connection, so the same window gets a proper manifest
  // when Retry is pressed. The count of 2 at the end is the failed request plus this one, which
  // shows that nothing was retried without the button.
  Offer("movie.bin", Pattern(500, 3));
  Publish("Second try.");
  Window().Press(IDC_BUTTON1);
  ASSERT_TRUE(StatusBecomes("A newer version is available. (total size:  500 bytes)"))
      << Window().Status();
  EXPECT_EQ(Window().Button1(), "Download");
  EXPECT_TRUE(Window().Enabled(IDC_BUTTON1));
  EXPECT_EQ(Window().Hint(), kHintDownload);
  EXPECT_EQ(server_.RequestCount("/patchling/dvd.php"), 2);
}

TEST_F(UpdateDialogTest, SummaryShowsTheSizeAndWhatIsAlreadyStaged) {
  // Pins the units of the status line. 500 stays in bytes, 1024 is the first size shown in Kb, and
  // 3,000,000 / 1,048,576 gives 2.86 Mb. The remaining part appears only when some of the total is
  // staged already: 2,000,000 bytes are 1.91 Mb.
  struct Case {
    const char* what;
    int32_t stagedSize;  // a file of this size is validly staged beforehand (0: none)
    int32_t otherSize;   // a file of this size is still needed
    const char* status;
    int position;
  } cases[] = {
      {"3000000 bytes, 1000000 staged", 1000000, 2000000,
       "A newer version is available. (total size:  2.86 Mb, Remaining:  1.91 Mb)", 66},
      {"500 bytes", 0, 500, "A newer version is available. (total size:  500 bytes)", 0},
      {"1024 bytes", 0, 1024, "A newer version is available. (total size:  1.00 Kb)", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    items_.clear();
    // Removes what the round before staged, as it would count towards this round's total.
    DeleteTree(install_ / "dvd");
    if (c.stagedSize > 0) {
      const std::string staged = Pattern(static_cast<size_t>(c.stagedSize), 4);
      // Counts as staged because its size and digest match the entry listed below.
      ASSERT_TRUE(WriteFileBytes(Staged("Help/staged.txt"), staged));
      List("Help/staged.txt", c.stagedSize, Md5Of(staged));
    }
    // Listed without a route and with a digest of other data. That does no harm, since this test
    // never presses Download, and the request count confirms that the check alone fetches no file.
    List("movie.bin", c.otherSize, Md5Of("never fetched"));
    Publish("Sizes.");
    Open();
    ASSERT_TRUE(StatusBecomes(c.status)) << Window().Status();
    EXPECT_EQ(Window().ProgressPosition(), c.position);
    EXPECT_EQ(server_.RequestCount("/patchling/dvd/movie.bin"), 0);
    host_.reset();
  }
}

TEST_F(UpdateDialogTest, QuietCheckShowsTheWindowOnlyWhenThereIsSomethingToGet) {
  // With the completion marker present the quiet start ends without asking for the manifest at
  // all, hence 0 requests in the last case although a file is offered.
  struct Case {
    const char* what;
    bool filesOffered;
    bool markerPresent;
    bool shown;
    int manifestRequests;
  } cases[] = {
      {"nothing found", false, false, false, 1},
      {"files found", true, false, true, 1},
      {"everything staged already", true, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    items_.clear();
    DeleteTree(install_ / "dvd");
    // The server lives through all rounds and keeps counting, so only the difference belongs to
    // this round.
    const int before = server_.RequestCount("/patchling/dvd.php");
    if (c.filesOffered) Offer("movie.bin", Pattern(500, 5));
    Publish("Quiet.");
    if (c.markerPresent) {
      ASSERT_TRUE(WriteFileBytes(Marker(), ""));
    }
    Open(true);
    if (c.shown) {
      // A quiet window exists from the start but is hidden, so a valid handle proves nothing;
      // visibility is what has to change.
      ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(Window().Window()) != FALSE; },
                            kFlowTimeoutMs));
      EXPECT_EQ(Window().Status(), "A newer version is available. (total size:  500 bytes)");
      EXPECT_EQ(Window().Button1(), "Download");
      EXPECT_TRUE(Window().Enabled(IDC_BUTTON1));
      EXPECT_EQ(Window().Hint(), kHintDownload);
      EXPECT_FALSE(Window().Ended());
    } else {
      // The window's end is the process's end.
      EXPECT_TRUE(Window().WaitForEnd(kFlowTimeoutMs));
      // Asks the message hook's record. The window is gone by now, and looking at it from time to
      // time could have missed a short flash.
      EXPECT_FALSE(Window().EverShown());
    }
    EXPECT_EQ(server_.RequestCount("/patchling/dvd.php") - before, c.manifestRequests);
    host_.reset();
  }
}

TEST_F(UpdateDialogTest, CompletionMarkerAtStartShowsTheStagedStateWithoutAskingTheServer) {
  ASSERT_TRUE(WriteFileBytes(Marker(), ""));
  Publish("Should not be read.");
  Open();
  Sleep(800);  // well past the 300 ms after which a check would start
  EXPECT_EQ(Window().Status(), kInstalled);
  EXPECT_EQ(WithNewlines(Window().Text(IDC_TEXTBOX)), kAllDownloaded);
  EXPECT_EQ(Window().Button1(), "Download");
  EXPECT_FALSE(Window().Enabled(IDC_BUTTON1));
  EXPECT_EQ(server_.RequestCount(), 0);
  // Not even the key exists: the stamp belongs to a check, and none took place.
  EXPECT_EQ(Setting("UpdateTime"), "<absent>");
  SaveWindowScreenshot(Window().Window(), "update-window-marker-present");
}

TEST_F(UpdateDialogTest, ClosingDuringADownloadAsksAndPausesTheTransfer) {
  struct Case {
    const char* what;
    int answer;
  } cases[] = {{"Cancel: the transfer goes on", IDCANCEL}, {"OK: the download stops", IDOK}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    items_.clear();
    DeleteTree(install_ / "dvd");
    // A null value deletes the key, so that each round starts without a stamp and the first cannot
    // lend its own to the second.
    WritePrivateProfileStringA("Patchling", "UpdateTime", nullptr,
                               (install_ / "Configs/Patchling.cfg").c_str());
    const int before = server_.RequestCount("/patchling/dvd/movie.bin");
    const std::string movie = Pattern(410000, 6);
    LoopbackResponse slow;
    // 410,000 / 4,096 makes 101 pieces, at 35 ms each about 3.5 s. That leaves time to open the
    // question well before the end.
    slow.pieceSize = 4096;
    slow.pieceDelayMs = 35;  // about 3.5 s in all
    Offer("movie.bin", movie, slow);
    Publish("Slow.");
    Open();
    ASSERT_TRUE(StatusBecomes("A newer version is available. (total size:  400.39 Kb)"))
        << Window().Status();
    Window().Press(IDC_BUTTON1);
    // Waits until data is really flowing, so that the question interrupts a transfer and not the
    // connection being made.
    ASSERT_TRUE(WaitUntil([&] { return Window().ProgressPosition() > 40000; }, kFlowTimeoutMs));

    // The close box: the window's close command, as Escape or the close box give it.
    PostMessageA(Window().Window(), WM_CLOSE, 0, 0);
    HWND box = Window().WaitForQuestionBox(5000);
    ASSERT_NE(box, nullptr);
    char caption[64] = {};
    GetWindowTextA(box, caption, sizeof caption);
    EXPECT_STREQ(caption, "Message");
    EXPECT_EQ(DialogHost::BoxText(box).rfind("Press OK to cancel the update.", 0), 0u)
        << DialogHost::BoxText(box);
    Sleep(150);  // a chunk already on its way may still be counted
    const int paused = Window().ProgressPosition();
    // Without the pause about 14 more pieces, some 57,000 bytes, would arrive in this time, so an
    // unchanged position is no accident.
    Sleep(500);
    EXPECT_EQ(Window().ProgressPosition(), paused);
    EXPECT_LT(paused, 410000);
    if (c.answer == IDCANCEL) SaveWindowScreenshot(Window().Window(), "update-window-close-question", box);
    PostMessageA(box, WM_COMMAND, c.answer, 0);

    if (c.answer == IDCANCEL) {
      // The transfer picks up where it stopped. The comparison below would show bytes lost or
      // doubled by the pause.
      ASSERT_TRUE(StatusBecomes(kInstalled)) << Window().Status();
      std::string bytes;
      ASSERT_TRUE(ReadFileBytes(Staged("movie.bin"), bytes));
      EXPECT_TRUE(bytes == movie);
      EXPECT_TRUE(FileIsThere(Marker()));
      EXPECT_FALSE(Window().Ended());
    } else {
      // The window goes as soon as the stopped run returns.
      EXPECT_TRUE(Window().WaitForEnd(kFlowTimeoutMs));
      EXPECT_FALSE(FileIsThere(Staged("movie.bin")));
      EXPECT_FALSE(FileIsThere(Marker()));
      EXPECT_EQ(Setting("UpdateTime"), "");  // a stopped download empties it
    }
    // Paused, not restarted: one request for the file.
    EXPECT_EQ(server_.RequestCount("/patchling/dvd/movie.bin") - before, 1);
    host_.reset();
  }
}

TEST_F(UpdateDialogTest, SilentServerTimesOutAfter200TicksExceptWhileTheQuestionIsOpen) {
  LoopbackResponse silent;
  silent.neverAnswer = true;  // the server lets go by itself after 15 s
  server_.Route("/patchling/dvd.php", silent);
  Open();
  // Makes sure the request has reached the server, so the silence comes from the server and not
  // from a check that has yet to start.
  ASSERT_TRUE(server_.WaitForRequests(1, kFlowTimeoutMs));
  ASSERT_TRUE(StatusBecomes(kChecking));
  // Checking: button 1 disabled, its caption and the hint line untouched.
  EXPECT_FALSE(Window().Enabled(IDC_BUTTON1));
  EXPECT_EQ(Window().Button1(), "Download");
  EXPECT_EQ(Window().Hint(), "");
  SaveWindowScreenshot(Window().Window(), "update-window-checking");

  // The close question holds the count.
  Window().Press(IDCANCEL);
  HWND box = Window().WaitForQuestionBox(5000);
  ASSERT_NE(box, nullptr);
  const int held = Window().ProgressPosition();
  // These ticks would move the bar by 30 if they were counted. The sleep after them gives the
  // window's own timer its chance as well.
  for (int tick = 0; tick < 30; ++tick) Window().Send(WM_TIMER, 1500);
  Sleep(300);
  EXPECT_EQ(Window().ProgressPosition(), held);
  PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
  // Waits for the box to disappear, because ticks that arrive while it is open are not counted.
  ASSERT_TRUE(WaitUntil([&] { return Window().WaitForQuestionBox(0) == nullptr; }, 5000));

  // 200 ticks fill the bar while the check still waits; the next one gives up. The
  // window's own timer ticks too, so the tick that gives up may be either one.
  int lastPosition = -1;
  for (int sent = 0; sent < 260; ++sent) {
    // The position is read before the status on purpose. Should the check give up between the two
    // reads, the loop ends without recording anything; in the other order it could store the 0
    // that the failure sets and spoil the test below.
    const int position = Window().ProgressPosition();
    if (Window().Status() != kChecking) break;
    lastPosition = position;
    if (position >= 200) {
      Window().Send(WM_TIMER, 1500);
      break;
    }
    Window().Send(WM_TIMER, 1500);
  }
  // 199 is allowed because the last recorded position can be one short: the tick sent here fills
  // the bar to 200, and the window's own timer may then deliver the one that gives up before the
  // loop reads again.
  EXPECT_GE(lastPosition, 199);  // the check lived until the bar was full
  EXPECT_LE(lastPosition, 200);
  ASSERT_TRUE(StatusBecomes(kCannotConnect, 2000)) << Window().Status();
  EXPECT_EQ(Window().Button1(), "Retry");
  EXPECT_TRUE(Window().Enabled(IDC_BUTTON1));
  EXPECT_EQ(Window().Hint(), kHintRetry);
  EXPECT_EQ(Window().ProgressPosition(), 0);
}

TEST_F(UpdateDialogTest, SixtyMegabyteDownloadShowsPercentageSpeedAndTimeLeft) {
  // Large enough to go past 32 bits in the percentage: 45,001,728 * 100 is more than
  // 4,294,967,295, so a product kept in 32 bits would not give 75.
  const int32_t total = 60000000;
  const std::string movie = Pattern(static_cast<size_t>(total), 7);
  LoopbackResponse held;
  // A whole number of the client's 1,024-byte chunks: the count stops exactly here.
  const int32_t gate = 43947 * 1024;  // 45,001,728 bytes, headers included
  held.gateAfter = static_cast<size_t>(gate);
  Offer("movie.bin", movie, held);
  Publish("Big.");
  Open();
  ASSERT_TRUE(StatusBecomes("A newer version is available. (total size:  57.22 Mb)"))
      << Window().Status();

  const DWORD started = GetTickCount();
  Window().Press(IDC_BUTTON1);
  ASSERT_TRUE(WaitUntil([&] { return Window().ProgressPosition() == gate; }, kFlowTimeoutMs))
      << Window().ProgressPosition();
  // Before the first sample (51 ticks, about 5.1 s) the hint line is empty.
  if (GetTickCount() - started < 4000) {
    EXPECT_EQ(Window().Hint(), "");
  }
  EXPECT_EQ(Window().Title(), L"75% - " + kShownTitle);
  // 45,001,728 / 1,048,576 = 42.92, and 60,000,000 / 1,048,576 = 57.22.
  EXPECT_EQ(Window().Text(IDC_SIZELINE), "42.92 Mb / 57.22 Mb");

  // First sample: 45,001,728 bytes in "5 s".
  ASSERT_GE(TickUntil([&] { return !Window().Hint().empty(); }, 60), 0);
  // 43,947 Kb / 5 = 8789.4 Kb/s. The missing 14,998,272 bytes at 9,000,345 bytes a second take
  // 1.67 s, cut to 1.
  EXPECT_EQ(Window().Hint(), "Speed: 8789.4 Kb/s    Remaining: 00:00:01");
  // Second sample: nothing moved since.
  ASSERT_GE(TickUntil([&] { return Window().Hint().find("??") != std::string::npos; }, 60), 0);
  // The gate still holds, so the second sample finds no new bytes. A speed of zero gives no time
  // left to compute, and question marks take its place.
  EXPECT_EQ(Window().Hint(), "Speed:   0.0 Kb/s    Remaining: ??");
  EXPECT_EQ(Window().Title(), L"75% - " + kShownTitle);

  server_.OpenGate();
  ASSERT_TRUE(StatusBecomes(kInstalled)) << Window().Status();
  EXPECT_EQ(Window().ProgressPosition(), total);
  EXPECT_EQ(Window().Title(), kShownTitle);  // the percentage goes with the download
  // 60,000,000 / 1,024 = 58,593.75, cut and not rounded.
  EXPECT_EQ(Window().Text(IDC_SIZELINE), "58593 Kb / 58593 Kb");
}

TEST_F(UpdateDialogTest, KeysDuringATransferFollowTheTransferKeyTable) {
  const std::string movie = Pattern(410000, 8);
  // A failed ASSERT inside OfferSlowly only leaves that helper, so this wrapper is needed to end
  // the test as well. 410,000 bytes in pieces of 1,024 are 401 pieces at 20 ms, which has to last
  // for all the key presses below.
  ASSERT_NO_FATAL_FAILURE(OfferSlowly(movie, 1024, "400.39 Kb"));  // about 8 s in all
  Window().Press(IDC_BUTTON1);
  ASSERT_TRUE(WaitUntil([&] { return Window().ProgressPosition() > 0; }, kFlowTimeoutMs));
  ASSERT_EQ(Window().Button1(), "Abort");

  // Escape does nothing during a transfer.
  Window().Focus(IDC_BUTTON1);
  Window().PressKey(VK_ESCAPE);
  Sleep(300);
  EXPECT_EQ(Window().Status(), kDownloading);
  EXPECT_EQ(Window().WaitForQuestionBox(0), nullptr);

  // Tab and Right move forward, Left back: button 1, Close, Help.
  struct Move {
    WPARAM key;
    int focus;
  } moves[] = {{VK_TAB, IDC_CLOSE}, {VK_RIGHT, IDC_HELPBUTTON}, {VK_LEFT, IDC_CLOSE},
               {VK_TAB, IDC_HELPBUTTON}, {VK_TAB, IDC_BUTTON1}};
  for (const Move& move : moves) {
    Window().PressKey(move.key);
    EXPECT_TRUE(WaitUntil([&] { return Window().FocusId() == move.focus; }, 2000))
        << "key " << move.key << ": focus on " << Window().FocusId();
  }

  // Enter on Help opens the help topic; the transfer goes on.
  Window().Focus(IDC_HELPBUTTON);
  Window().PressKey(VK_RETURN);
  ASSERT_TRUE(WaitUntil([&] { return g_shell.HelpCount() == 1; }, 2000));
  // The form HTML Help expects: the compiled file, two colons, then the page inside it.
  EXPECT_EQ(g_shell.helpFiles[0], install_.Path() + "\\help.chm::/htm/chap00-2.htm");
  EXPECT_EQ(Window().Status(), kDownloading);

  // Enter on Close asks; Cancel goes on.
  Window().Focus(IDC_CLOSE);
  Window().PressKey(VK_RETURN);
  HWND box = Window().WaitForQuestionBox(5000);
  ASSERT_NE(box, nullptr);
  PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
  // While a message box is open its owner is disabled, so the next key has to wait until the box
  // has gone.
  ASSERT_TRUE(WaitUntil([&] { return Window().WaitForQuestionBox(0) == nullptr; }, 5000));
  EXPECT_EQ(Window().Status(), kDownloading);

  // Enter on button 1 ("Abort") stops the download.
  Window().Focus(IDC_BUTTON1);
  Window().PressKey(VK_RETURN);
  ASSERT_TRUE(StatusBecomes(kAborted)) << Window().Status();
  EXPECT_EQ(Window().Button1(), "Download");
  EXPECT_TRUE(Window().Enabled(IDC_BUTTON1));
  EXPECT_EQ(Window().Hint(), kHintDownloadAgain);
  EXPECT_EQ(WithNewlines(Window().Text(IDC_TEXTBOX)).rfind("You can download the latest version from\n\n", 0), 0u);
  EXPECT_EQ(Window().Title(), kShownTitle);
  EXPECT_FALSE(FileIsThere(Staged("movie.bin")));
  SaveWindowScreenshot(Window().Window(), "update-window-download-stopped");

  // Closing the window after a stopped download empties the time of the check.
  EXPECT_EQ(Setting("UpdateTime"), std::to_string(TodaysStamp()));
  host_.reset();
  EXPECT_EQ(Setting("UpdateTime"), "");
}

TEST_F(UpdateDialogTest, ADoubleClickOnDownloadDoesNotAbortIt) {
  const std::string movie = Pattern(200000, 31);
  // 200,000 / 2,048 makes 98 pieces at 20 ms. The transfer has to outlast the pause below, or the
  // status would no longer say that it is running.
  ASSERT_NO_FATAL_FAILURE(OfferSlowly(movie, 2048, "195.31 Kb"));  // about 2 s in all
  // Both clicks of a double click arrive as presses of button 1.
  Window().Press(IDC_BUTTON1);
  Window().Press(IDC_BUTTON1);
  ASSERT_TRUE(WaitUntil([&] { return Window().Button1() == "Abort"; }, kFlowTimeoutMs));
  // Gives a second press that was wrongly taken as Abort time to show in the status.
  Sleep(300);
  EXPECT_EQ(Window().Status(), kDownloading);
  ASSERT_TRUE(StatusBecomes(kInstalled)) << Window().Status();
  std::string staged;
  ASSERT_TRUE(ReadFileBytes(Staged("movie.bin"), staged));
  EXPECT_TRUE(staged == movie);
}

TEST_F(UpdateDialogTest, HelpButtonAndF1OpenTheHelpTopic) {
  Open();
  const std::string topic = install_.Path() + "\\help.chm::/htm/chap00-2.htm";
  Window().Press(IDC_HELPBUTTON);
  ASSERT_TRUE(WaitUntil([&] { return g_shell.HelpCount() == 1; }, 5000));
  // F1 reaches a window as WM_HELP with this structure, so sending it tests the handler without a
  // real key press. The answer TRUE says that the message was handled.
  HELPINFO help = {};
  help.cbSize = sizeof help;
  help.iContextType = HELPINFO_WINDOW;
  EXPECT_EQ(Window().Send(WM_HELP, 0, reinterpret_cast<LPARAM>(&help)), TRUE);
  // No waiting here, unlike after the button: Send comes back with the handler's result, so the
  // call has been recorded by then.
  ASSERT_EQ(g_shell.HelpCount(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(g_shell.helpFiles[i], topic);
    EXPECT_EQ(g_shell.helpOwners[i], Window().Window());
    EXPECT_EQ(g_shell.helpCommands[i], static_cast<UINT>(HH_DISPLAY_TOPIC));
  }
}

TEST_F(UpdateDialogTest, LinkInTheTextBoxOpensOnceOnButtonRelease) {
  // A failed download shows where to get the full version, as a link.
  Offer("movie.bin", Pattern(1000, 9));
  // Replaces the route set by Offer with data of the same length. Size and transfer are therefore
  // in order, and only the digest from the manifest can make the download fail.
  server_.Route("/patchling/dvd/movie.bin",
                LoopbackResponse::Fixed(HttpOk(std::string(1000, 'x'))));  // wrong digest
  Publish("Links.");
  Open();
  ASSERT_TRUE(StatusBecomes("A newer version is available. (total size:  1000 bytes)"));
  Window().Press(IDC_BUTTON1);
  ASSERT_TRUE(StatusBecomes(kFailed)) << Window().Status();
  // Character positions count a line break as one character.
  const std::string text = WithNewlines(Window().Text(IDC_TEXTBOX));
  // The address is the end of the text from "http" on. Taking it from LoadText keeps the test
  // independent of the address itself.
  const std::string page = std::string(LoadText(IDS_DOWNLOAD_PAGE)).substr(
      std::string(LoadText(IDS_DOWNLOAD_PAGE)).find("http"));
  const size_t at = text.find(page);
  ASSERT_NE(at, std::string::npos) << text;

  // A click on the address: press, then release.
  POINTL where = {};
  // Asks for a character three places into the link, so the click lands inside it and not on its
  // edge. The answer is the character's upper left corner, and the small offsets below move the
  // point onto the glyph.
  Window().SendTo(IDC_TEXTBOX, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&where),
                  static_cast<LPARAM>(at + 3));
  const LPARAM point = MAKELPARAM(where.x + 2, where.y + 4);
  Window().SendTo(IDC_TEXTBOX, WM_MOUSEMOVE, 0, point);
  Window().SendTo(IDC_TEXTBOX, WM_LBUTTONDOWN, MK_LBUTTON, point);
  Sleep(100);
  // Pressing the button must not open anything yet; the release does.
  EXPECT_EQ(g_shell.LinkCount(), 0u);
  Window().SendTo(IDC_TEXTBOX, WM_LBUTTONUP, 0, point);
  ASSERT_TRUE(WaitUntil([&] { return g_shell.LinkCount() >= 1; }, 2000));
  // The wait above ends with the first opening. This pause lets a second one arrive, so that the
  // count of exactly 1 means something.
  Sleep(100);
  ASSERT_EQ(g_shell.LinkCount(), 1u);
  EXPECT_EQ(g_shell.openedLinks[0], page);
  EXPECT_EQ(g_shell.linkVerbs[0], "open");
  EXPECT_EQ(g_shell.linkShows[0], SW_SHOWDEFAULT);
}

TEST_F(UpdateDialogTest, LinkLongerThanTheBufferIsCut) {
  Open();
  // 20 characters and 400 more make 420, well over the 255 that fit in the 256-byte buffer beside
  // the terminating null.
  const std::string address = "http://example.test/" + std::string(400, 'a');
  Window().SendTo(IDC_TEXTBOX, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(address.c_str()));

  // Of the mouse messages a link notification can carry, only the button release opens it. An end
  // of -1 stands for the end of the text and is cut the same way, while 19 ends just before the
  // slash and is passed on whole.
  struct Case {
    UINT mouse;
    long cpMax;
    const char* opened;  // nullptr: nothing opens
  } cases[] = {
      {WM_LBUTTONDOWN, static_cast<long>(address.size()), nullptr},
      {WM_MOUSEMOVE, static_cast<long>(address.size()), nullptr},
      {WM_SETCURSOR, static_cast<long>(address.size()), nullptr},
      {WM_LBUTTONUP, static_cast<long>(address.size()), "cut"},
      {WM_LBUTTONUP, -1, "cut"},
      {WM_LBUTTONUP, 19, "http://example.test"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mouse) + " up to " + std::to_string(c.cpMax));
    const size_t before = g_shell.LinkCount();
    // Builds the notification by hand and sends it as the text box would. This allows ranges and
    // mouse messages that a real click would hardly produce.
    ENLINK link = {};
    link.nmhdr.hwndFrom = Window().Item(IDC_TEXTBOX);
    link.nmhdr.idFrom = IDC_TEXTBOX;
    link.nmhdr.code = EN_LINK;
    link.msg = c.mouse;
    link.chrg.cpMin = 0;
    link.chrg.cpMax = c.cpMax;
    Window().Send(WM_NOTIFY, IDC_TEXTBOX, reinterpret_cast<LPARAM>(&link));
    if (!c.opened) {
      EXPECT_EQ(g_shell.LinkCount(), before);
      continue;
    }
    ASSERT_EQ(g_shell.LinkCount(), before + 1);
    // "cut" is a mark in the table and not an address: it stands for the first 255 characters.
    const std::string expected =
        std::string(c.opened) == "cut" ? address.substr(0, 255) : std::string(c.opened);
    EXPECT_EQ(g_shell.openedLinks.back(), expected);
  }
}

TEST_F(UpdateDialogTest, OnlyWebLinksOpen) {
  Open();
  const struct {
    const char* address;
    bool opens;
  } cases[] = {
      {"http://example.test/notes", true},
      {"HTTPS://example.test/", true},
      {"file://server/share/setup.exe", false},
      {"file:///C:/Windows/System32/calc.exe", false},
      {"\\\\server\\share\\setup.exe", false},
      {"mailto:someone@example.test", false},
      {"ftp://example.test/x", false},
      {"www.example.test", false},
      {"http://", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    // The handler takes the address from the box by its range, so the text has to be in place
    // before the notification is sent.
    Window().SendTo(IDC_TEXTBOX, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.address));
    const size_t before = g_shell.LinkCount();
    ENLINK link = {};
    link.nmhdr.hwndFrom = Window().Item(IDC_TEXTBOX);
    link.nmhdr.idFrom = IDC_TEXTBOX;
    link.nmhdr.code = EN_LINK;
    link.msg = WM_LBUTTONUP;
    link.chrg.cpMin = 0;
    link.chrg.cpMax = static_cast<long>(std::strlen(c.address));
    Window().Send(WM_NOTIFY, IDC_TEXTBOX, reinterpret_cast<LPARAM>(&link));
    EXPECT_EQ(g_shell.LinkCount(), before + (c.opens ? 1 : 0));
  }
}

TEST_F(UpdateDialogTest, LayoutFollowsTheTextsForSizeFontAndCaptions) {
  struct Case {
    const char* what;
    const char* language;  // the language section, or nullptr for the built-in texts
    int width;
    int height;
    int fontHeight;
    const char* screenshot;
  } cases[] = {
      {"built in", nullptr, 500, 310, 12, "update-window-layout-500x310"},
      {"a translation", "[patchling.exe]\r\n114=640,480\r\n116=14\r\n"
                        "129=Close this window without updating\r\n",
       640, 480, 14, "update-window-layout-640x480"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the language files of the round before. Together with ResetTextsForTesting this has
    // to happen before Open, because the window takes size, font and captions from the texts while
    // it is created.
    DeleteTree(install_ / "Language");
    DeleteFileA((install_ / "Configs/EditorOption.cfg").c_str());
    if (c.language) {
      ASSERT_TRUE(WriteFileBytes(install_ / "Configs/EditorOption.cfg",
                                 "[General]\r\nLanguage=Test\r\n"));
      ASSERT_TRUE(WriteFileBytes(install_ / "Language/Test.ini", c.language));
    }
    ResetTextsForTesting();
    Open();
    HWND window = Window().Window();
    RECT frame;
    GetWindowRect(window, &frame);
    // Text 114 gives the size of the whole window with its frame, whereas the controls below are
    // measured in the smaller client area.
    EXPECT_EQ(frame.right - frame.left, c.width);
    EXPECT_EQ(frame.bottom - frame.top, c.height);
    RECT client;
    GetClientRect(window, &client);
    const int cw = client.right, ch = client.bottom;

    // Hint and size line share a row, and the size line lies over the hint's right end. That works
    // because it is hidden here; a download shows it and shortens the hint.
    struct Placed {
      int id;
      RECT rect;  // left, top, right, bottom in client coordinates
    } placed[] = {
        {IDC_TEXTBOX, {30, 50, cw - 30, 170}},
        {IDC_PROGRESS, {30, 205, cw - 30, 223}},
        {IDC_HINT, {30, 185, cw - 30, 203}},
        {IDC_SIZELINE, {cw - 180, 185, cw - 30, 203}},
    };
    for (const Placed& p : placed) {
      SCOPED_TRACE(p.id);
      const RECT r = Window().ItemRect(p.id);
      EXPECT_EQ(r.left, p.rect.left);
      EXPECT_EQ(r.top, p.rect.top);
      EXPECT_EQ(r.right, p.rect.right);
      EXPECT_EQ(r.bottom, p.rect.bottom);
    }
    EXPECT_EQ(Window().ItemRect(IDC_STATUS).left, 30);
    EXPECT_EQ(Window().ItemRect(IDC_STATUS).top, 25);

    // The font of texts 115 and 116 on every control that keeps one (a progress bar
    // draws no text and answers no font; the text box turns it into its default
    // character format).
    HFONT font = nullptr;
    for (int id : {IDC_BUTTON1, IDC_CLOSE, IDC_HELPBUTTON, IDC_STATUS, IDC_HINT, IDC_SIZELINE}) {
      const HFONT controlFont = reinterpret_cast<HFONT>(Window().SendTo(id, WM_GETFONT));
      ASSERT_NE(controlFont, nullptr) << id;
      LOGFONTA description = {};
      ASSERT_EQ(GetObjectA(controlFont, sizeof description, &description),
                static_cast<int>(sizeof description));
      // A negative height asks for the character height without the internal leading, so text 116
      // = 12 is stored as -12.
      EXPECT_EQ(description.lfHeight, -c.fontHeight) << id;
      EXPECT_STREQ(description.lfFaceName, "Arial") << id;
      if (id == IDC_BUTTON1) font = controlFont;
    }
    CHARFORMAT2A format = {};
    format.cbSize = sizeof format;
    Window().SendTo(IDC_TEXTBOX, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
    HDC screen = GetDC(nullptr);
    const int dotsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // A twip is 1/1440 inch: at 96 dots per inch, 12 pixels are 12 * 1440 / 96 = 180 twips. The
    // resolution is read from the screen, so other settings work as well.
    EXPECT_EQ(format.yHeight, MulDiv(c.fontHeight, 1440, dotsPerInch));  // in twips
    EXPECT_STREQ(format.szFaceName, "Arial");

    // Buttons, right to left, each as wide as its caption needs but at least 95.
    HDC dc = CreateCompatibleDC(nullptr);
    // The caption has to be measured in the buttons' own font, or the widths would come from the
    // default one. The previous object is selected back before the context is deleted.
    HGDIOBJ previous = SelectObject(dc, font);
    int right = cw - 30;
    for (int id : {IDC_CLOSE, IDC_BUTTON1, IDC_HELPBUTTON}) {
      SCOPED_TRACE(id);
      const std::string caption = Window().Text(id);
      SIZE extent = {};
      GetTextExtentPoint32A(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
      // The caption's width plus 10, but no less than 95: a caption of 80 gives 95, one of 120
      // gives 130.
      const int width = extent.cx + 10 > 95 ? extent.cx + 10 : 95;
      const RECT r = Window().ItemRect(id);
      EXPECT_EQ(r.right, right);
      EXPECT_EQ(r.right - r.left, width);
      EXPECT_EQ(r.top, ch - 42);
      EXPECT_EQ(r.bottom - r.top, 26);
      // The next button ends 30 to the left of this one, so a wide caption pushes the others along
      // and the order of the ids in the loop matters.
      right = r.left - 30;
    }
    SelectObject(dc, previous);
    DeleteDC(dc);
    if (c.language) {
      EXPECT_GT(Window().ItemRect(IDC_CLOSE).right - Window().ItemRect(IDC_CLOSE).left, 95);
      EXPECT_EQ(Window().Text(IDC_CLOSE), "Close this window without updating");
    } else {
      // With the built-in captions the three buttons keep their least width: 30 + 3 * 95 + 2 * 30
      // puts Help 375 from the right edge.
      EXPECT_EQ(Window().ItemRect(IDC_HELPBUTTON).left, cw - 30 - 3 * 95 - 2 * 30);
    }
    SaveWindowScreenshot(window, c.screenshot);
    host_.reset();
  }
}

TEST_F(UpdateDialogTest, TranslatedTextsWithStrayConversionsAreNotUsedAsFormats) {
  // A translator's "%s" where a number belongs, and a second "%s" in the status.
  ASSERT_TRUE(WriteFileBytes(install_ / "Configs/EditorOption.cfg", "[General]\r\nLanguage=Bad\r\n"));
  // Used as formats, these texts would make the formatting read a number as a pointer, or an
  // argument that was never passed. The built-in texts are expected in their place.
  ASSERT_TRUE(WriteFileBytes(install_ / "Language/Bad.ini",
                             "[patchling.exe]\r\n106=Neu: %s und %s\r\n121=Tempo %s\r\n"));
  ResetTextsForTesting();
  const int32_t gate = 40 * 1024;
  LoopbackResponse held;
  held.gateAfter = gate;
  Offer("movie.bin", Pattern(204800, 10), held);
  Publish("Stray.");
  Open();
  ASSERT_TRUE(StatusBecomes("A newer version is available. (total size:  200.00 Kb)"))
      << Window().Status();
  Window().Press(IDC_BUTTON1);
  ASSERT_TRUE(WaitUntil([&] { return Window().ProgressPosition() == gate; }, kFlowTimeoutMs));
  ASSERT_GE(TickUntil([&] { return !Window().Hint().empty(); }, 60), 0);
  // 40,960 bytes in 5 s are 8.0 Kb/s, and the other 163,840 bytes at 8,192 a second take 20 s.
  EXPECT_EQ(Window().Hint(), "Speed:   8.0 Kb/s    Remaining: 00:00:20");
  server_.OpenGate();
  EXPECT_TRUE(StatusBecomes(kInstalled)) << Window().Status();
}

// Patchling.exe /C as the editor starts it: the quiet check as a whole process.
TEST(UpdateDialogProcess, QuietCheckOfTheProgramAppearsOnlyWithFilesToGet) {
  LoopbackServer server;
  ASSERT_TRUE(server.Running());
  // A plain ScratchFolder is enough: the program runs as a process of its own and finds its places
  // by itself, so this process need not be pointed there.
  ScratchFolder folder;
  ASSERT_TRUE(CopyBuiltProgram("Patchling.exe", folder.Path()));
  // Without DiscWright.dll beside it Patchling takes the plain flavour: rsm.php.
  ASSERT_TRUE(UseUpdateServer(folder, server.Url("/patchling/")));
  struct Case {
    const char* what;
    bool filesOffered;
  } cases[] = {{"nothing found", false}, {"files found", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string manifest = "@RSM Update@\r\nNotes.\r\n@RSM Update@\r\n";
    if (c.filesOffered) {
      // The file is listed but not served, as the test closes the window without downloading it.
      manifest += "[Item]\r\nFile=movie.bin\r\nMD5=" + Md5Of("movie") +
                  "\r\nSize=1024\r\nVersion=1.1.0.0\r\n";
    }
    server.Route("/patchling/rsm.php", LoopbackResponse::Fixed(HttpOk(manifest)));
    const int before = server.RequestCount("/patchling/rsm.php");
    ChildProcess patchling;
    ASSERT_TRUE(patchling.Start(folder / "Patchling.exe", "/C"));
    if (c.filesOffered) {
      HWND window = patchling.WaitForWindow(kFlowTimeoutMs, true);
      ASSERT_NE(window, nullptr);
      char caption[64] = {};
      // GetWindowText cannot read a control of another process, but WM_GETTEXT is carried across
      // by the system. The time limit keeps a program that hangs from hanging the test.
      SendMessageTimeoutA(GetDlgItem(window, IDC_BUTTON1), WM_GETTEXT, sizeof caption,
                          reinterpret_cast<LPARAM>(caption), SMTO_NORMAL, 5000, nullptr);
      EXPECT_STREQ(caption, "Download");
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, IDC_BUTTON1)));
      PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
      EXPECT_TRUE(patchling.WaitForExit(kFlowTimeoutMs));
    } else {
      // Watch the whole life of the process: no window of it may ever be visible.
      bool seen = false;
      bool ended = false;
      const DWORD start = GetTickCount();
      while (!ended && GetTickCount() - start < kFlowTimeoutMs) {
        // Looks without waiting, then gives the process 10 ms to end, which sets the pace of the
        // loop. Once a window has been seen the result stays true, even if it disappears again.
        seen = seen || patchling.WaitForWindow(0, true) != nullptr;
        ended = patchling.WaitForExit(10);
      }
      EXPECT_TRUE(ended);
      EXPECT_FALSE(seen);
    }
    // Both starts have to ask exactly once, which also shows that the silent one ended after a
    // real check and not before it.
    EXPECT_EQ(server.RequestCount("/patchling/rsm.php") - before, 1);
  }
}

}  // namespace
