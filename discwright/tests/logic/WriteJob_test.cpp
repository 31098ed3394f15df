// The write job's engine against a scripted multiplexer: preparation, progress, pause,
// stop answers, failures part-way, and jobs one after another.

#include <gtest/gtest.h>

#include "discwright/host/LanguageIds.h"
#include "WriteJobFakes.h"

namespace {

using writejob::Outcome;
using writejob::WriteJob;

// GoogleTest builds a new fixture for each test, so no counts or answers carry over. A job made in
// a test body is destroyed before these members, which it needs because its multiplexers write
// into the log inside parts. The tests that loop over cases declare their own parts and host,
// which hide these, to start each case from zero.
class WriteJobTest : public testing::Test {
 protected:
  void SetUp() override { fakes::DvdProfile(profile); }

  fakes::Parts parts;
  fakes::Host host;
  MediaProfile profile;
};

// Follows one complete job: it freezes the worker half-way to check a progress value that cannot
// move, then lets it run and watches the progress. The counts are compared after the inner block,
// when the job itself is gone too.
TEST_F(WriteJobTest, RunsToTheEndWithRisingProgressAndReleasesEverything) {
  parts.script.steps = 200;
  parts.script.holdAt = 100;
  {
    WriteJob job(parts, host);
    ASSERT_EQ(job.startWriting(profile), 0);
    EXPECT_EQ(job.runState(), writejob::kRunRunning);
    EXPECT_TRUE(job.isBusy());
    // Without this wait the worker might be at any step, and the exact value below could not be
    // expected.
    ASSERT_TRUE(parts.mux.latch.waitReached());
    // Half-way, as the multiplexer's callback said; not finished.
    EXPECT_EQ(job.progress(), 5000);
    EXPECT_FALSE(job.workerFinished());
    parts.mux.latch.release();
    // Read before the loop so that the first comparison already has the half-way value as its
    // lower bound: progress may stand still between two reads but may not fall back.
    int32_t last = job.progress();
    while (!job.workerFinished()) {
      const int32_t p = job.progress();
      EXPECT_GE(p, last);
      EXPECT_LE(p, writejob::kProgressEnd);
      last = p;
      std::this_thread::yield();
    }
    EXPECT_EQ(job.progress(), writejob::kProgressEnd);
    // The multiplexer announces a picture on every tenth step, so 200 steps must leave some on
    // record.
    EXPECT_GT(job.record().pictures.load(), 0);
    // Starts at a value that finish() does not leave for a job that went well, so the check for 0
    // shows that the code was really written.
    int32_t code = -1;
    EXPECT_EQ(job.finish(&code), Outcome::Done);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(WriteJob::announces(Outcome::Done, job.stopYes()));
    EXPECT_EQ(job.runState(), writejob::kRunIdle);
    EXPECT_FALSE(job.hasWriter());
  }
  EXPECT_EQ(parts.mux.steps.load(), 200);
  // The multiplexer reported its own end, so the job has no need to close the file early; lastStep
  // is for jobs that are stopped.
  EXPECT_EQ(parts.mux.lastSteps.load(), 0);
  EXPECT_EQ(parts.mux.created.load(), parts.mux.released.load());
  // One video source and one audio source.
  EXPECT_EQ(parts.sourcesMade, 2);
  EXPECT_EQ(parts.sourcesMade, parts.sourcesDestroyed);
  EXPECT_TRUE(host.removed.empty());
  // DVD: the preparation steps ran; setting 523 on: the option step ran.
  EXPECT_EQ(parts.mux.prepared.load(), 1);
  EXPECT_EQ(parts.mux.optionSteps.load(), 1);
}

// The pause is requested while the worker is still inside step 50. That fixes the step count at
// which it has to hold, so the test can ask for exactly 50 and not for a range.
TEST_F(WriteJobTest, APausedJobHoldsUntilResumed) {
  parts.script.steps = 400;
  parts.script.holdAt = 50;
  WriteJob job(parts, host);
  ASSERT_EQ(job.startWriting(profile), 0);
  ASSERT_TRUE(parts.mux.latch.waitReached());
  ASSERT_TRUE(job.pause(true));
  EXPECT_TRUE(job.paused());
  parts.mux.latch.release();  // step 50 ends; the worker then holds
  // Time enough for a worker that ignored the pause to take many more steps; the scripted steps
  // themselves take next to no time.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(parts.mux.steps.load(), 50) << "the worker stepped while paused";
  EXPECT_FALSE(job.workerFinished());
  ASSERT_TRUE(job.pause(false));
  ASSERT_TRUE(fakes::WaitFinished(job));
  EXPECT_EQ(job.finish(), Outcome::Done);
  // All 400 steps ran, so the pause neither lost a step nor ended the job early.
  EXPECT_EQ(parts.mux.steps.load(), 400);
}

// The question is asked while the worker sits in step 30 of 300. Yes and no both end the job there
// and close the file with one last step; yes then removes the file, and no keeps it and announces
// it. Cancel lets the job run through all 300 steps.
TEST_F(WriteJobTest, StopAnswersDecideTheFile) {
  struct Case {
    int answer;
    bool pausedBefore;
    Outcome outcome;
    // Cancel has to put back the pause state from before the question: 0 if the job was running,
    // kFlagHold if the user had already paused it. Yes and no leave only their own stop flag,
    // without the hold.
    int32_t flagsAfter;  // runFlags right after the answer
    bool removed;
    bool announced;
    int lastSteps;
  } const cases[] = {
      {writejob::kAnswerYes, false, Outcome::Stopped, writejob::kFlagStopYes, true, false, 1},
      {writejob::kAnswerNo, false, Outcome::Stopped, writejob::kFlagStopNo, false, true, 1},
      {writejob::kAnswerCancel, false, Outcome::Done, 0, false, true, 0},
      {writejob::kAnswerCancel, true, Outcome::Done, writejob::kFlagHold, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer * 10 + c.pausedBefore);
    fakes::Parts parts;
    fakes::Host host;
    parts.script.steps = 300;
    parts.script.holdAt = 30;
    WriteJob job(parts, host);
    // Without this the host cannot see the job, and askWhilePaused would stay at -1.
    host.job = &job;
    ASSERT_EQ(job.startWriting(profile), 0);
    ASSERT_TRUE(parts.mux.latch.waitReached());
    if (c.pausedBefore) job.pause(true);
    host.answers.push_back(c.answer);
    // stop() returns 1 if the job is to end and 0 if the user cancelled. It returns while the
    // worker is still held in its step, so it does not wait for the worker.
    EXPECT_EQ(job.stop(), c.answer == writejob::kAnswerCancel ? 0 : 1);
    parts.mux.latch.release();
    EXPECT_EQ(host.askWhilePaused.load(), 1) << "the worker runs while the question is open";
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0], text::kStopTitle);
    EXPECT_EQ(host.askedTexts[0], "Z:\\out\\title.mpg");
    EXPECT_EQ(job.record().runFlags.load(), c.flagsAfter);
    // In the case that was paused beforehand the hold outlasts the cancelled question, so the test
    // has to lift it or the worker would not finish.
    if (c.pausedBefore) job.pause(false);
    ASSERT_TRUE(fakes::WaitFinished(job));
    int32_t code = -1;
    const Outcome outcome = job.finish(&code);
    EXPECT_EQ(outcome, c.outcome);
    // A stop asked for by the user is not an error, so the code is 0 here as well.
    EXPECT_EQ(code, 0);
    EXPECT_EQ(!host.removed.empty(), c.removed);
    EXPECT_EQ(WriteJob::announces(outcome, job.stopYes()), c.announced);
    EXPECT_EQ(parts.mux.lastSteps.load(), c.lastSteps);
    // A stop ends the job right after the step in flight.
    EXPECT_EQ(parts.mux.steps.load(), c.outcome == Outcome::Stopped ? 30 : 300);
  }
}

// Fails at the first step, early and late, and checks that the multiplexer's code comes out of
// finish() unchanged and leads to the right text. Code 9 has no text of its own and gets the
// general one.
TEST_F(WriteJobTest, AFailurePartWayIsAnErrorAndTheFileGoes) {
  struct Case {
    int32_t failAt;
    int32_t code;
    int text;
  } const cases[] = {
      {5, Multiplexer::kErrorOutput, text::kWriteCannotCreate},  // the disk filled up
      {30, Multiplexer::kErrorRead, text::kWriteReadError},      // a source broke
      {1, Multiplexer::kErrorEncode, text::kWriteCannotEncode},
      {12, 9, text::kWriteFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failAt);
    fakes::Parts parts;
    fakes::Host host;
    parts.script.steps = 50;
    parts.script.failAt = c.failAt;
    parts.script.failCode = c.code;
    WriteJob job(parts, host);
    ASSERT_EQ(job.startWriting(profile), 0);
    ASSERT_TRUE(fakes::WaitFinished(job));
    int32_t code = 0;
    const Outcome outcome = job.finish(&code);
    EXPECT_EQ(outcome, Outcome::Failed);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(writejob::resultText(code), c.text);
    // A failed job is not announced as a finished one.
    EXPECT_FALSE(WriteJob::announces(outcome, job.stopYes()));
    // Exactly one removal, and without a question to the user: the host has no scripted answers
    // here, so asking one would fail the test.
    ASSERT_EQ(host.removed.size(), 1u);
    EXPECT_EQ(host.removed[0], "Z:\\out\\title.mpg");
    // The failing step is the last one taken. The multiplexer would go on failing and counting, so
    // a retry would show as a higher number.
    EXPECT_EQ(parts.mux.steps.load(), c.failAt);
  }
}

// The user answered no, which would normally keep the file. But closing it fails, so the outcome
// is Failed and not Stopped, the code is the one the multiplexer set in lastStep(), and the file
// is removed after all.
TEST_F(WriteJobTest, AStopWhoseFinalStepFailsIsAnError) {
  parts.script.steps = 300;
  parts.script.holdAt = 10;
  parts.script.lastStepResult = Multiplexer::kError;
  WriteJob job(parts, host);
  ASSERT_EQ(job.startWriting(profile), 0);
  ASSERT_TRUE(parts.mux.latch.waitReached());
  host.answers.push_back(writejob::kAnswerNo);
  ASSERT_EQ(job.stop(), 1);
  parts.mux.latch.release();
  ASSERT_TRUE(fakes::WaitFinished(job));
  int32_t code = 0;
  EXPECT_EQ(job.finish(&code), Outcome::Failed);
  EXPECT_EQ(code, Multiplexer::kErrorOutput);
  EXPECT_EQ(host.removed.size(), 1u);
}

// A source that cannot be made ends startWriting() with an error before any multiplexer exists. In
// the second case the video source has already been made when the audio source fails, so the last
// check there compares 1 made with 1 destroyed.
TEST_F(WriteJobTest, AFailedStreamObjectEndsPreparationAtOnce) {
  struct Case {
    bool video, audio;
    int videoBuilt, audioBuilt;
  } const cases[] = {
      {true, false, 1, 0},  // no audio list is even built
      {false, true, 1, 1},
  };
  for (const Case& c : cases) {
    fakes::Parts parts;
    fakes::Host host;
    parts.videoSourceFails = c.video;
    parts.audioSourceFails = c.audio;
    WriteJob job(parts, host);
    EXPECT_EQ(job.startWriting(profile), writejob::kResultMissingInput);
    EXPECT_EQ(parts.videoListsBuilt, c.videoBuilt);
    EXPECT_EQ(parts.audioListsBuilt, c.audioBuilt);
    EXPECT_EQ(parts.mux.created.load(), 0);
    // The job must be free again after a failed start, with no worker left behind.
    EXPECT_FALSE(job.isBusy());
    EXPECT_EQ(parts.sourcesMade, parts.sourcesDestroyed);
  }
}

// Calls the preparation on its own, without a worker, and checks both the result and how far it
// got. The counts of lists built show the order of the checks: empty paths and missing clips are
// found before any list is built, while "no stream" is known only after both lists were tried.
TEST_F(WriteJobTest, PrepareWriterResults) {
  struct Case {
    const char* what;
    const char* source;
    const char* output;
    // Decides which lists are tried at all: mode 1 builds only the audio list, mode 3 only the
    // video list, mode 6 both.
    int32_t mode;
    bool videoList, audioList;
    // Handed back by the multiplexer's open(). In the "cannot encode" row the 3 becomes the result
    // of the preparation, although the multiplexer was created and opened.
    int32_t openResult;
    int32_t missing;  // clips of the project that cannot be read
    int32_t result;
    int videoBuilt, audioBuilt;
    // The silent project expects 0 here, not -1: its audio list came back null, yet the title is
    // still opened with its video alone.
    int32_t audioCount;  // streams the multiplexer was opened with (-1: not opened)
  } const cases[] = {
      {"no project", "", "Z:\\o.mpg", 6, true, true, 0, 0, -1, 0, 0, -1},
      {"no output", "Z:\\p.rsp", "", 6, true, true, 0, 0, -1, 0, 0, -1},
      {"no stream", "Z:\\p.rsp", "Z:\\o.mpg", 6, false, false, 0, 0, 1, 1, 1, -1},
      {"a clip is missing", "Z:\\p.rsp", "Z:\\o.mpg", 6, true, true, 0, 1, 4, 0, 0, -1},
      {"cannot encode", "Z:\\p.rsp", "Z:\\o.mpg", 6, true, true, 3, 0, 3, 1, 1, 1},
      {"audio only", "Z:\\p.rsp", "Z:\\o.mp2", 1, true, true, 0, 0, 0, 0, 1, 1},
      {"video only", "Z:\\p.rsp", "Z:\\o.m2v", 3, true, true, 0, 0, 0, 1, 0, 0},
      {"video, silent project", "Z:\\p.rsp", "Z:\\o.mpg", 6, true, false, 0, 0, 0, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::Parts parts;
    fakes::Host host;
    parts.videoList = c.videoList;
    parts.audioList = c.audioList;
    parts.script.openResult = c.openResult;
    parts.missing = c.missing;
    MediaProfile p;
    fakes::DvdProfile(p);
    std::strcpy(p.sourcePath, c.source);
    std::strcpy(p.outputPath, c.output);
    p.streamMode = c.mode;
    WriteJob job(parts, host);
    EXPECT_EQ(job.prepareWriter(p), c.result);
    EXPECT_EQ(parts.videoListsBuilt, c.videoBuilt);
    EXPECT_EQ(parts.audioListsBuilt, c.audioBuilt);
    EXPECT_EQ(parts.mux.audioCount, c.audioCount);
    // A writer exists only after result 0; a failed preparation leaves none.
    EXPECT_EQ(job.hasWriter(), c.result == 0);
    // Called after failed preparations too, where there is nothing left to release. The balances
    // below must hold either way.
    job.releaseWriter();
    EXPECT_EQ(parts.sourcesMade, parts.sourcesDestroyed);
    EXPECT_EQ(parts.mux.created.load(), parts.mux.released.load());
  }
}

// Each added stream needs an id that no earlier stream has. The main stream has 0xC0, so the AC-3
// stream keeps 0x80 and the second MPEG stream moves on to 0xC1. The LPCM stream keeps 0xA0 in
// mode 6 but gets 0xC2 in mode 8. Mode 8 also wants a different sub-stream number for each stream,
// while mode 6 leaves all of them at 3.
TEST_F(WriteJobTest, ExtraAudioStreamsGetFreeIdsAndSubStreamNumbers) {
  AudioFormat ac3;
  ac3.ac3DefaultStep();  // 0x80
  AudioFormat mpeg;      // 0xC0, like the main stream
  mpeg.sampleRate = 48000;
  AudioFormat lpcm;
  // The format code and the stream id are set separately, so that this stream comes in with an
  // LPCM id that the job then has to keep or replace.
  lpcm.setFormatCode(media::kFormatLpcm);
  lpcm.streamId = media::kLpcmIdBase;
  struct Case {
    const char* what;
    int32_t mode;
    intptr_t setting527;
    int32_t videoNumber, third;
    // Streams expected in the multiplexer, the main one included. The value -1 marks the case in
    // which no streams are added.
    int32_t count;
    int32_t ids[4];
    int32_t subs[4];
  } const cases[] = {
      // Numbers count down from the main stream's 3 (the video's is above): the fourth
      // stream finds no number left among its candidates and is skipped.
      {"mode 8, counting down", 8, 1, 5, 0, 3, {0xC0, 0x80, 0xC1}, {3, 2, 1}},
      // Counting up from 3, passing over the third mode-8 value 5.
      {"mode 8, counting up", 8, 1, 1, 5, 4, {0xC0, 0x80, 0xC1, 0xC2}, {3, 4, 6, 7}},
      // Mode 6 keeps LPCM and the numbers as they are.
      {"mode 6", 6, 1, 5, 0, 4, {0xC0, 0x80, 0xC1, 0xA0}, {3, 3, 3, 3}},
      {"setting 527 off", 8, 0, 5, 0, -1, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::Parts parts;
    fakes::Host host;
    host.settings[527] = c.setting527;
    // Counts the main stream as well, so the three formats below are streams 2, 3 and 4.
    parts.offeredStreams = 4;
    // Every stream claims number 3, the main one's.
    for (AudioFormat f : {ac3, mpeg, lpcm}) {
      f.audioValueA = 3;
      parts.extraFormats.push_back(f);
    }
    MediaProfile p;
    fakes::DvdProfile(p);
    // With the video at 5, the numbers go down from 3 to 2 and 1 and then run out. With the video
    // at 1 they go up to 4, skip 5 because it is the third value, and go on with 6 and 7.
    p.streamMode = c.mode;
    p.audioTrackCount = 4;
    p.audio.audioValueA = 3;
    p.video.subStream = c.videoNumber;
    p.setMode8Third(c.third);
    // Set before the preparation, because the multiplexer copies its script when it is made. The
    // values 0x1C0, 0x1C7, 0x1CE and 0x1D5 differ from the ids the job hands out, so a job that
    // repeated its own ids would be caught.
    for (int i = 0; i < c.count; ++i) parts.script.reportedIds[i] = 0x1C0 + 7 * i;  // any distinct values
    WriteJob job(parts, host);
    ASSERT_EQ(job.prepareWriter(p), 0);
    // With the setting off, the project's other streams are not even looked at: the preparation
    // succeeds, the multiplexer gets the main stream alone, and the job reports no stream count of
    // its own.
    if (c.count < 0) {
      EXPECT_EQ(job.writerAudioCount(), 0);
      EXPECT_EQ(parts.mux.audioCount, 1);
      EXPECT_EQ(parts.extraListsBuilt, 0);
      continue;
    }
    EXPECT_EQ(job.writerAudioCount(), c.count);
    ASSERT_EQ(parts.mux.audioCount, c.count);
    for (int i = 0; i < c.count; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(parts.mux.streamIds[i], c.ids[i]);
      EXPECT_EQ(parts.mux.subStreams[i], c.subs[i]);
    }
    // The ids the multiplexer reports having written are the job's to tell.
    for (int i = 0; i < media::kMaxMuxAudioStreams; ++i) {
      EXPECT_EQ(job.writtenAudioStreamId(i), parts.script.reportedIds[i]) << i;
    }
    job.releaseWriter();
    EXPECT_EQ(parts.sourcesMade, parts.sourcesDestroyed);
  }
}

// Leaves as much behind as it can: the first job is paused, then stopped with yes at step 10 of
// 300, and its file is removed. The same job object is then started again.
TEST_F(WriteJobTest, TheJobAfterAStoppedOneStartsClean) {
  parts.script.steps = 300;
  parts.script.holdAt = 10;
  WriteJob job(parts, host);
  ASSERT_EQ(job.startWriting(profile), 0);
  ASSERT_TRUE(parts.mux.latch.waitReached());
  // The job is paused when the stop comes, so the yes must also lift the hold; otherwise the
  // worker would never get to the end.
  job.pause(true);
  host.answers.push_back(writejob::kAnswerYes);
  ASSERT_EQ(job.stop(), 1);
  parts.mux.latch.release();
  EXPECT_TRUE(job.stopping());
  ASSERT_TRUE(fakes::WaitFinished(job));
  ASSERT_EQ(job.finish(), Outcome::Stopped);

  // The next job: no stop request, no hold, no progress, no outcome carried over.
  parts.script.steps = 20;
  ASSERT_EQ(job.startWriting(profile), 0);
  EXPECT_FALSE(job.stopping());
  EXPECT_FALSE(job.stopYes());
  EXPECT_FALSE(job.paused());
  EXPECT_EQ(job.record().outcome.load(), 0);
  // Would time out if the earlier pause were still in force.
  ASSERT_TRUE(fakes::WaitFinished(job));
  EXPECT_EQ(job.finish(), Outcome::Done);
  EXPECT_EQ(host.removed.size(), 1u);  // only the first job's file
  EXPECT_EQ(parts.mux.created.load(), 2);
  EXPECT_EQ(parts.mux.released.load(), 2);
  EXPECT_EQ(parts.containersMade, 2);  // each writer its own container
}

// Destroying a job that is still writing must ask nothing, wait for the step in flight, close the
// file and remove it. The exact counts show this: 10 steps, one last step, one removed file.
TEST_F(WriteJobTest, AJobStillRunningWhenTheOwnerGoesIsStoppedWithoutAQuestion) {
  parts.script.steps = 1000;
  parts.script.holdAt = 10;
  // Declared outside the block so that it can be joined after the job is gone.
  std::thread releaser;
  {
    WriteJob job(parts, host);
    ASSERT_EQ(job.startWriting(profile), 0);
    ASSERT_TRUE(parts.mux.latch.waitReached());
    // The step in flight ends while the owner is already going.
    releaser = std::thread([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      parts.mux.latch.release();
    });
  }
  // Joined before the checks, and in any case before the thread object is destroyed, which would
  // end the program if it were still joinable.
  releaser.join();
  EXPECT_TRUE(host.asked.empty());
  EXPECT_EQ(parts.mux.steps.load(), 10);
  EXPECT_EQ(parts.mux.lastSteps.load(), 1);
  EXPECT_EQ(host.removed.size(), 1u);  // stopped as with yes: the file goes
  EXPECT_EQ(parts.mux.created.load(), parts.mux.released.load());
  EXPECT_EQ(parts.sourcesMade, parts.sourcesDestroyed);
}

// The second output: the main audio written beside the title by a second multiplexer that
// keeps pace with the first; the job is done only when both are, and a failure of either
// fails it and removes both files.
TEST_F(WriteJobTest, SecondOutputIsWrittenBesideTheTitle) {
  const char* second = "Z:\\out\\title.mp2";
  struct Case {
    const char* what;
    // With failAt at 0 the code next to it is not used.
    int32_t steps, failAt, failCode;              // the title's multiplexer
    int32_t secondSteps, secondFailAt, secondFailCode;
    Outcome outcome;
    int32_t code;
  } const cases[] = {
      {"both complete", 50, 0, 0, 20, 0, 0, Outcome::Done, 0},
      {"the second ends after the title", 5, 0, 0, 60, 0, 0, Outcome::Done, 0},
      {"the second fails part-way", 50, 0, 0, 20, 6, Multiplexer::kErrorOutput, Outcome::Failed,
       Multiplexer::kErrorOutput},
      {"the title fails part-way", 50, 30, Multiplexer::kErrorRead, 20, 0, 0, Outcome::Failed,
       Multiplexer::kErrorRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::Parts parts;
    fakes::Host host;
    // Makes the second multiplexer that the writer creates use secondScript and secondMux.
    parts.withSecond = true;
    parts.script.steps = c.steps;
    parts.script.failAt = c.failAt;
    parts.script.failCode = c.failCode;
    parts.secondScript.steps = c.secondSteps;
    parts.secondScript.failAt = c.secondFailAt;
    parts.secondScript.failCode = c.secondFailCode;
    MediaProfile p;
    fakes::DvdProfile(p);
    ASSERT_TRUE(p.setOutputPath(p.outputPath, second));
    {
      // The job lives only in this block, so the release counts below are read after it is gone.
      WriteJob job(parts, host);
      ASSERT_EQ(job.startWriting(p), 0);
      EXPECT_STREQ(job.secondOutputPath(), second);
      ASSERT_TRUE(fakes::WaitFinished(job));
      int32_t code = -1;
      EXPECT_EQ(job.finish(&code), c.outcome);
      EXPECT_EQ(code, c.code);
    }
    // The second multiplexer wrote the main audio alone, as an MPEG audio file.
    EXPECT_EQ(parts.secondMux.opened.load(), 1);
    EXPECT_EQ(parts.secondMux.audioCount, 1);
    EXPECT_FALSE(parts.secondMux.hadVideo);
    EXPECT_EQ(parts.secondMux.streamMode, media::kModeAudioOnly);
    EXPECT_EQ(parts.secondMux.audioFormat, media::kFormatMpegAudio);
    EXPECT_EQ(parts.secondMux.outputPath, second);
    EXPECT_EQ(parts.mux.outputPath, "Z:\\out\\title.mpg");
    EXPECT_EQ(parts.mux.streamMode, media::kModeMpeg2Program);
    // Exact step counts are checked only for completed jobs. After a failure, how far the other
    // multiplexer got depends on the pace between the two.
    if (c.outcome == Outcome::Done) {
      EXPECT_TRUE(host.removed.empty());
      EXPECT_EQ(parts.mux.steps.load(), c.steps);
      EXPECT_EQ(parts.secondMux.steps.load(), c.secondSteps);
    } else {
      EXPECT_EQ(host.removed, (std::vector<std::string>{"Z:\\out\\title.mpg", second}));
    }
    EXPECT_EQ(parts.mux.created.load(), parts.mux.released.load());
    EXPECT_EQ(parts.secondMux.created.load(), parts.secondMux.released.load());
    EXPECT_EQ(parts.sourcesMade, parts.sourcesDestroyed);
  }
}

// Holds the title at step 25 of 50 and compares the two. Half of the second output's 20 steps is
// 10; one step either way is allowed, because the title's step is still in flight and the second
// output may not have followed it yet.
TEST_F(WriteJobTest, SecondOutputKeepsPaceAndStopsWithTheTitle) {
  for (int answer : {writejob::kAnswerYes, writejob::kAnswerNo}) {
    SCOPED_TRACE(answer);
    fakes::Parts parts;
    fakes::Host host;
    parts.withSecond = true;
    parts.script.steps = 50;
    parts.script.holdAt = 25;
    parts.secondScript.steps = 20;
    MediaProfile p;
    fakes::DvdProfile(p);
    // The .wav extension selects LPCM for the second output, as the mode and format checks below
    // confirm.
    ASSERT_TRUE(p.setOutputPath(p.outputPath, "Z:\\out\\title.wav"));
    WriteJob job(parts, host);
    ASSERT_EQ(job.startWriting(p), 0);
    ASSERT_TRUE(parts.mux.latch.waitReached());
    // Half the title written: about half the second output too (it steps while behind).
    EXPECT_GE(parts.secondMux.steps.load(), 9);
    EXPECT_LE(parts.secondMux.steps.load(), 11);
    host.answers.push_back(answer);
    EXPECT_EQ(job.stop(), 1);
    parts.mux.latch.release();
    ASSERT_TRUE(fakes::WaitFinished(job));
    EXPECT_EQ(job.finish(), Outcome::Stopped);
    // Both files are completed with what was written; yes removes both.
    EXPECT_EQ(parts.mux.lastSteps.load(), 1);
    EXPECT_EQ(parts.secondMux.lastSteps.load(), 1);
    EXPECT_EQ(parts.secondMux.streamMode, media::kModeLpcmOnly);
    EXPECT_EQ(parts.secondMux.audioFormat, media::kFormatLpcm);
    // One answer settles both files: yes removes the two of them, no keeps them both.
    EXPECT_EQ(host.removed.size(), answer == writejob::kAnswerYes ? 2u : 0u);
    EXPECT_EQ(WriteJob::announces(Outcome::Stopped, job.stopYes()), answer == writejob::kAnswerNo);
  }
}

// A clash between the two paths is refused before a multiplexer is made, hence 0 and 0. In the
// other rows the preparation succeeds, and the counts tell whether a second output was opened next
// to the title.
TEST_F(WriteJobTest, SecondOutputRefusedOrNotWritten) {
  struct Case {
    const char* what;
    int32_t mode;
    const char* second;
    int32_t result;
    int titleMuxes, secondMuxes;
  } const cases[] = {
      // One file cannot be both outputs, whatever the case or separators say.
      {"the output itself", 6, "z:/OUT/Title.MPG", Multiplexer::kErrorOutput, 0, 0},
      // A title without sound has no audio for a second output.
      {"video only", 3, "Z:\\out\\title.mp2", 0, 1, 0},
      {"none asked", 6, "", 0, 1, 0},
      {"audio only", 1, "Z:\\out\\copy.ac3", 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::Parts parts;
    fakes::Host host;
    parts.withSecond = true;
    MediaProfile p;
    fakes::DvdProfile(p);
    p.streamMode = c.mode;
    // The profile accepts the clashing path too, so the refusal in the first row comes from
    // prepareWriter().
    ASSERT_TRUE(p.setOutputPath(p.outputPath, c.second));
    WriteJob job(parts, host);
    EXPECT_EQ(job.prepareWriter(p), c.result);
    EXPECT_EQ(parts.mux.created.load(), c.titleMuxes);
    EXPECT_EQ(parts.secondMux.created.load(), c.secondMuxes);
    // The job names a second path only if it is really writing one; a path that was asked for but
    // skipped, as in the video-only row, reads as empty.
    EXPECT_STREQ(job.secondOutputPath(), c.secondMuxes ? c.second : "");
    if (c.secondMuxes) {
      EXPECT_EQ(parts.secondMux.streamMode, media::kModeAc3Only);
    }
    job.releaseWriter();
    EXPECT_EQ(parts.mux.created.load(), parts.mux.released.load());
    EXPECT_EQ(parts.secondMux.created.load(), parts.secondMux.released.load());
  }
}

// The extension alone picks the format, in upper or lower case; a path without one falls back to
// MPEG audio. The dot in "Z:\\o.d\\t" belongs to the folder and does not count. MPEG output is
// Layer II even for a Layer 3 source or an .mp3 name.
TEST(WriteJobSecondOutput, FormatByExtension) {
  AudioFormat layer2;  // MPEG audio Layer II, 2 channels, 44.1 kHz
  AudioFormat mono = layer2;
  // Shows what becomes of the channel count: the .mpa row keeps the single channel, while the .wav
  // row turns it into two.
  ASSERT_TRUE(mono.setChannels(1));
  AudioFormat ac3;
  ac3.setFormatCode(media::kFormatAc3);
  ac3.ac3DefaultStep();
  AudioFormat layer3 = layer2;
  layer3.mpegLayer = 3;
  layer3.bitRate = 128000;
  struct Case {
    const char* path;
    const AudioFormat* main;
    // A layer of 0 stands for a format that has none, and is not checked. An MPEG source keeps its
    // 44100 Hz in an MPEG output; the AC-3 and LPCM outputs are at 48000 Hz, and so is MPEG made
    // from this AC-3 source.
    int32_t mode, format, layer, channels, rate;
  } const cases[] = {
      {"Z:\\o\\t.mp2", &layer2, media::kModeAudioOnly, media::kFormatMpegAudio, 2, 2, 44100},
      {"Z:\\o\\t.mpa", &mono, media::kModeAudioOnly, media::kFormatMpegAudio, 2, 1, 44100},
      {"Z:\\o.d\\t", &layer2, media::kModeAudioOnly, media::kFormatMpegAudio, 2, 2, 44100},
      {"Z:\\o\\t.mp2", &ac3, media::kModeAudioOnly, media::kFormatMpegAudio, 2, 2, 48000},
      {"Z:\\o\\t.mp3", &layer3, media::kModeAudioOnly, media::kFormatMpegAudio, 2, 2, 44100},
      {"Z:\\o\\t.AC3", &layer2, media::kModeAc3Only, media::kFormatAc3, 0, 2, 48000},
      {"Z:\\o\\t.ac3", &ac3, media::kModeAc3Only, media::kFormatAc3, 0, 2, 48000},
      {"Z:\\o\\t.Wav", &mono, media::kModeLpcmOnly, media::kFormatLpcm, 0, 2, 48000},
      {"Z:\\o\\t.wav", &ac3, media::kModeLpcmOnly, media::kFormatLpcm, 0, 2, 48000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(writejob::secondOutputMode(c.path), c.mode);
    const AudioFormat a = writejob::secondOutputAudio(*c.main, c.path);
    EXPECT_EQ(a.formatCode(), c.format);
    if (c.format == media::kFormatMpegAudio) {
      EXPECT_EQ(a.mpegLayer, c.layer);
    }
    EXPECT_EQ(a.channels, c.channels);
    EXPECT_EQ(a.sampleRate, c.rate);
    // LPCM is uncompressed at 16 bits a sample, so its bit rate follows from the rest: 2 channels
    // at 48000 Hz give 1536000.
    if (c.format == media::kFormatLpcm) {
      EXPECT_EQ(a.bitRate, c.channels * c.rate * 16);
    }
    EXPECT_TRUE(a.valid());
  }
  // Case and the direction of the slashes make no difference, but the extension does. Two empty
  // paths do not count as the same file, so paths that are not set are not taken for a clash.
  EXPECT_TRUE(writejob::sameOutputPath("C:\\a\\B.mpg", "c:/A/b.MPG"));
  EXPECT_FALSE(writejob::sameOutputPath("C:\\a\\b.mpg", "C:\\a\\b.mp2"));
  EXPECT_FALSE(writejob::sameOutputPath("", ""));
}

// Each of the codes 1 to 4 has its own text, and 0 has none because nothing went wrong. Codes
// outside that range, such as the -1 that the preparation returns for an empty path, share the
// general failure text.
TEST(WriteJobResultText, CodesAndTexts) {
  struct Case {
    int32_t code;
    int text;
  } const cases[] = {{0, 0},
                     {1, text::kWriteNoStream},
                     {2, text::kWriteCannotCreate},
                     {3, text::kWriteCannotEncode},
                     {4, text::kWriteReadError},
                     {-1, text::kWriteFailed},
                     {5, text::kWriteFailed}};
  for (const Case& c : cases) EXPECT_EQ(writejob::resultText(c.code), c.text) << c.code;
}

}  // namespace
