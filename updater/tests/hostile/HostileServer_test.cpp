// Patchling against a hostile or broken update server, as a table: each case serves
// something a server should not, runs the real window through the check (and the
// download, and the installer where the case reaches them), and requires a clear
// result with nothing staged or installed wrongly. After every case a corrected
// release is served, which must then check, download and install as usual.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "updater/tests/win/TestSupport.h"
#include "testing/support/DialogDriver_win.h"
#include "updater/tests/win/WindowTexts.h"
#include "updater/engine/Texts_win.h"
#include "updater/resources/resource.h"
#include "testing/support/LoopbackServer_win.h"
#include "updater/transfer/Md5.h"

using namespace patchling;

using testsupport::HttpOk;
using testsupport::LoopbackResponse;
using testsupport::LoopbackServer;

namespace {

constexpr char kMarker[] = "@RSM-DVD Update@\r\n";
// Generous: the machines that run the suite may be busy; every wait ends as soon as it can.
constexpr DWORD kFlowTimeoutMs = 60000;

using namespace window_texts;
// What the window says once every file is staged.
constexpr const char* kStaged = kInstalled;

std::string Md5Of(const std::string& data) {
  char digest[33];
  Md5Hex(data.data(), data.size(), digest);
  return digest;
}

std::string Section(const std::string& file, const std::string& data, int64_t size) {
  return "[Item]\r\nFile=" + file + "\r\nMD5=" + Md5Of(data) + "\r\nSize=" + std::to_string(size) +
         "\r\nVersion=9.0.0.0\r\n";
}
std::string Section(const std::string& file, const std::string& data) {
  return Section(file, data, static_cast<int64_t>(data.size()));
}

std::string Manifest(const std::string& sections) {
  return std::string(kMarker) + "Release notes\r\n" + kMarker + sections;
}

// A packed-file header (tag and .lzma header) claiming an unpacked size, then junk.
std::string PackedClaiming(uint64_t unpackedSize) {
  std::string body("LZMA\0", 5);
  body += static_cast<char>(0x5D);
  body += std::string("\x00\x00\x01\x00", 4);  // dictionary 64 KiB
  for (int i = 0; i < 8; ++i) body += static_cast<char>((unpackedSize >> (8 * i)) & 0xFF);
  return body + std::string(200, 'j');
}

// How far a case goes, and where it must end.
enum class Ends {
  kCheck,     // the check ends with `status`; nothing is offered
  kDownload,  // the check offers; the download ends with `status`
  kAbort,     // the check offers; the download trickles, Abort ends it
  kInstall,   // check and download succeed; the stage is spoilt; the installer discards it
};

struct Release {
  LoopbackServer& server;
  std::string Url(const std::string& path) const { return "/patchling/" + path; }
  void Manifest(LoopbackResponse response) { server.Route("/patchling/dvd.php", std::move(response)); }
  void File(const std::string& requestPath, LoopbackResponse response) {
    server.Route("/patchling/dvd/" + requestPath, std::move(response));
  }
};

struct HostileCase {
  const char* what;
  std::function<void(Release&)> serve;
  Ends ends;
  const char* status;
  std::function<void(const ScratchFolder&)> spoil = nullptr;  // kInstall only
};

const std::string kGood = std::string(3000, 'g') + "good file";
const std::string kOther = std::string(2000, 'o') + "other file";

// A manifest offering one good file, served as `good.txt`.
void ServeGood(Release& release) {
  release.Manifest(LoopbackResponse::Fixed(HttpOk(Manifest(Section("good.txt", kGood)))));
  release.File("good.txt", LoopbackResponse::Fixed(HttpOk(kGood)));
}

// Refused at the check: a section the installer would refuse, beside a good one.
HostileCase RefusedEntry(const char* what, const std::string& file, int64_t size) {
  return {what,
          [file, size](Release& release) {
            release.Manifest(LoopbackResponse::Fixed(
                HttpOk(Manifest(Section("good.txt", kGood) + Section(file, kOther, size)))));
            release.File("good.txt", LoopbackResponse::Fixed(HttpOk(kGood)));
          },
          Ends::kCheck, kFailed};
}

// Each case runs the real Patchling.exe of this build in a fresh installation
// folder, as the editor starts it: the window for the check and the download
// (driven by the messages a user's actions produce), then "/U" for the installer.
class HostileServerTest : public testing::Test {
protected:
  void TearDown() override { Close(); }

  // Opens the window in a new installation folder served by `server` and waits for
  // the end of its check; the status it ended with.
  std::string Check(const ScratchFolder& folder, LoopbackServer& server) {
    EXPECT_TRUE(CopyBuiltProgram("Patchling.exe", folder.Path()));
    EXPECT_TRUE(CopyBuiltProgram("Reelsmith.exe", folder.Path()));
    EXPECT_TRUE(WriteFileBytes(folder / "DiscWright.dll", "MZ"));
    EXPECT_TRUE(UseUpdateServer(folder, server.Url("/patchling/")));
    process_ = std::make_unique<ChildProcess>();
    if (!process_->Start(folder / "Patchling.exe", "")) return "<not started>";
    HWND window = process_->WaitForWindow(kFlowTimeoutMs, true);
    if (!window) return "<no window>";
    window_ = testsupport::DialogDriver(window, GetWindowThreadProcessId(window, nullptr));
    WaitUntil([&] {
      const std::string status = Status();
      return status == kUpToDate || status == kFailed || status.rfind(kAvailablePrefix, 0) == 0 ||
             status == kCannotConnect;
    }, kFlowTimeoutMs);
    return Status();
  }

  std::string Status() const { return window_.Text(IDC_STATUS); }

  // Presses Download and waits for the download's end; the status it ended with.
  std::string Download() {
    window_.Press(IDC_BUTTON1);
    WaitUntil([&] { return Status() != kDownloading && Status().rfind(kAvailablePrefix, 0) != 0; },
              kFlowTimeoutMs);
    return Status();
  }

  // Closes the window, answering a close question with OK, and waits for the process.
  void Close() {
    if (!process_) return;
    PostMessageA(window_.Window(), WM_COMMAND, IDCANCEL, 0);
    const DWORD start = GetTickCount();
    while (!process_->WaitForExit(50) && GetTickCount() - start < kFlowTimeoutMs) {
      if (HWND box = window_.WaitForOwnedDialog(0)) PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    EXPECT_TRUE(process_->WaitForExit(0)) << "Patchling kept running";
    process_.reset();
  }

  // Runs "Patchling /U" as the editor does; the message it showed ("" for none),
  // answered with OK.
  std::string Install(const ScratchFolder& folder) {
    ChildProcess installer;
    if (!installer.Start(folder / "Patchling.exe", "/U")) return "<not started>";
    testsupport::BoxWatcher watcher(installer.Id(), LoadText(IDS_INSTALL_FAILED_CAPTION), IDOK);
    EXPECT_TRUE(installer.WaitForExit(kFlowTimeoutMs)) << "Patchling /U kept running";
    watcher.Stop();
    return watcher.Seen() ? watcher.Text() : std::string();
  }

  std::unique_ptr<ChildProcess> process_;
  testsupport::DialogDriver window_;
};

TEST_F(HostileServerTest, EveryCaseEndsClearlyAndACorrectedReleaseInstallsAfterIt) {
  const std::string manifest = Manifest(Section("good.txt", kGood));
  const HostileCase cases[] = {
      // The check, with an answer that is no manifest of ours: never "failed" into
      // something installed.
      {"a redirect", [](Release& release) {
         release.Manifest(LoopbackResponse::Fixed(
             "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/elsewhere\r\nContent-Length: 0\r\n\r\n"));
       }, Ends::kCheck, kUpToDate},
      {"an HTML page with status 200 for the manifest", [](Release& release) {
         release.Manifest(LoopbackResponse::Fixed(HttpOk("<html><body>Welcome!</body></html>")));
       }, Ends::kCheck, kUpToDate},
      {"a manifest shorter than its length", [manifest](Release& release) {
         release.Manifest(LoopbackResponse::Fixed("HTTP/1.1 200 OK\r\nContent-Length: " +
                                                  std::to_string(manifest.size() + 500) + "\r\n\r\n" + manifest));
       }, Ends::kCheck, kFailed},
      {"a manifest reset after its first section", [manifest](Release& release) {
         LoopbackResponse cut = LoopbackResponse::Fixed(
             "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(manifest.size() + Section("b.txt", kOther).size()) +
             "\r\n\r\n" + manifest + Section("b.txt", kOther));
         cut.resetAfter = cut.bytes.size() - 30;
         release.Manifest(cut);
       }, Ends::kCheck, kFailed},
      {"a compressed manifest the client did not ask for", [manifest](Release& release) {
         release.Manifest(LoopbackResponse::Fixed("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                                                  std::to_string(manifest.size()) + "\r\n\r\n" + manifest));
       }, Ends::kCheck, kFailed},
      {"a huge manifest", [](Release& release) {
         LoopbackResponse huge = LoopbackResponse::Fixed("HTTP/1.1 200 OK\r\nContent-Length: 3000000000\r\n\r\n" +
                                                         std::string(kMarker));
         huge.fillerBytes = 12u << 20;
         release.Manifest(huge);
       }, Ends::kCheck, kFailed},
      {"headers over 64 KiB", [manifest](Release& release) {
         release.Manifest(LoopbackResponse::Fixed("HTTP/1.1 200 OK\r\nX-Padding: " + std::string(70000, 'p') +
                                                  "\r\n\r\n" + manifest));
       }, Ends::kCheck, kFailed},
      // Every name and size the installer would refuse fails the whole check.
      RefusedEntry("a top-level rsm folder", "rsm/x.txt", 2010),
      RefusedEntry("a top-level dvd folder in another case", "DvD/x.txt", 2010),
      RefusedEntry("a short 8.3 alias of the running program", "PATC~XQN.EXE", 2010),
      RefusedEntry("a name starting with a dot", ".profile", 2010),
      RefusedEntry("the completion marker", "@update@.log", 2010),
      RefusedEntry("an existing folder", "Configs", 2010),
      RefusedEntry("a device", "Plugins/nul.txt", 2010),
      RefusedEntry("a climb out of the installation", "../evil.txt", 2010),
      RefusedEntry("a size of 0", "zero.txt", 0),
      RefusedEntry("a negative size", "negative.txt", -5),
      RefusedEntry("a size of 2 GiB", "two.txt", 2147483647),
      RefusedEntry("a size past 1 GiB", "big.txt", (1 << 30) + 1),
      // HTTP/1.0 without a length is an ordinary answer.
      {"HTTP/1.0 without a length", [](Release& release) {
         release.Manifest(LoopbackResponse::Fixed("HTTP/1.0 200 OK\r\n\r\n" + Manifest(Section("good.txt", kGood))));
         release.File("good.txt", LoopbackResponse::Fixed("HTTP/1.0 200 OK\r\n\r\n" + kGood));
       }, Ends::kDownload, kStaged},
      // Names with characters a request path cannot carry are fetched encoded.
      {"names with %, # and blanks", [](Release& release) {
         release.Manifest(LoopbackResponse::Fixed(HttpOk(Manifest(Section("100% sure #1.txt", kGood)))));
         release.File("100%25%20sure%20%231.txt", LoopbackResponse::Fixed(HttpOk(kGood)));
       }, Ends::kDownload, kStaged},
      // Files that are not what the manifest says.
      {"an HTML page with status 200 for a file", [](Release& release) {
         release.Manifest(LoopbackResponse::Fixed(HttpOk(Manifest(Section("good.txt", kGood)))));
         release.File("good.txt", LoopbackResponse::Fixed(HttpOk("<html>" + std::string(2990, ' ') + "</html>")));
       }, Ends::kDownload, kFailed},
      {"a redirect for a file", [](Release& release) {
         release.Manifest(LoopbackResponse::Fixed(HttpOk(Manifest(Section("good.txt", kGood)))));
         release.File("good.txt", LoopbackResponse::Fixed(
             "HTTP/1.1 301 Moved Permanently\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n"));
       }, Ends::kDownload, kFailed},
      {"a file longer than its length", [](Release& release) {
         release.Manifest(LoopbackResponse::Fixed(HttpOk(Manifest(Section("good.txt", kGood)))));
         release.File("good.txt", LoopbackResponse::Fixed("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + kGood));
       }, Ends::kDownload, kFailed},
      {"a file shorter than its length", [](Release& release) {
         release.Manifest(LoopbackResponse::Fixed(HttpOk(Manifest(Section("good.txt", kGood)))));
         release.File("good.txt", LoopbackResponse::Fixed("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + kGood));
       }, Ends::kDownload, kFailed},
      {"a compressed file", [](Release& release) {
         release.Manifest(LoopbackResponse::Fixed(HttpOk(Manifest(Section("good.txt", kGood)))));
         release.File("good.txt", LoopbackResponse::Fixed("HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\n\r\n" + kGood));
       }, Ends::kDownload, kFailed},
      {"a huge file", [](Release& release) {
         release.Manifest(LoopbackResponse::Fixed(HttpOk(Manifest(Section("good.txt", kGood)))));
         LoopbackResponse huge = LoopbackResponse::Fixed("HTTP/1.1 200 OK\r\n\r\n");
         huge.fillerBytes = 64u << 20;
         release.File("good.txt", huge);
       }, Ends::kDownload, kFailed},
      {"a packed header claiming 2 GiB", [](Release& release) {
         release.Manifest(LoopbackResponse::Fixed(HttpOk(Manifest(Section("Plugins/a.dll", kGood)))));
         release.File("Plugins/a.dll.zip", LoopbackResponse::Fixed(HttpOk(PackedClaiming(2147483648ull))));
       }, Ends::kDownload, kFailed},
      {"a packed header claiming 4 GiB", [](Release& release) {
         release.Manifest(LoopbackResponse::Fixed(HttpOk(Manifest(Section("Plugins/a.dll", kGood)))));
         release.File("Plugins/a.dll.zip", LoopbackResponse::Fixed(HttpOk(PackedClaiming(4294967296ull))));
       }, Ends::kDownload, kFailed},
      // A body trickled a byte at a time: the window answers, and Abort stops it.
      {"a file trickled a byte at a time", [](Release& release) {
         release.Manifest(LoopbackResponse::Fixed(HttpOk(Manifest(Section("good.txt", kGood)))));
         LoopbackResponse trickle = LoopbackResponse::Fixed(HttpOk(kGood));
         trickle.pieceSize = 1;
         trickle.pieceDelayMs = 10;
         release.File("good.txt", trickle);
       }, Ends::kAbort, kAborted},
      // The stage changed between the download and the installation.
      {"a staged file deleted", ServeGood, Ends::kInstall, nullptr,
       [](const ScratchFolder& install) { DeleteFileA((install / "dvd/good.txt").c_str()); }},
      {"a file added to the stage", ServeGood, Ends::kInstall, nullptr,
       [](const ScratchFolder& install) { WriteFileBytes(install / "dvd/Plugins/extra.dll", "MZ"); }},
      {"a staged file changed", ServeGood, Ends::kInstall, nullptr,
       [](const ScratchFolder& install) {
         WriteFileBytes(install / "dvd/good.txt", std::string(3000, 'h') + "good file");
       }},
  };

  // HOSTILE_CASE=<text> runs only the cases whose name holds the text (work by hand).
  const char* only = std::getenv("HOSTILE_CASE");
  for (const HostileCase& c : cases) {
    if (only && *only && !std::strstr(c.what, only)) continue;
    SCOPED_TRACE(c.what);
    ScratchFolder install;
    {
      LoopbackServer server;
      ASSERT_TRUE(server.Running());
      Release release{server};
      c.serve(release);

      const std::string checked = Check(install, server);
      switch (c.ends) {
        case Ends::kCheck:
          EXPECT_EQ(checked, c.status);
          break;
        case Ends::kDownload:
          ASSERT_EQ(checked.rfind(kAvailablePrefix, 0), 0u) << checked;
          EXPECT_EQ(Download(), c.status);
          break;
        case Ends::kAbort: {
          ASSERT_EQ(checked.rfind(kAvailablePrefix, 0), 0u) << checked;
          window_.Press(IDC_BUTTON1);
          ASSERT_TRUE(WaitUntil([&] { return window_.SendTo(IDC_PROGRESS, PBM_GETPOS) > 0; }, kFlowTimeoutMs));
          Sleep(600);  // past the double-click time of the caption change
          // The window answers at once while the bytes trickle in.
          const DWORD before = GetTickCount();
          EXPECT_NE(window_.Send(WM_NULL), -1);
          EXPECT_LT(GetTickCount() - before, 1000u);
          EXPECT_EQ(Status(), kDownloading);
          window_.Press(IDC_BUTTON1);
          EXPECT_TRUE(WaitUntil([&] { return Status() == c.status; }, 8000)) << Status();
          break;
        }
        case Ends::kInstall:
          ASSERT_EQ(checked.rfind(kAvailablePrefix, 0), 0u) << checked;
          ASSERT_EQ(Download(), kStaged);
          break;
      }
      Close();
      if (c.ends == Ends::kInstall) {
        c.spoil(install);
        EXPECT_EQ(Install(install), LoadText(IDS_STAGE_DISCARDED));
        EXPECT_FALSE(FolderIsThere(install / "dvd"));
      }
      // Nothing was installed, and only a complete, recorded download is staged.
      EXPECT_FALSE(FileIsThere(install / "good.txt"));
      EXPECT_FALSE(FileIsThere(install / "Plugins/a.dll"));
      EXPECT_FALSE(FileIsThere(install / "Plugins/extra.dll"));
      if (c.ends == Ends::kDownload && std::string(c.status) == kStaged) {
        EXPECT_TRUE(FileIsThere(install / "dvd/@update@.log"));
        DeleteTree(install / "dvd");
      } else {
        EXPECT_FALSE(FileIsThere(install / "dvd/@update@.log"));
      }
    }

    // The publisher corrects the release: it checks, downloads and installs.
    LoopbackServer corrected;
    ASSERT_TRUE(corrected.Running());
    Release fixed{corrected};
    const std::string data = std::string(2500, 'f') + "fixed file";
    fixed.Manifest(LoopbackResponse::Fixed(HttpOk(Manifest(Section("fixed.txt", data)))));
    fixed.File("fixed.txt", LoopbackResponse::Fixed(HttpOk(data)));
    EXPECT_EQ(Check(install, corrected).rfind(kAvailablePrefix, 0), 0u) << Status();
    EXPECT_EQ(Download(), kStaged) << corrected.RequestCount() << " requests, the last:\n"
                                   << corrected.LastRequest();
    Close();
    EXPECT_EQ(Install(install), "");
    std::string installed;
    EXPECT_TRUE(ReadFileBytes(install / "fixed.txt", installed));
    EXPECT_TRUE(installed == data);
    EXPECT_FALSE(FileIsThere(install / "dvd/@update@.log"));
  }
}

}  // namespace
