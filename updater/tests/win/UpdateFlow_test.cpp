// The check-and-download flow without a window: a host that only waits stands in for
// the window's message pump, and may stop or hold the run from inside its waits as
// the window's handlers do. Against a loopback server, into a scratch installation.
#include "updater/engine/UpdateFlow_win.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testing/support/LoopbackServer_win.h"
#include "updater/tests/win/TestSupport.h"
#include "updater/app/Flavour.h"
#include "updater/engine/Places_win.h"
#include "updater/engine/Settings_win.h"
#include "updater/transfer/Md5.h"

using namespace patchling;

using testsupport::HttpOk;
using testsupport::LoopbackResponse;
using testsupport::LoopbackServer;

namespace {

constexpr char kMarker[] = "@RSM-DVD Update@\r\n";

std::string Md5Of(const std::string& data) {
  char digest[33];
  Md5Hex(data.data(), data.size(), digest);
  return digest;
}

// Waits on the worker's thread handle; records what the flow told it.
class WaitingHost : public UpdateFlowHost {
public:
  UpdateFlow* flow = nullptr;
  // Called at every wait for a running worker, with how many came before.
  std::function<void(UpdateFlow&, int)> duringRun;
  // Called at every wait for a late worker; its answer is the host's.
  std::function<bool(UpdateFlow&, int)> duringLateWait;
  std::vector<int32_t> ranges;  // of every started run
  std::vector<bool> ended;      // whether each run ended done
  int lateWaits = 0;

  bool WaitForLateWorker(UpdateJob& job) override {
    if (duringLateWait && !duringLateWait(*flow, lateWaits++)) return false;
    WaitForSingleObject(job.ThreadHandle(), 20);
    return true;
  }
  void RunStarted(int32_t range) override {
    ranges.push_back(range);
    runWaits_ = 0;
  }
  void WaitForRun(UpdateJob& job) override {
    if (duringRun) duringRun(*flow, runWaits_++);
    if (job.WorkerRunning()) WaitForSingleObject(job.ThreadHandle(), 10);
  }
  void RunEnded(bool done, int32_t total) override { ended.push_back(done); }

private:
  int runWaits_ = 0;
};

class UpdateFlowTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Running());
    ASSERT_TRUE(UseUpdateServer(install_, server_.Url("/patchling/")));
    host_.flow = &flow_;
  }

  // Lists a file in the manifest and serves it as it is (unpacked).
  void Offer(const std::string& file, const std::string& data, LoopbackResponse how = {}) {
    how.bytes = HttpOk(data);
    server_.Route("/patchling/dvd/" + file, std::move(how));
    List(file, static_cast<int32_t>(data.size()), Md5Of(data));
  }
  void List(const std::string& file, int32_t size, const std::string& md5) {
    items_ += "[Item]\r\nFile=" + file + "\r\nMD5=" + md5 + "\r\nSize=" + std::to_string(size) +
              "\r\nVersion=1.1.0.0\r\n";
  }
  void Publish(const std::string& notes, LoopbackResponse how = {}) {
    PublishBody(std::string(kMarker) + notes + "\r\n" + kMarker + items_, std::move(how));
  }
  void PublishBody(const std::string& body, LoopbackResponse how = {}) {
    how.bytes = HttpOk(body);
    server_.Route("/patchling/dvd.php", std::move(how));
  }

  CheckOutcome Check() {
    const std::string address = std::string(GetServerBase()) + ManifestScript();
    return flow_.CheckForUpdates(address.c_str());
  }
  std::string Staged(const std::string& file) const { return install_ / ("dvd/" + file); }
  bool MarkerWritten() const { return FileIsThere(install_ / "dvd/@update@.log"); }

  ScratchInstallation install_;
  LoopbackServer server_;
  WaitingHost host_;
  UpdateFlow flow_{host_};
  std::string items_;
};

TEST_F(UpdateFlowTest, CheckOffersWhatTheManifestNamesAndTheDownloadStagesIt) {
  const std::string module = PatternBytes(90000, 1), readme = PatternBytes(3000, 2);
  Offer("Reelsmith.bin", module);
  Offer("Docs/readme.txt", readme);
  Publish("Two files, both new.");

  const CheckOutcome check = Check();
  EXPECT_EQ(check.code, kResultDone);
  EXPECT_EQ(check.state(), FlowState::UpdateAvailable);
  EXPECT_NE(check.notes.find("Two files, both new."), std::string::npos) << check.notes;
  EXPECT_EQ(check.totalBytes, static_cast<int32_t>(module.size() + readme.size()));
  EXPECT_EQ(check.stagedBytes, 0);
  EXPECT_TRUE(flow_.HasOffer());
  ASSERT_EQ(host_.ranges.size(), 1u);
  EXPECT_EQ(host_.ranges[0], kCheckTimeoutTicks);  // a check's range is its time-out

  const DownloadOutcome download = flow_.DownloadUpdates();
  EXPECT_EQ(download.code, kResultDone);
  EXPECT_EQ(download.state(), FlowState::Staged);
  EXPECT_EQ(download.totalBytes, check.totalBytes);
  ASSERT_EQ(host_.ranges.size(), 2u);
  EXPECT_EQ(host_.ranges[1], check.totalBytes);
  EXPECT_EQ(host_.ended, (std::vector<bool>{true, true}));
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(Staged("Reelsmith.bin"), bytes));
  EXPECT_TRUE(bytes == module);
  ASSERT_TRUE(ReadFileBytes(Staged("Docs/readme.txt"), bytes));
  EXPECT_TRUE(bytes == readme);
  EXPECT_TRUE(MarkerWritten());
}

TEST_F(UpdateFlowTest, EveryCheckEndsWithTheCodeOfWhatHappenedAndOffersOnlyOnSuccess) {
  const std::string data = PatternBytes(5000, 3);
  const std::string goodItem = "[Item]\r\nFile=a.bin\r\nMD5=" + Md5Of(data) +
                               "\r\nSize=5000\r\nVersion=1.1.0.0\r\n";
  const std::string framed = std::string(kMarker) + "Notes.\r\n" + kMarker;
  LoopbackResponse trickle;
  trickle.pieceSize = 1;
  trickle.pieceDelayMs = 20;
  const struct {
    const char* name;
    std::function<void()> serve;
    std::function<void(UpdateFlow&, int)> duringRun;
    int32_t code;
  } cases[] = {
      {"nothing listed", [&] { PublishBody(framed); }, nullptr,
       kResultNothingToDo},
      {"not a manifest of this flavour",
       [&] { PublishBody("<html><body>Welcome</body></html>"); }, nullptr,
       kResultNothingToDo},
      {"a name the installer refuses",
       [&] {
         PublishBody(framed + goodItem + "[Item]\r\nFile=rsm/x.bin\r\nMD5=" + Md5Of(data) +
                       "\r\nSize=5000\r\nVersion=1.1.0.0\r\n");
       },
       nullptr, kResultFailed},
      {"a manifest cut short",
       [&] {
         const std::string body = framed + goodItem;
         server_.Route("/patchling/dvd.php",
                       LoopbackResponse::Fixed("HTTP/1.1 200 OK\r\nContent-Length: " +
                                               std::to_string(body.size() + 100) +
                                               "\r\nConnection: close\r\n\r\n" + body));
       },
       nullptr, kResultFailed},
      {"stopped by the user",
       [&] { PublishBody(framed + goodItem, trickle); },
       [](UpdateFlow& flow, int waits) {
         if (waits == 20) flow.AbortJob();
       },
       kResultStopped},
      {"timed out by the window",
       [&] { PublishBody(framed + goodItem, trickle); },
       [](UpdateFlow& flow, int waits) {
         if (waits == 20) flow.GiveUp(kResultUnreachable);
       },
       kResultUnreachable},
      {"offered", [&] { PublishBody(framed + goodItem); }, nullptr,
       kResultDone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.serve();
    host_.duringRun = c.duringRun;
    const CheckOutcome check = Check();
    EXPECT_EQ(check.code, c.code);
    EXPECT_EQ(flow_.HasOffer(), c.code == kResultDone);
    EXPECT_FALSE(flow_.WorkerRunning());
    if (c.code == kResultDone) {
      EXPECT_EQ(check.totalBytes, 5000);
      EXPECT_EQ(check.notes.find("Notes."), 0u) << check.notes;
    } else {
      EXPECT_EQ(check.notes, "");
      EXPECT_EQ(check.totalBytes, 0);
      // Without an offer a download has nothing to fetch and says so.
      EXPECT_EQ(flow_.DownloadUpdates().code, kResultFailed);
    }
  }
  EXPECT_FALSE(MarkerWritten());
}

TEST_F(UpdateFlowTest, UnreachableServerEndsTheCheckWithCode3) {
  LoopbackServer closed;
  const std::string base = closed.Url("/patchling/");
  closed.Stop();
  ASSERT_TRUE(UseUpdateServer(install_, base));
  EXPECT_EQ(Check().code, kResultUnreachable);
}

TEST_F(UpdateFlowTest, CheckCountsAValidStagedCopyAndRemovesAnInvalidOne) {
  const std::string kept = PatternBytes(40000, 4), spoiled = PatternBytes(12000, 5);
  Offer("kept.bin", kept);
  Offer("spoiled.bin", spoiled);
  Publish("Resumed.");
  ASSERT_TRUE(WriteFileBytes(Staged("kept.bin"), kept));
  std::string wrong = spoiled;
  wrong[100] ^= 1;
  ASSERT_TRUE(WriteFileBytes(Staged("spoiled.bin"), wrong));

  const CheckOutcome check = Check();
  EXPECT_EQ(check.code, kResultDone);
  EXPECT_EQ(check.totalBytes, 52000);
  EXPECT_EQ(check.stagedBytes, 40000);
  EXPECT_FALSE(FileIsThere(Staged("spoiled.bin")));
  EXPECT_TRUE(FileIsThere(Staged("kept.bin")));
  // Only what is missing is fetched.
  const int before = server_.RequestCount();
  EXPECT_EQ(flow_.DownloadUpdates().code, kResultDone);
  EXPECT_EQ(server_.RequestCount() - before, 1);
}

TEST_F(UpdateFlowTest, FailedDownloadKeepsTheOfferSoThatDownloadCanBePressedAgain) {
  const std::string data = PatternBytes(20000, 6);
  Offer("movie.bin", data);
  Publish("One file.");
  ASSERT_EQ(Check().code, kResultDone);
  // The server sends other bytes than the manifest promised, twice (one retry).
  server_.Route("/patchling/dvd/movie.bin", LoopbackResponse::Fixed(HttpOk(PatternBytes(20000, 7))));
  const DownloadOutcome failed = flow_.DownloadUpdates();
  EXPECT_EQ(failed.code, kResultFailed);
  EXPECT_EQ(failed.state(), FlowState::UpdateAvailable);
  EXPECT_TRUE(flow_.HasOffer());
  EXPECT_FALSE(MarkerWritten());

  server_.Route("/patchling/dvd/movie.bin", LoopbackResponse::Fixed(HttpOk(data)));
  EXPECT_EQ(flow_.DownloadUpdates().code, kResultDone);
  EXPECT_TRUE(MarkerWritten());
}

TEST_F(UpdateFlowTest, ANewRunWaitsForTheLateWorkerOfTheLastOneAndNeverStartsUnderIt) {
  const std::string data = PatternBytes(30000, 8);
  Offer("late.bin", data);
  Publish("Late.");
  ASSERT_EQ(Check().code, kResultDone);

  // The worker is held (as while the close question is open) and given up on. Held
  // before its connection is made, it sleeps in its hold past the give-up and is still
  // alive when the download returns; held later, its transfer is released at once and
  // it ends, so the run is repeated until the hold came first.
  host_.duringRun = [](UpdateFlow& flow, int waits) {
    if (waits == 0) flow.Hold();
    if (waits == 10) flow.GiveUp(kResultStopped);
  };
  bool late = false;
  for (int attempt = 0; attempt < 10 && !late; ++attempt) {
    EXPECT_EQ(flow_.DownloadUpdates().code, kResultStopped);
    late = flow_.Job() && flow_.Job()->WorkerAlive();
  }
  ASSERT_TRUE(late);
  host_.duringRun = nullptr;
  const size_t runs = host_.ranges.size();

  // A host that will not wait (the window is closing): no run starts; it is stopped.
  host_.duringLateWait = [](UpdateFlow&, int) { return false; };
  EXPECT_EQ(flow_.DownloadUpdates().code, kResultStopped);
  EXPECT_EQ(host_.ranges.size(), runs);
  EXPECT_FALSE(flow_.WaitingForLateWorker());

  // A host that waits: while it waits the flow says so, and the new run starts only
  // once the old worker, let go with a stop, has ended.
  bool sawWaiting = false;
  host_.duringLateWait = [&](UpdateFlow& flow, int waits) {
    sawWaiting = sawWaiting || flow.WaitingForLateWorker();
    if (waits == 3) flow.Resume(kControlStop);
    return true;
  };
  const DownloadOutcome done = flow_.DownloadUpdates();
  EXPECT_TRUE(sawWaiting);
  EXPECT_GE(host_.lateWaits, 4);
  EXPECT_EQ(host_.ranges.size(), runs + 1);
  EXPECT_EQ(done.code, kResultDone);
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(Staged("late.bin"), bytes));
  EXPECT_TRUE(bytes == data);
  EXPECT_TRUE(MarkerWritten());
}

}  // namespace
