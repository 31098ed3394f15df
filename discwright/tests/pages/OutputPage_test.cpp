// The output page under Wine, in a window standing in for the sheet that records what the
// page tells it: a title written from clips made by ffmpeg, its progress, pause and resume,
// the stop question with each answer (given through the page's write host), the next job
// started from the stop notification, and closing the page during a job. The complete and
// the kept partial titles go to <build>/page-titles for check-page-titles.
#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "discwright/host/LanguageIds.h"
#include "discwright/host/MediaReader.h"
#include "discwright/host/UiKit.h"
#include "discwright/pages/AppearanceRecord.h"
#include "discwright/pages/OutputPage.h"
#include "discwright/pages/PageWriteHost_win.h"
#include "discwright/pages/SkinObjects.h"
#include "discwright/profile/AuthoringConfig.h"
#include "discwright/profile/HostEditLists.h"
#include "discwright/profile/LibraryWriterParts.h"
#include "discwright/profile/MediaProfile.h"
#include "discwright/profile/ProjectAnalysis.h"
#include "discwright/profile/ProjectText.h"
#include "discwright/sheet/ComplianceRules.h"
#include "discwright/tests/logic/ClipFixtures.h"
#include "editor/kit/kit_test.h"
#include "testing/support/ScratchFolder_win.h"
#include "testing/support/Screenshot_win.h"

namespace {

constexpr UINT kPing = WM_APP + 1;
constexpr DWORD kJobTimeoutMs = 180000;

// ---- the stand-in sheet

struct Received {
  UINT message;
  WPARAM code;
  std::string path;
};

class SheetStandIn {
public:
  SheetStandIn() {
    static bool registered = false;
    if (!registered) {
      WNDCLASSA c = {};
      c.lpfnWndProc = &SheetStandIn::Proc;
      c.hInstance = GetModuleHandleA(nullptr);
      c.lpszClassName = "OutputPageTestSheet";
      c.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
      registered = RegisterClassA(&c) != 0;
    }
    hwnd_ = CreateWindowExA(0, "OutputPageTestSheet", "Output page", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 40,
                            40, 760, 360, nullptr, nullptr, GetModuleHandleA(nullptr), this);
  }
  ~SheetStandIn() {
    if (hwnd_) DestroyWindow(hwnd_);
  }
  HWND Hwnd() const { return hwnd_; }

  // The ids of the 1224 messages received.
  std::vector<WPARAM> PageMessages() const {
    std::vector<WPARAM> ids;
    for (const Received& r : received)
      if (r.message == outputpage::kPageMessage) ids.push_back(r.code);
    return ids;
  }
  std::vector<WPARAM> JobNotifications() const {
    std::vector<WPARAM> codes;
    for (const Received& r : received)
      if (r.message == outputpage::kJobMessage) codes.push_back(r.code);
    return codes;
  }
  bool Got(WPARAM code) const {
    const std::vector<WPARAM> codes = JobNotifications();
    return std::find(codes.begin(), codes.end(), code) != codes.end();
  }

  std::vector<Received> received;
  // The file the editor has open (message 2030/75 answers 2 for it).
  std::string fileInUse;
  // Called for notifications 6 and 7: true when it started another job.
  std::function<bool(WPARAM code)> onJobEnd;
  // Called for message 1224 (the control id and the argument).
  std::function<void(WPARAM id, LPARAM argument)> onPageMessage;

private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      SetWindowLongPtrA(hwnd, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
    }
    auto* self = reinterpret_cast<SheetStandIn*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
      case kPing:
        return 1;
      case outputpage::kJobMessage: {
        self->received.push_back({message, wParam, ""});
        if ((wParam == 6 || wParam == 7) && self->onJobEnd && self->onJobEnd(wParam)) {
          if (lParam) *reinterpret_cast<int32_t*>(lParam) = 1;
          return 1;
        }
        return 0;
      }
      case outputpage::kListMessage:
      case outputpage::kPageMessage:
        self->received.push_back({message, wParam, lParam && message == outputpage::kListMessage
                                                       ? reinterpret_cast<const char*>(lParam)
                                                       : ""});
        if (message == outputpage::kPageMessage && self->onPageMessage) self->onPageMessage(wParam, lParam);
        return 0;
      case outputpage::kSheetMessage: {
        const char* path = wParam == outputpage::kFileInUseQuery ? reinterpret_cast<const char*>(lParam) : nullptr;
        self->received.push_back({message, wParam, path ? path : ""});
        return path && !self->fileInUse.empty() && _stricmp(path, self->fileInUse.c_str()) == 0 ? 2 : 0;
      }
      default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
  }

  HWND hwnd_ = nullptr;
};

// ---- helpers

void PumpOnce(DWORD waitMs) {
  MsgWaitForMultipleObjects(0, nullptr, FALSE, waitMs, QS_ALLINPUT);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
  const ULONGLONG until = GetTickCount64() + timeoutMs;
  while (!condition()) {
    if (GetTickCount64() > until) return false;
    PumpOnce(10);
  }
  return true;
}

void PumpFor(DWORD ms) {
  const ULONGLONG until = GetTickCount64() + ms;
  while (GetTickCount64() < until) PumpOnce(10);
}

int64_t FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string KitText(int id) {
  char buffer[512] = "";
  kit::Text(id, buffer, sizeof buffer);
  return buffer;
}

std::string WindowText(HWND window) {
  char buffer[512] = "";
  GetWindowTextA(window, buffer, sizeof buffer);
  return buffer;
}

int ThreadsOfThisProcess() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  }
  CloseHandle(snapshot);
  return count;
}

// Where the titles kept for the independent checks go.
std::string KeptTitle(const std::string& name) {
  const std::string folder = testsupport::TestBinaryFolder() + "\\..\\page-titles";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder + "\\" + name;
}

// A PAL title of one-second clips, the two kinds of clip taking turns. Long enough that
// on a quiet machine the write still runs when the tests pause or stop it (eight seconds
// were written before the pause button could be pressed).
constexpr int kTitleSeconds = 24;
std::string TitleProject() {
  using clip_fixtures::Entry;
  std::vector<Entry> entries;
  for (int n = 0; n < kTitleSeconds; ++n) {
    entries.push_back({0, 1, n % 2 ? "pal8m.mpg" : "pal6m.mpg", n * 1000, (n + 1) * 1000,
                       "In=0\r\nHasAudio=1\r\nVolume=100\r\n"});
  }
  return clip_fixtures::WriteProject("output-page-24s.rsp", {{0, 1, 0, kTitleSeconds}}, entries);
}

// ---- the fixture

class OutputPageTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    // What an earlier run kept is never checked in place of this run's titles.
    for (const char* name : {"page-complete.mpg", "page-after-stop.mpg", "page-stopped-no.mpg"}) {
      DeleteFileA(KeptTitle(name).c_str());
    }
    host_settings::setSource(&kit::Setting);
    registerSourceHooks();
  }
  static void TearDownTestSuite() {
    removeSourceHooks();
    host_settings::setSource(nullptr);
  }

  void SetUp() override {
    KitTest_Reset();
    KitTest_SetSettingsFolder(settings_.Path().c_str());
    ASSERT_NE(sheet_.Hwnd(), nullptr);
    project_ = TitleProject();
    ASSERT_EQ(analyseProject(profile_, project_.c_str()), 0) << project_;
    profile_.selectPreset(media::kPresetDvdPal, 1);
    normaliseProfile(profile_, TheAuthoringConfig());
    checkProfileAgainstPreset(profile_);
    look_ = std::make_unique<dw::AppearanceRecord>(kit::LanguageModule());
    page_ = std::make_unique<dw::OutputPage>(profile_, *look_);
    ASSERT_TRUE(page_->Create(sheet_.Hwnd()));
    RECT client;
    GetClientRect(sheet_.Hwnd(), &client);
    SetWindowPos(page_->Hwnd(), nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_SHOWWINDOW);
    page_->Host().SetAnswerer([this](int textId, const std::string& text, unsigned type) {
      auto it = answers_.find(textId);
      return it != answers_.end() ? it->second : (type & 15) == writejob::kBoxInfo ? 1 : 2;
    });
    SetOutput(scratch_ / "title.mpg");
    // The size estimate reads the title as the library's start-up sets it up.
    writejob::SetEstimateServices(&parts_, &page_->Host());
  }

  void TearDown() override {
    writejob::SetEstimateServices(nullptr, nullptr);
    page_.reset();
    look_.reset();
    dw::ReleaseSkinObjects();
    EXPECT_EQ(KitTest_ModalDepth(), 0);
    KitTest_Reset();
  }

  void SetOutput(const std::string& path) {
    output_ = path;
    DeleteFileA(path.c_str());
    profile_.setOutputPath(path.c_str(), nullptr);
    page_->Refresh();
  }

  void Click(int id) {
    HWND button = page_->Item(id);
    ASSERT_TRUE(button && IsWindowEnabled(button)) << "button " << id;
    SendMessageA(page_->Hwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  }

  // Starts the job and waits until `basisPoints` of it are written.
  void StartAndReach(int32_t basisPoints) {
    Click(dw::OutputPage::kStartId);
    ASSERT_TRUE(sheet_.Got(1));
    ASSERT_TRUE(page_->IsRunning());
    ASSERT_TRUE(PumpUntil([&] { return page_->Progress() >= basisPoints; }, kJobTimeoutMs));
  }

  bool WaitForEnd() {
    return PumpUntil([&] { return sheet_.Got(6) || sheet_.Got(7); }, kJobTimeoutMs);
  }

  testsupport::ScratchFolder settings_;
  testsupport::ScratchFolder scratch_;
  SheetStandIn sheet_;
  std::string project_;
  std::string output_;
  MediaProfile profile_;
  std::unique_ptr<dw::AppearanceRecord> look_;
  std::unique_ptr<dw::OutputPage> page_;
  LibraryWriterParts parts_;
  std::map<int, int> answers_ = {{text::kOverwrite, writejob::kAnswerYes}};
};

TEST_F(OutputPageTest, WritesATitleWithRisingProgressPauseAndResumeWhileTheWindowAnswers) {
  SetOutput(KeptTitle("page-complete.mpg"));
  EXPECT_TRUE(page_->CanStart());
  EXPECT_TRUE(IsWindowEnabled(page_->Item(dw::OutputPage::kStartId)));
  EXPECT_FALSE(IsWindowEnabled(page_->Item(dw::OutputPage::kPauseId)));
  EXPECT_FALSE(IsWindowVisible(page_->Item(dw::OutputPage::kStopId)));

  // From before the start on, a second thread keeps asking the sheet's window something
  // until the job has ended: pressing start must not hold the window either.
  std::atomic<bool> pinging{true};
  std::atomic<bool> holdPings{false};  // while the test itself keeps the window thread busy
  std::atomic<bool> pingerDone{false};
  std::atomic<DWORD> slowest{0};
  std::atomic<int> pings{0}, unanswered{0};
  std::atomic<ULONGLONG> slowestAt{0};
  const ULONGLONG begun = GetTickCount64();
  HWND sheet = sheet_.Hwnd();
  std::thread pinger([&] {
    while (pinging) {
      if (holdPings) {
        Sleep(5);
        continue;
      }
      const ULONGLONG t0 = GetTickCount64();
      DWORD_PTR answer = 0;
      if (!SendMessageTimeoutA(sheet, kPing, 0, 0, SMTO_NORMAL, 5000, &answer) || answer != 1) ++unanswered;
      const DWORD took = static_cast<DWORD>(GetTickCount64() - t0);
      if (took > slowest) {
        slowest = took;
        slowestAt = t0 - begun;
      }
      ++pings;
      Sleep(40);
    }
    pingerDone = true;
  });
  PumpUntil([&] { return pings.load() > 0; }, 5000);
  const ULONGLONG startPressed = GetTickCount64();
  Click(dw::OutputPage::kStartId);
  const ULONGLONG startTook = GetTickCount64() - startPressed;
  ASSERT_TRUE(sheet_.Got(1));

  EXPECT_FALSE(IsWindowVisible(page_->Item(dw::OutputPage::kStartId)));
  EXPECT_TRUE(IsWindowVisible(page_->Item(dw::OutputPage::kStopId)));
  EXPECT_TRUE(IsWindowEnabled(page_->Item(dw::OutputPage::kStopId)));
  EXPECT_TRUE(IsWindowEnabled(page_->Item(dw::OutputPage::kPauseId)));

  // Progress rises, read from the bar as the timer shows it: the job's own figure runs
  // ahead of the bar by up to one timer tick.
  HWND bar = page_->Item(dw::OutputPage::kProgressBarId);
  std::vector<LRESULT> seen;
  ASSERT_TRUE(PumpUntil(
      [&] {
        const LRESULT shown = SendMessageA(bar, PBM_GETPOS, 0, 0);
        if (seen.empty() || seen.back() != shown) seen.push_back(shown);
        return shown >= 30;
      },
      kJobTimeoutMs));
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_GE(seen.size(), 3u);
  EXPECT_GE(page_->Progress(), 3000);
  EXPECT_NE(WindowText(bar).find('%'), std::string::npos);
  auto screenshot = [&](const char* name) {
    holdPings = true;
    PumpFor(100);  // a ping on its way is answered first
    testsupport::SaveWindowScreenshot(sheet, name);
    holdPings = false;
  };
  screenshot("output-page-writing");

  // Pause: the file stops growing and the button offers to resume.
  Click(dw::OutputPage::kPauseId);
  EXPECT_TRUE(sheet_.Got(4));
  EXPECT_TRUE(page_->IsPaused());
  EXPECT_EQ(WindowText(page_->Item(dw::OutputPage::kPauseId)), KitText(outputpage::text::kResume));
  PumpFor(500);  // what the worker's current step writes
  const int64_t pausedSize = FileSize(output_);
  const int32_t pausedProgress = page_->Progress();
  PumpFor(1500);
  EXPECT_GT(pausedSize, 0);
  EXPECT_EQ(FileSize(output_), pausedSize);
  EXPECT_EQ(page_->Progress(), pausedProgress);
  EXPECT_NE(WindowText(bar).find(KitText(43363)), std::string::npos);  // the paused prefix
  screenshot("output-page-paused");

  Click(dw::OutputPage::kPauseId);
  EXPECT_TRUE(sheet_.Got(5));
  EXPECT_EQ(WindowText(page_->Item(dw::OutputPage::kPauseId)), KitText(outputpage::text::kPause));
  const ULONGLONG resumedAt = GetTickCount64() - begun;
  ASSERT_TRUE(WaitForEnd());
  const ULONGLONG endedAt = GetTickCount64() - begun;
  pinging = false;
  PumpUntil([&] { return pingerDone.load(); }, 10000);  // its last ping is answered here
  pinger.join();
  std::printf("[ figures  ] resumed at %llu ms, the end seen at %llu ms\n",
              static_cast<unsigned long long>(resumedAt), static_cast<unsigned long long>(endedAt));

  EXPECT_EQ(sheet_.JobNotifications(), (std::vector<WPARAM>{1, 4, 5, 6}));
  EXPECT_FALSE(page_->IsRunning());
  EXPECT_GT(FileSize(output_), pausedSize);
  EXPECT_EQ(page_->StatusText().rfind(KitText(43374), 0), 0u) << page_->StatusText();
  EXPECT_TRUE(IsWindowVisible(page_->Item(dw::OutputPage::kStartId)));
  EXPECT_FALSE(IsWindowVisible(page_->Item(dw::OutputPage::kStopId)));
  EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 100);
  testsupport::SaveWindowScreenshot(sheet, "output-page-done");

  // The window answered throughout: no ping went unanswered or waited long.
  EXPECT_GT(pings.load(), 10);
  EXPECT_EQ(unanswered.load(), 0);
  EXPECT_LT(slowest.load(), 1000u);
  std::printf("[ figures  ] pressing start held the window for %llu ms\n", static_cast<unsigned long long>(startTook));
  EXPECT_LT(startTook, 1000u);
  std::printf("[ figures  ] %d pings answered during the write, the slowest in %lu ms (sent at %llu ms of %llu)\n",
              pings.load(), static_cast<unsigned long>(slowest.load()),
              static_cast<unsigned long long>(slowestAt.load()),
              static_cast<unsigned long long>(GetTickCount64() - begun));
}

// Pressing start checks the title and sets its writer up; the window answers a message
// sent meanwhile within the time a user would not notice, on a long title of many clips and
// on a short one of two clips of different kinds (one to be converted).
TEST_F(OutputPageTest, PressingStartKeepsTheWindowAnswering) {
  using clip_fixtures::Entry;
  const std::string twoClips = clip_fixtures::WriteProject(
      "output-page-two-clips.rsp", {{0, 1, 0, 2}},
      {{0, 1, "other.avi", 0, 1000, "In=0\r\nHasAudio=1\r\nVolume=100\r\n"},
       {0, 1, "pal8m.mpg", 1000, 2000, "In=0\r\nHasAudio=1\r\nVolume=100\r\n"}});
  const struct {
    const char* name;
    std::string project;
  } cases[] = {{"24 one-second clips", project_}, {"two clips of different kinds", twoClips}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sheet_.received.clear();
    ASSERT_EQ(analyseProject(profile_, c.project.c_str()), 0);
    profile_.selectPreset(media::kPresetDvdPal, 1);
    normaliseProfile(profile_, TheAuthoringConfig());
    checkProfileAgainstPreset(profile_);
    SetOutput(scratch_ / "start.mpg");

    std::atomic<bool> pinging{true};
    std::atomic<DWORD> slowest{0};
    std::atomic<int> pings{0};
    std::atomic<bool> pingerDone{false};
    HWND sheet = sheet_.Hwnd();
    std::thread pinger([&] {
      while (pinging) {
        const ULONGLONG t0 = GetTickCount64();
        DWORD_PTR answer = 0;
        SendMessageTimeoutA(sheet, kPing, 0, 0, SMTO_NORMAL, 10000, &answer);
        const DWORD took = static_cast<DWORD>(GetTickCount64() - t0);
        if (took > slowest) slowest = took;
        ++pings;
        Sleep(20);
      }
      pingerDone = true;
    });
    PumpUntil([&] { return pings.load() > 0; }, 5000);
    const int64_t examinedBefore = media::ExaminedClipCount();
    const ULONGLONG t0 = GetTickCount64();
    Click(dw::OutputPage::kStartId);
    const ULONGLONG held = GetTickCount64() - t0;
    const int64_t examined = media::ExaminedClipCount() - examinedBefore;
    ASSERT_TRUE(sheet_.Got(1));
    EXPECT_TRUE(PumpUntil([&] { return page_->Progress() >= 200 || !page_->IsRunning(); }, kJobTimeoutMs));
    pinging = false;
    PumpUntil([&] { return pingerDone.load(); }, 15000);  // its last ping is answered here
    pinger.join();
    std::printf("[ figures  ] %s: pressing start held the window for %llu ms (%lld clip examinations); slowest "
                "of %d answers %lu ms\n",
                c.name, static_cast<unsigned long long>(held), static_cast<long long>(examined), pings.load(),
                static_cast<unsigned long>(slowest.load()));
    EXPECT_LT(held, 1000u);
    EXPECT_LT(slowest.load(), 1000u);

    answers_[text::kStopTitle] = writejob::kAnswerYes;
    if (page_->IsRunning()) Click(dw::OutputPage::kStopId);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_FALSE(sheet_.Got(6));
    EXPECT_EQ(FileSize(output_), -1);
  }
}

TEST_F(OutputPageTest, StopQuestionWithEachAnswer) {
  struct Case {
    const char* name;
    bool pausedFirst;
    int answer;
  } const cases[] = {
      {"cancel while running", false, writejob::kAnswerCancel},
      {"cancel while paused", true, writejob::kAnswerCancel},
      {"no keeps the part written", false, writejob::kAnswerNo},
      {"yes deletes it, even when paused", true, writejob::kAnswerYes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sheet_.received.clear();
    const std::string output =
        c.answer == writejob::kAnswerNo ? KeptTitle("page-stopped-no.mpg") : scratch_ / (std::string(c.name) + ".mpg");
    SetOutput(output);
    StartAndReach(1000);
    if (c.pausedFirst) Click(dw::OutputPage::kPauseId);
    const int resetsBefore = KitTest_PageResets();
    const size_t askedBefore = page_->Host().AskedSoFar().size();

    answers_[text::kStopTitle] = c.answer;
    Click(dw::OutputPage::kStopId);
    ASSERT_EQ(page_->Host().AskedSoFar().size(), askedBefore + 1);
    const auto& question = page_->Host().AskedSoFar().back();
    EXPECT_EQ(question.type, writejob::kBoxYesNoCancel);
    EXPECT_NE(question.text.find(output), std::string::npos);
    EXPECT_NE(question.text.find(KitText(text::kStopQuestion).substr(0, 63)), std::string::npos);

    if (c.answer == writejob::kAnswerCancel) {
      EXPECT_TRUE(page_->IsRunning());
      EXPECT_EQ(page_->IsPaused(), c.pausedFirst);
      EXPECT_FALSE(sheet_.Got(7));
      if (c.pausedFirst) {
        // Still paused: nothing more is written until the user resumes.
        EXPECT_EQ(WindowText(page_->Item(dw::OutputPage::kPauseId)), KitText(outputpage::text::kResume));
        PumpFor(500);
        const int64_t size = FileSize(output);
        PumpFor(1000);
        EXPECT_EQ(FileSize(output), size);
        Click(dw::OutputPage::kPauseId);
      } else {
        const int32_t at = page_->Progress();
        EXPECT_TRUE(PumpUntil([&] { return page_->Progress() > at + 300; }, kJobTimeoutMs));
      }
      // End this job without keeping anything.
      answers_[text::kStopTitle] = writejob::kAnswerYes;
      Click(dw::OutputPage::kStopId);
    }
    ASSERT_TRUE(WaitForEnd());
    EXPECT_FALSE(sheet_.Got(6)) << "a stop is never a finished title";
    EXPECT_TRUE(sheet_.Got(7));
    EXPECT_FALSE(page_->IsRunning());
    EXPECT_EQ(WindowText(page_->Item(dw::OutputPage::kPauseId)), KitText(outputpage::text::kPause));
    if (c.answer == writejob::kAnswerNo) {
      EXPECT_GT(FileSize(output), 0);
      EXPECT_EQ(page_->StatusText(), KitText(50001));
    } else {
      EXPECT_EQ(FileSize(output), -1);
      EXPECT_EQ(page_->StatusText(), "");
      EXPECT_EQ(KitTest_PageResets(), resetsBefore + 1);
    }
  }
}

TEST_F(OutputPageTest, TheNextJobStartsFromTheStopNotificationAndWritesACompleteFile) {
  const std::string next = KeptTitle("page-after-stop.mpg");
  DeleteFileA(next.c_str());
  int started = 0;
  sheet_.onJobEnd = [&](WPARAM code) {
    if (code != 7 || started++) return false;
    // As the sheet's batch does: the next title, started from within the notification.
    profile_.setOutputPath(next.c_str(), nullptr);
    page_->SetOutputPath(next.c_str());
    return page_->StartCommand() == 0;
  };
  StartAndReach(1000);
  answers_[text::kStopTitle] = writejob::kAnswerNo;
  Click(dw::OutputPage::kStopId);
  ASSERT_TRUE(PumpUntil([&] { return sheet_.Got(6); }, kJobTimeoutMs));
  EXPECT_EQ(sheet_.JobNotifications(), (std::vector<WPARAM>{1, 7, 1, 6}));
  EXPECT_GT(FileSize(output_), 0);  // the first one's part, kept by No
  EXPECT_GT(FileSize(next), FileSize(output_));
  EXPECT_FALSE(page_->IsRunning());
}

TEST_F(OutputPageTest, ClosingThePageDuringAJobJoinsItsWorker) {
  const int threadsBefore = ThreadsOfThisProcess();
  StartAndReach(500);
  EXPECT_GT(ThreadsOfThisProcess(), threadsBefore);
  const ULONGLONG t0 = GetTickCount64();
  DestroyWindow(page_->Hwnd());
  const ULONGLONG took = GetTickCount64() - t0;
  EXPECT_FALSE(page_->IsRunning());
  EXPECT_EQ(FileSize(output_), -1);  // closing stops as answer yes: nothing half-written stays
  EXPECT_FALSE(sheet_.Got(6));
  EXPECT_LT(took, 20000u);
  page_.reset();
  EXPECT_TRUE(PumpUntil([&] { return ThreadsOfThisProcess() <= threadsBefore; }, 5000))
      << ThreadsOfThisProcess() << " threads, " << threadsBefore << " before";
}

TEST_F(OutputPageTest, AFileTheEditorHasOpenIsReplacedByOneTheUserPicks) {
  ASSERT_TRUE(testsupport::WriteFileBytes(output_, "in use"));
  sheet_.fileInUse = output_;
  answers_[text::kFileInUseEditor] = writejob::kAnswerYes;
  const std::string other = scratch_ / "other.mpg";
  std::string pickedFrom;
  page_->Host().SetPicker([&](const char* path, char* out, size_t cap) {
    pickedFrom = path;
    std::snprintf(out, cap, "%s", other.c_str());
    return true;
  });
  StartAndReach(300);
  EXPECT_EQ(pickedFrom, output_);
  // The sheet was asked about the file, then told the path the page writes instead.
  bool asked = false, told = false;
  for (const Received& r : sheet_.received) {
    asked = asked || (r.message == outputpage::kSheetMessage && r.code == 75u && r.path == output_);
    told = told || (r.message == outputpage::kListMessage && r.code == 8u && r.path == other);
  }
  EXPECT_TRUE(asked);
  EXPECT_TRUE(told);
  EXPECT_STREQ(page_->OutputPath(), other.c_str());
  EXPECT_STREQ(profile_.outputPath, other.c_str());
  EXPECT_GT(FileSize(other), 0);
  std::string kept;
  ASSERT_TRUE(testsupport::ReadFileBytes(output_, kept));
  EXPECT_EQ(kept, "in use");  // the editor's file is left alone
  answers_[text::kStopTitle] = writejob::kAnswerYes;
  Click(dw::OutputPage::kStopId);
  ASSERT_TRUE(WaitForEnd());
}

TEST_F(OutputPageTest, AskStopBeforeClosing) {
  EXPECT_EQ(page_->AskStop(), 1);  // no job: no question
  EXPECT_TRUE(page_->Host().AskedSoFar().empty());

  StartAndReach(500);
  answers_[text::kStopTitle] = writejob::kAnswerCancel;
  EXPECT_EQ(page_->AskStop(), 0);
  EXPECT_TRUE(page_->IsRunning());
  answers_[text::kStopTitle] = writejob::kAnswerYes;
  EXPECT_EQ(page_->AskStop(), 1);
  EXPECT_FALSE(page_->IsRunning());  // its end was awaited with the window answering
  EXPECT_EQ(sheet_.JobNotifications(), (std::vector<WPARAM>{1, 7}));
  EXPECT_EQ(FileSize(output_), -1);
}

// The format command edits a copy of the title's profile in the output format dialog (here
// a chooser standing in for it) inside the sheet's modal bracket and hands a confirmed copy
// to the sheet; restore then brings back the saved choice, keeping the output path; the
// information command asks the sheet for the title's information.
TEST_F(OutputPageTest, FormatRestoreAndInformationHandTheProfileToTheSheet) {
  MediaProfile saved(profile_);
  page_->SetSavedProfile(&saved);
  // As the sheet does with 1224/1113: the profile becomes the title's, and the page shows it.
  int taken = 0;
  sheet_.onPageMessage = [&](WPARAM id, LPARAM argument) {
    if (id != outputpage::kNewFormat || !argument) return;
    ++taken;
    profile_.assign(*reinterpret_cast<const MediaProfile*>(argument));
    page_->Refresh();
  };
  page_->Refresh();
  HWND restore = page_->Item(dw::OutputPage::kRestoreId);
  HWND format = page_->Item(dw::OutputPage::kFormatId);
  EXPECT_FALSE(IsWindowEnabled(restore)) << "the saved choice is what the title has";
  EXPECT_TRUE(IsWindowEnabled(format));
  const int32_t savedRate = profile_.video.bitRate;
  const int32_t otherRate = savedRate > 4000000 ? savedRate - 1000000 : savedRate + 1000000;

  const struct {
    const char* name;
    bool confirm;
    bool gop;  // the user set a GOP of their own as well
  } cases[] = {{"cancelled", false, false}, {"a lower bit rate", true, false}, {"a GOP of its own", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sheet_.received.clear();
    taken = 0;
    int depthInside = -1;
    HWND ownerInside = nullptr;
    page_->SetFormatChooser([&](HWND owner, MediaProfile& copy) {
      depthInside = KitTest_ModalDepth();
      ownerInside = owner;
      EXPECT_NE(&copy, &profile_) << "the dialog edits a copy";
      copy.video.bitRate = otherRate;
      if (c.gop) {
        EXPECT_TRUE(copy.setGop(12, 2));
      }
      return c.confirm;
    });
    Click(dw::OutputPage::kFormatId);
    EXPECT_EQ(depthInside, 1);
    EXPECT_EQ(ownerInside, sheet_.Hwnd());
    EXPECT_EQ(KitTest_ModalDepth(), 0);
    if (!c.confirm) {
      EXPECT_TRUE(sheet_.PageMessages().empty());
      EXPECT_EQ(profile_.video.bitRate, savedRate);
      EXPECT_FALSE(IsWindowEnabled(restore));
      continue;
    }
    EXPECT_EQ(sheet_.PageMessages(), (std::vector<WPARAM>{outputpage::kNewFormat}));
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(profile_.video.bitRate, otherRate);
    EXPECT_EQ(profile_.gopOverride[0] > 0, c.gop);
    EXPECT_TRUE(IsWindowEnabled(restore)) << "the title differs from the saved choice";

    // Restore: the saved choice again, with the title's own output path and no GOP of its own.
    sheet_.received.clear();
    Click(dw::OutputPage::kRestoreId);
    EXPECT_EQ(sheet_.PageMessages(), (std::vector<WPARAM>{outputpage::kNewFormat}));
    EXPECT_EQ(profile_.video.bitRate, savedRate);
    EXPECT_LT(profile_.gopOverride[0], 1);
    EXPECT_STREQ(profile_.outputPath, output_.c_str());
    EXPECT_FALSE(IsWindowEnabled(restore));
    EXPECT_TRUE(page_->CanStart());
  }

  // Information: the sheet is asked (1224/1048); nothing of the title changes.
  sheet_.received.clear();
  Click(dw::OutputPage::kInfoId);
  EXPECT_EQ(sheet_.PageMessages(), (std::vector<WPARAM>{outputpage::kInformation}));
  EXPECT_EQ(profile_.video.bitRate, savedRate);

  // While a job writes, neither the format nor the saved choice can be changed.
  StartAndReach(100);
  EXPECT_FALSE(IsWindowEnabled(format));
  EXPECT_FALSE(IsWindowEnabled(restore));
  answers_[text::kStopTitle] = writejob::kAnswerYes;
  Click(dw::OutputPage::kStopId);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_TRUE(IsWindowEnabled(format));
}

// The status line tells what the page would write: the kind of title when it may start,
// else what is missing; while writing, the time written and the output path.
TEST_F(OutputPageTest, TheStatusLineNamesTheTitleOrWhatIsMissing) {
  const std::string ready = KitText(outputpage::text::kReady).substr(0, 30);
  const struct {
    const char* name;
    int32_t mode;
    bool output, source;
    std::string expectedStart;  // the line starts with this
    int modeText;               // and names this mode (0: none)
  } cases[] = {
      {"a DVD title", media::kModeMpeg2Program, true, true, ready, 44392},
      {"sound alone as AC-3", media::kModeAc3Only, true, true, ready, 44398},
      {"MPEG-1 video alone", media::kModeMpeg1Video, true, true, ready, 44395},
      {"sound alone", media::kModeAudioOnly, true, true, ready, 44397},
      {"no output file", media::kModeMpeg2Program, false, true, KitText(43342).substr(0, 60), 0},
      {"no source", media::kModeMpeg2Program, true, false, KitText(43343), 0},
  };
  const MediaProfile original(profile_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    profile_.assign(original);
    profile_.streamMode = c.mode;
    if (!c.output) profile_.outputPath[0] = 0;
    if (!c.source) profile_.sourcePath[0] = 0;
    page_->Refresh();
    const std::string status = page_->StatusText();
    EXPECT_EQ(status.rfind(c.expectedStart, 0), 0u) << status;
    if (c.modeText) {
      EXPECT_NE(status.find(KitText(c.modeText)), std::string::npos) << status;
    } else {
      EXPECT_EQ(status, c.expectedStart);
    }
    EXPECT_EQ(IsWindowEnabled(page_->Item(dw::OutputPage::kStartId)) != 0, c.output && c.source);
    EXPECT_EQ(page_->CaptionText(), "") << "nothing is mirrored in the caption while idle";
  }

  profile_.assign(original);
  page_->Refresh();
  StartAndReach(100);
  PumpFor(400);  // a timer tick shows the time written
  EXPECT_NE(page_->StatusText().find(output_), std::string::npos) << page_->StatusText();
  EXPECT_EQ(page_->StatusText().find(ready), std::string::npos);
  EXPECT_NE(page_->CaptionText().find(output_), std::string::npos) << page_->CaptionText();
  answers_[text::kStopTitle] = writejob::kAnswerYes;
  Click(dw::OutputPage::kStopId);
  ASSERT_TRUE(WaitForEnd());
}

// Before writing, the title's size estimate is weighed against the free space of the
// output's drive: too little asks the user (text 44407), and only yes writes.
TEST_F(OutputPageTest, TooLittleFreeSpaceAsksBeforeWriting) {
  const double estimate = profile_.sizeEstimate(0);
  ASSERT_GT(estimate, 100000.0);
  const auto need = static_cast<int64_t>(estimate);
  const struct {
    const char* name;
    int64_t free;
    int answer;
    bool asked, writes;
  } cases[] = {
      {"room enough", need * 2, 0, false, true},
      {"the drive's space unknown", -1, 0, false, true},
      {"too little, go on anyway", need / 2, writejob::kAnswerYes, true, true},
      {"too little, do not write", need / 2, writejob::kAnswerNo, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sheet_.received.clear();
    SetOutput(scratch_ / "space.mpg");
    std::string askedFor;
    page_->Host().SetFreeSpaceSource([&](const char* path) {
      askedFor = path;
      return c.free;
    });
    answers_[text::kLowSpace] = c.answer;
    const size_t before = page_->Host().AskedSoFar().size();
    EXPECT_EQ(page_->StartCommand() == 0, c.writes);
    EXPECT_EQ(askedFor, output_);
    const auto& asked = page_->Host().AskedSoFar();
    EXPECT_EQ(asked.size(), before + (c.asked ? 1 : 0));
    if (c.asked && asked.size() > before) {
      EXPECT_EQ(asked.back().textId, text::kLowSpace);
      EXPECT_EQ(asked.back().type, writejob::kBoxYesNo);
      // The figures in MB: what the title needs and what the drive has.
      const std::string needMb = std::to_string(static_cast<int64_t>(estimate / 1048576.0 + 0.5));
      EXPECT_NE(asked.back().text.find(needMb), std::string::npos) << asked.back().text;
    }
    EXPECT_EQ(page_->IsRunning(), c.writes);
    EXPECT_EQ(sheet_.Got(1), c.writes);
    if (!c.writes) {
      EXPECT_EQ(FileSize(output_), -1);
      continue;
    }
    answers_[text::kStopTitle] = writejob::kAnswerYes;
    Click(dw::OutputPage::kStopId);
    ASSERT_TRUE(WaitForEnd());
  }
}

// One title of a batch: what stops it before writing is reported as a problem text naming
// the title, and a title that may be written starts at once.
TEST_F(OutputPageTest, ATitleOfABatchStartsOrSaysWhyNot) {
  const std::string existing = scratch_ / "existing.mpg";
  const std::string inNewFolder = scratch_ / "new\\deeper\\batch.mpg";
  const std::string nowhere = "Q:\\no such drive\\batch.mpg";
  const struct {
    const char* name;
    std::string output;
    bool allowOverwrite;
    int result;
    int problemText;  // 0: none
    std::vector<std::string> named;
  } cases[] = {
      {"no output path", "", false, 1, 43376, {project_}},
      {"an existing file, no overwriting", existing, false, 2, 43377, {project_, existing}},
      {"a folder that cannot be made", nowhere, true, 3, 43379, {"Q:\\no such drive"}},
      {"a folder still to be made", inNewFolder, false, 0, 0, {}},
      {"an existing file, overwriting allowed", existing, true, 0, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sheet_.received.clear();
    ASSERT_TRUE(testsupport::WriteFileBytes(existing, "kept"));
    if (c.output.empty()) {
      profile_.outputPath[0] = 0;
    } else {
      ASSERT_TRUE(profile_.setOutputPath(c.output.c_str(), nullptr));
    }
    std::vector<std::string> problems = {"earlier"};
    EXPECT_EQ(page_->BatchStart(problems, c.allowOverwrite), c.result);
    if (c.problemText) {
      ASSERT_EQ(problems.size(), 2u);
      EXPECT_EQ(problems[0], "earlier");
      for (const std::string& name : c.named) EXPECT_NE(problems[1].find(name), std::string::npos) << problems[1];
      EXPECT_FALSE(page_->IsRunning());
      EXPECT_FALSE(sheet_.Got(1));
      std::string kept;
      ASSERT_TRUE(testsupport::ReadFileBytes(existing, kept));
      EXPECT_EQ(kept, "kept");
      continue;
    }
    EXPECT_EQ(problems.size(), 1u);
    EXPECT_TRUE(page_->IsRunning());
    EXPECT_TRUE(sheet_.Got(1));
    EXPECT_STREQ(page_->OutputPath(), c.output.c_str());
    EXPECT_TRUE(PumpUntil([&] { return FileSize(c.output) > 4; }, kJobTimeoutMs));
    answers_[text::kStopTitle] = writejob::kAnswerYes;
    Click(dw::OutputPage::kStopId);
    ASSERT_TRUE(WaitForEnd());
  }
  // The sheet presses the page's batch command to start a batch: the page tells it so.
  sheet_.received.clear();
  SendMessageA(page_->Hwnd(), WM_COMMAND, MAKEWPARAM(dw::OutputPage::kBatchCommand, BN_CLICKED), 0);
  EXPECT_EQ(sheet_.JobNotifications(), (std::vector<WPARAM>{2}));
}

}  // namespace
