// Download runs against a loopback server, staging into a scratch installation.
#include "updater/transfer/UpdateJob.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "testing/support/LoopbackServer_win.h"
#include "updater/tests/win/TestSupport.h"
#include "updater/engine/Places_win.h"
#include "updater/engine/Settings_win.h"
#include "updater/installer/StageRecord.h"
#include "updater/transfer/Md5.h"
#include "updater/transfer/PackedFile.h"
#include "updater/transfer/Sha256.h"

using namespace patchling;

using testsupport::LoopbackServer;
using testsupport::LoopbackResponse;
using testsupport::HttpOk;

namespace {

// The generator is deterministic, so the same size and seed give the same bytes on each run, and
// different seeds give the files of one test different contents. With seed 1 the first step gives
// 1103527590, whose bits 16 and 17 are 2, so the text starts with "frame ". Whole words are
// appended past the wanted size and then cut, so the last word may be partial.
std::string TextLike(size_t size, unsigned seed) {
  static const char* words[] = {"reel ", "smith ", "frame ", "title ", "audio ", "\r\n"};
  std::string text;
  while (text.size() < size) text += words[(seed = seed * 1103515245u + 12345u) >> 16 & 3];
  text.resize(size);
  return text;
}

// Returns a value, so it can only use EXPECT: the ASSERT macros need a void function. A failed
// packing is recorded and the test goes on with whatever was produced.
std::string Packed(const std::string& data) {
  std::vector<unsigned char> packed;
  EXPECT_TRUE(PackBody(reinterpret_cast<const unsigned char*>(data.data()), data.size(), packed));
  return std::string(packed.begin(), packed.end());
}

// 32 hex digits and the terminating zero.
std::string Md5Of(const std::string& data) {
  char digest[33];
  Md5Hex(data.data(), data.size(), digest);
  return digest;
}

class UpdateJobTest : public testing::Test {
protected:
  // A fatal failure here keeps the test body from running, so no test works against a server that
  // is not up.
  void SetUp() override {
    ASSERT_TRUE(server_.Running());
    ASSERT_TRUE(UseUpdateServer(install_, server_.Url("/patchling/")));
  }

  // Offers a file: served packed under ".zip" for the extensions the client
  // rewrites, as it is otherwise; the entry names the real digest and size.
  UpdateEntry& Offer(UpdateJob& job, const std::string& file, const std::string& data,
                     bool packed = true) {
    // The length check comes first because size() - 4 would wrap around for a shorter name and
    // make compare throw. The comparison is case-sensitive.
    const bool rewritten = file.size() > 4 && (file.compare(file.size() - 4, 4, ".dll") == 0 ||
                                               file.compare(file.size() - 4, 4, ".exe") == 0);
    // The route has the name the client asks for, while the entry below keeps the plain one:
    // "Reelsmith.dll" is requested as "Reelsmith.dll.zip". A test can call Route again for the
    // same path to replace this answer.
    server_.Route("/patchling/dvd/" + file + (rewritten ? ".zip" : ""),
                  LoopbackResponse::Fixed(HttpOk(packed ? Packed(data) : data)));
    UpdateEntry& entry = job.AddEntry((std::string(GetServerBase()) + "dvd/" + file).c_str());
    // Digest and size describe the unpacked data, even when the packed form is what travels.
    CopyText(entry.digest, sizeof entry.digest, Md5Of(data).c_str());
    entry.size = static_cast<int32_t>(data.size());
    // The total is kept by hand here, so a test that changes entry.size afterwards has to correct
    // totalBytes too.
    job.totalBytes += entry.size;
    return entry;
  }

  std::string Staged(const std::string& file) const { return install_ / ("dvd/" + file); }
  bool MarkerWritten() const { return FileIsThere(install_ / "dvd/@update@.log"); }

  // Runs the job on its worker thread to its end.
  void Run(UpdateJob& job) {
    // Several tests run one job twice; resetting these three makes each run report its own result
    // and counts.
    job.result = kResultDone;
    job.doneBytes = 0;
    job.skippedBytes = 0;
    // A failed ASSERT leaves only Run, not the calling test, which continues with its own checks.
    ASSERT_TRUE(job.Start());
    // The thread handle is signalled when the worker has ended, so the result and counters read
    // afterwards are final.
    ASSERT_EQ(WaitForSingleObject(job.ThreadHandle(), 30000), WAIT_OBJECT_0);
    EXPECT_FALSE(job.WorkerRunning());
  }

  // Members are destroyed in reverse order, so the server goes before the directory. Jobs are
  // locals of the test bodies and are gone before both.
  ScratchInstallation install_;
  LoopbackServer server_;
};

TEST_F(UpdateJobTest, RunStagesEveryFileVerifiedAndWritesTheMarker) {
  UpdateJob job;
  // Together the files cover a packed module, a file sent as it is and a packed file in a
  // subfolder; their sizes add up to 375000 bytes.
  const std::string module = TextLike(300000, 1), notes = TextLike(5000, 2), plugin = TextLike(70000, 3);
  Offer(job, "Reelsmith.dll", module);
  Offer(job, "notes.txt", notes, false);  // stored as it is
  Offer(job, "Plugins/Blur.dll", plugin);
  Run(job);
  EXPECT_EQ(job.result, kResultDone);
  EXPECT_EQ(job.doneBytes, job.totalBytes);  // unpacked bytes are counted
  EXPECT_EQ(job.skippedBytes, 0);
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(Staged("Reelsmith.dll"), bytes));
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both long strings on a mismatch.
  EXPECT_TRUE(bytes == module);
  ASSERT_TRUE(ReadFileBytes(Staged("notes.txt"), bytes));
  EXPECT_TRUE(bytes == notes);
  ASSERT_TRUE(ReadFileBytes(Staged("Plugins/Blur.dll"), bytes));
  EXPECT_TRUE(bytes == plugin);
  EXPECT_TRUE(MarkerWritten());
  // The marker records every staged file with its size and digest, for the installer.
  std::string marker;
  ASSERT_TRUE(ReadFileBytes(install_ / "dvd/@update@.log", marker));
  std::vector<StagedFileRecord> record;
  ASSERT_TRUE(ParseStageRecord(marker.data(), marker.size(), record)) << marker;
  // Fatal, because the loop below uses the record's size to index the three expected rows.
  ASSERT_EQ(record.size(), 3u);
  const struct {
    const char* name;
    // A reference, so the rows must not outlive the strings declared at the top of the test. The
    // expected plugin name has a backslash, although the file was offered with a forward slash.
    const std::string& data;
  } expected[] = {{"Reelsmith.dll", module}, {"notes.txt", notes}, {"Plugins\\Blur.dll", plugin}};
  for (size_t i = 0; i < record.size(); ++i) {
    EXPECT_EQ(record[i].name, expected[i].name);
    EXPECT_EQ(record[i].size, static_cast<int64_t>(expected[i].data.size()));
    EXPECT_TRUE(DigestTextsMatch(record[i].md5.c_str(), Md5Of(expected[i].data).c_str()));
    // Offer fills in only the MD5, so there is no SHA-256 to record.
    EXPECT_EQ(record[i].sha256, "");
  }
}

TEST_F(UpdateJobTest, AbortKeepsACompletedRunAndANewRunNeverStartsUnderALateWorker) {
  const std::string data = TextLike(20000, 21);
  UpdateJob job;
  Offer(job, "late.txt", data, false);
  LoopbackResponse silent;
  silent.neverAnswer = true;
  server_.Route("/patchling/dvd/late.txt", silent);
  // This test cannot use the fixture's Run, which waits for the end, so it prepares the run
  // itself.
  job.BeginRun();
  ASSERT_TRUE(job.Start());
  // Once the request has arrived, the worker is known to be waiting for an answer that never
  // comes, which is the state Abort has to deal with.
  ASSERT_TRUE(server_.WaitForRequests(1, 10000));
  // Given up on at once: the run is stopped, while its thread may still be on its way out.
  job.Abort(0);
  EXPECT_EQ(job.result, kResultStopped);
  EXPECT_FALSE(job.WorkerRunning());
  // With a wait of 0 the worker may or may not have ended by now, and both are valid. A new start
  // must be refused only while it is still alive.
  if (job.WorkerAlive()) {
    EXPECT_FALSE(job.Start());
  }
  ASSERT_EQ(WaitForSingleObject(job.ThreadHandle(), 10000), WAIT_OBJECT_0);
  EXPECT_FALSE(job.WorkerAlive());
  EXPECT_FALSE(MarkerWritten());

  // Once it has ended, a new run starts and nothing of the old one gets into it.
  server_.Route("/patchling/dvd/late.txt", LoopbackResponse::Fixed(HttpOk(data)));
  Run(job);
  EXPECT_EQ(job.result, kResultDone);
  EXPECT_TRUE(MarkerWritten());
  // A stop that comes after the run completed leaves it done: report what happened.
  job.Abort(1000);
  EXPECT_EQ(job.result, kResultDone);
}

TEST_F(UpdateJobTest, SecondRunSkipsWhatIsStagedAndCountsItAsSkipped) {
  UpdateJob job;
  const std::string first = TextLike(40000, 4), second = TextLike(30000, 5);
  Offer(job, "first.dll", first);
  Offer(job, "second.dll", second);
  // Replaces the good answer from Offer. HttpLink::Get does not look at the status line, so the
  // nine bytes of the error page come back as a body and it is the job that has to refuse them.
  server_.Route("/patchling/dvd/second.dll.zip",
                LoopbackResponse::Fixed("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nNot found"));
  Run(job);
  EXPECT_EQ(job.result, kResultFailed);  // the error page is neither the file nor packed
  // A failed run keeps the files it had already verified, which is what lets the next run skip
  // them.
  EXPECT_TRUE(FileIsThere(Staged("first.dll")));
  EXPECT_FALSE(FileIsThere(Staged("second.dll")));
  EXPECT_FALSE(MarkerWritten());

  server_.Route("/patchling/dvd/second.dll.zip", LoopbackResponse::Fixed(HttpOk(Packed(second))));
  Run(job);
  EXPECT_EQ(job.result, kResultDone);
  // Skipped bytes count as done as well: 40000 skipped and 30000 fetched make the total of 70000.
  EXPECT_EQ(job.skippedBytes, static_cast<int32_t>(first.size()));
  EXPECT_EQ(job.doneBytes, job.totalBytes);
  // The count covers both runs, so 1 means the second run did not ask for the first file again.
  EXPECT_EQ(server_.RequestCount("/patchling/dvd/first.dll.zip"), 1);
  EXPECT_TRUE(MarkerWritten());
}

TEST_F(UpdateJobTest, StagedCopyWithTheRightSizeButAWrongDigestIsFetchedAgain) {
  UpdateJob job;
  const std::string data = TextLike(10000, 6);
  Offer(job, "Reelsmith.dll", data);
  // The same 10000 bytes in length, so a check of the size alone would accept this copy.
  ASSERT_TRUE(WriteFileBytes(Staged("Reelsmith.dll"), std::string(data.size(), 'x')));
  Run(job);
  EXPECT_EQ(job.result, kResultDone);
  EXPECT_EQ(job.skippedBytes, 0);
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(Staged("Reelsmith.dll"), bytes));
  EXPECT_TRUE(bytes == data);
  EXPECT_EQ(server_.RequestCount("/patchling/dvd/Reelsmith.dll.zip"), 1);
}

TEST_F(UpdateJobTest, DigestMismatchIsRetriedExactlyOnce) {
  UpdateJob job;
  const std::string data = TextLike(10000, 7);
  UpdateEntry& entry = Offer(job, "Reelsmith.dll", data);
  // The digest of other data: the body arrives intact each time, yet can never match.
  CopyText(entry.digest, sizeof entry.digest, Md5Of(data + "!").c_str());
  Run(job);
  EXPECT_EQ(job.result, kResultFailed);
  // The first request and its single retry.
  EXPECT_EQ(server_.RequestCount("/patchling/dvd/Reelsmith.dll.zip"), 2);
  EXPECT_FALSE(FileIsThere(Staged("Reelsmith.dll")));
  EXPECT_FALSE(MarkerWritten());
  // The first transfer is taken back from the count before the retry.
  EXPECT_EQ(job.doneBytes, static_cast<int32_t>(data.size()));
}

TEST_F(UpdateJobTest, LowerCaseManifestDigestMatches) {
  UpdateJob job;
  const std::string data = TextLike(5000, 8);
  UpdateEntry& entry = Offer(job, "readme.txt", data, false);
  // Lowers the entry's digest in place, so the test holds whichever case Md5Hex writes; digits are
  // unaffected.
  for (char* c = entry.digest; *c; ++c) *c = static_cast<char>(tolower(*c));
  Run(job);
  EXPECT_EQ(job.result, kResultDone);
  EXPECT_TRUE(FileIsThere(Staged("readme.txt")));
}

TEST_F(UpdateJobTest, SizeZeroWithADigestEndsWithCannotSave) {
  UpdateJob job;
  const std::string data = "unchanged body";
  UpdateEntry& entry = Offer(job, "readme.txt", data, false);
  // The total goes from 14 to 0 here and ends at 1 below.
  job.totalBytes -= entry.size;
  entry.size = 0;  // fetched unchanged and verified, but never written
  job.totalBytes += 1;  // another entry's size keeps the job a download
  Run(job);
  EXPECT_EQ(job.result, kResultCannotSave);
  EXPECT_FALSE(FileIsThere(Staged("readme.txt")));
  EXPECT_FALSE(MarkerWritten());
}

TEST_F(UpdateJobTest, EntryWithoutDigestIsFetchedButNeverStaged) {
  UpdateJob job;
  const std::string data = TextLike(3000, 9);
  UpdateEntry& entry = Offer(job, "readme.txt", data, false);
  entry.digest[0] = '\0';
  Run(job);
  // A done result therefore does not prove that each entry has a staged file: without a digest the
  // body stays in memory only, and the marker is still written.
  EXPECT_EQ(job.result, kResultDone);
  EXPECT_EQ(server_.RequestCount("/patchling/dvd/readme.txt"), 1);
  EXPECT_FALSE(FileIsThere(Staged("readme.txt")));
  EXPECT_TRUE(MarkerWritten());
  // Fatal, because building a string from a null pointer below would be undefined.
  ASSERT_NE(entry.Body(), nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry.Body()), entry.BodyLength()), data);
}

TEST_F(UpdateJobTest, ManifestRequestKeepsItsBodyAndWritesNoMarker) {
  UpdateJob job;
  server_.Route("/patchling/dvd.php", LoopbackResponse::Fixed(HttpOk("@RSM-DVD Update@\r\n")));
  // Added without Offer, so the entry has no digest or size and totalBytes stays 0.
  UpdateEntry& entry = job.AddEntry((std::string(GetServerBase()) + "dvd.php").c_str());
  Run(job);
  EXPECT_EQ(job.result, kResultDone);
  // Can be compared as a C string because HttpLink puts zero bytes after the body.
  EXPECT_STREQ(reinterpret_cast<const char*>(entry.Body()), "@RSM-DVD Update@\r\n");
  EXPECT_FALSE(MarkerWritten());
}

TEST_F(UpdateJobTest, UnreachableServerGivesResult3) {
  UpdateJob job;
  // Port 1 on the loopback normally has no listener, so the connection is refused without
  // involving the fixture's server.
  job.AddEntry("http://127.0.0.1:1/patchling/dvd.php");
  Run(job);
  EXPECT_EQ(job.result, kResultUnreachable);
}

TEST_F(UpdateJobTest, StopDuringATransferEndsWithResult2AndNoMarker) {
  UpdateJob job;
  const std::string data = TextLike(200000, 10);
  Offer(job, "Reelsmith.dll", data);
  LoopbackResponse gated = LoopbackResponse::Fixed(HttpOk(Packed(data)));
  // The server holds back after 5000 bytes, so the transfer cannot complete before the stop is
  // set.
  gated.gateAfter = 5000;
  server_.Route("/patchling/dvd/Reelsmith.dll.zip", gated);
  ASSERT_TRUE(job.Start());
  ASSERT_TRUE(server_.WaitForRequests(1, 10000));
  // Must come before the gate opens; otherwise the rest could arrive and the run end as done.
  // After a stop HttpLink::Get still returns the part that arrived, and that part must not be
  // staged.
  job.control = kControlStop;
  server_.OpenGate();
  ASSERT_EQ(WaitForSingleObject(job.ThreadHandle(), 30000), WAIT_OBJECT_0);
  EXPECT_EQ(job.result, kResultStopped);
  EXPECT_FALSE(FileIsThere(Staged("Reelsmith.dll")));
  EXPECT_FALSE(MarkerWritten());
}

TEST_F(UpdateJobTest, HoldPausesTheTransfer) {
  UpdateJob job;
  const std::string data = TextLike(300000, 11);
  Offer(job, "notes.txt", data, false);
  LoopbackResponse dribble = LoopbackResponse::Fixed(HttpOk(data));
  // 300000 bytes in pieces of 8192 make 37 pieces, so at 10 ms each the body takes roughly 370 ms,
  // long enough to be paused midway.
  dribble.pieceSize = 8192;
  dribble.pieceDelayMs = 10;
  server_.Route("/patchling/dvd/notes.txt", dribble);
  ASSERT_TRUE(job.Start());
  // The unsigned difference stays right when the tick count wraps. The loop gives up after ten
  // seconds, so a transfer that never moves cannot hang the test.
  const DWORD start = GetTickCount();
  while (job.doneBytes < 20000 && GetTickCount() - start < 10000) Sleep(5);
  job.control = kControlHold;
  Sleep(100);  // a chunk in flight may still be counted
  const int32_t held = job.doneBytes;
  // Longer than the whole body would need at its pace, so an unpaused transfer would show in the
  // counter.
  Sleep(400);
  EXPECT_EQ(job.doneBytes, held);
  // Rules out that the counter stands still merely because the transfer is complete.
  EXPECT_LT(held, static_cast<int32_t>(data.size()));
  EXPECT_TRUE(job.WorkerRunning());
  job.control = kControlRun;
  ASSERT_EQ(WaitForSingleObject(job.ThreadHandle(), 30000), WAIT_OBJECT_0);
  EXPECT_EQ(job.result, kResultDone);
  EXPECT_TRUE(FileIsThere(Staged("notes.txt")));
}

TEST_F(UpdateJobTest, DestroyingTheJobReleasesAWorkerBlockedOnTheServer) {
  LoopbackResponse silent;
  silent.neverAnswer = true;
  server_.Route("/patchling/dvd.php", silent);
  const DWORD start = GetTickCount();
  {
    // The inner scope puts the job's destructor inside the measured time.
    UpdateJob job;
    job.AddEntry((std::string(GetServerBase()) + "dvd.php").c_str());
    ASSERT_TRUE(job.Start());
    ASSERT_TRUE(server_.WaitForRequests(1, 10000));
    // As the window does when it gives up: the handle goes, the worker may still wait.
    job.result = kResultUnreachable;
    job.ReleaseWorker();
  }
  // Far below HttpLink's stall time-out of 60000 ms, so passing means the worker was released and
  // did not just time out.
  EXPECT_LT(GetTickCount() - start, 5000u);
}

}  // namespace

namespace {

// 64 hex digits and the terminating zero. Hashing can fail here, unlike in Md5Of, so its result is
// checked.
std::string Sha256Of(const std::string& data) {
  char digest[65];
  EXPECT_TRUE(Sha256Hex(data.data(), data.size(), digest));
  return digest;
}

TEST_F(UpdateJobTest, StrongDigestIsCheckedWhenRequired) {
  const std::string data = TextLike(20000, 12);
  // Offer supplies a matching MD5 in each case, so only the SHA-256 and the flag decide the
  // result.
  struct Case {
    bool require;
    std::string sha256;
    int32_t result;
  } cases[] = {
      {true, Sha256Of(data), kResultDone},
      {true, Sha256Of(data + "x"), kResultFailed},  // the MD5 matches, the SHA-256 does not
      {true, "", kResultFailed},                    // required but missing
      {false, Sha256Of(data + "x"), kResultDone},   // not required: MD5 as before
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.require ? "required, " : "not required, ") + c.sha256);
    // Removes the file and marker left by the case before; a staged copy could otherwise be found
    // and affect the outcome.
    DeleteTree(install_ / "dvd");
    UpdateJob job;
    UpdateEntry& entry = Offer(job, "Reelsmith.dll", data);
    CopyText(entry.sha256, sizeof entry.sha256, c.sha256.c_str());
    job.requireStrongDigests = c.require;
    Run(job);
    EXPECT_EQ(job.result, c.result);
    EXPECT_EQ(FileIsThere(Staged("Reelsmith.dll")), c.result == kResultDone);
  }
}

TEST_F(UpdateJobTest, StagedCopyMustMatchTheStrongDigestWhenRequired) {
  const std::string data = TextLike(20000, 13);
  UpdateJob job;
  UpdateEntry& entry = Offer(job, "Reelsmith.dll", data);
  CopyText(entry.sha256, sizeof entry.sha256, Sha256Of(data).c_str());
  job.requireStrongDigests = true;
  // The copy is placed by hand and CheckStaged is called directly, so no run or request is
  // involved.
  ASSERT_TRUE(WriteFileBytes(Staged("Reelsmith.dll"), data));
  // 1 means the staged copy matches and may be kept.
  EXPECT_EQ(CheckStaged(entry, true), 1);
  CopyText(entry.sha256, sizeof entry.sha256, Sha256Of(data + "x").c_str());
  EXPECT_EQ(CheckStaged(entry, true), 2);  // deleted: fetched again by the next run
  EXPECT_FALSE(FileIsThere(Staged("Reelsmith.dll")));
}

// Steps that throw on the worker, as a run could from deep inside (an allocation, a
// library); the entry point must catch everything.
void ThrowsBadAlloc(UpdateJob& job) {
  // Leaves a count behind, as a run broken off midway would.
  job.doneBytes = 7;
  throw std::bad_alloc();
}
void ThrowsRuntimeError(UpdateJob&) { throw std::runtime_error("from the worker"); }
// An int has no std::exception base, so only a catch-all handler stops it.
void ThrowsAnInt(UpdateJob&) { throw 42; }
void ThrowsAfterAStop(UpdateJob& job) {
  // The stop is recorded before the throw, so the handler finds a result already set.
  job.Fail(kResultStopped);
  throw std::logic_error("after a stop");
}

TEST_F(UpdateJobTest, NothingThrownOnTheWorkerLeavesItsThread) {
  const struct {
    const char* name;
    UpdateJob::Steps steps;
    int32_t result;
  } cases[] = {
      {"std::bad_alloc", ThrowsBadAlloc, kResultFailed},
      {"std::runtime_error", ThrowsRuntimeError, kResultFailed},
      {"not an exception class", ThrowsAnInt, kResultFailed},
      // A result the run already had stays: the throw does not hide a stop.
      {"after a stop", ThrowsAfterAStop, kResultStopped},
  };
  UpdateJob job;
  const std::string data = TextLike(9000, 31);
  Offer(job, "after.txt", data, false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one job, and a result once set stays. Without a fresh run the failures of
    // the first three cases would hide the stop expected in the last.
    job.BeginRun();
    ASSERT_TRUE(job.Start(c.steps));
    // Had the throw crossed the entry point, the process would have ended here.
    ASSERT_EQ(WaitForSingleObject(job.ThreadHandle(), 10000), WAIT_OBJECT_0);
    // Starts at 1 so that a failed query cannot pass for the expected exit code 0.
    DWORD exitCode = 1;
    EXPECT_TRUE(GetExitCodeThread(job.ThreadHandle(), &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(job.result, c.result);
    EXPECT_FALSE(job.WorkerRunning());  // the worker field is cleared and its handle closed
    EXPECT_FALSE(job.WorkerAlive());
  }
  EXPECT_FALSE(MarkerWritten());
  // The job is not spoiled: the download itself runs on it afterwards.
  Run(job);
  EXPECT_EQ(job.result, kResultDone);
  EXPECT_TRUE(MarkerWritten());
}

}  // namespace
