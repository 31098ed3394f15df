// The output page's decisions: when a job may start, the buttons per run state, the
// status, progress and caption texts, and the job's states from start to end with what
// the page tells the sheet at each step.
#include "discwright/pages/OutputPagePlan.h"
#include "discwright/profile/MediaProfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using outputpage::Notify;
using writejob::Outcome;

// Texts as "<id>" so that each composed text shows which ids it used.
std::string IdText(int id) { return "<" + std::to_string(id) + ">"; }

TEST(OutputPagePlan, StartNeedsEveryFact) {
  outputpage::StartFacts all;
  all.hasSource = all.hasOutput = all.pageHasOutput = all.hasStream = true;
  EXPECT_TRUE(outputpage::canStart(all));
  struct Case {
    const char* name;
    void (*spoil)(outputpage::StartFacts&);
  } const cases[] = {
      {"a job exists", [](outputpage::StartFacts& f) { f.hasJob = true; }},
      {"running", [](outputpage::StartFacts& f) { f.runState = writejob::kRunRunning; }},
      {"no source", [](outputpage::StartFacts& f) { f.hasSource = false; }},
      {"no output in the profile", [](outputpage::StartFacts& f) { f.hasOutput = false; }},
      {"no output on the page", [](outputpage::StartFacts& f) { f.pageHasOutput = false; }},
      {"no stream", [](outputpage::StartFacts& f) { f.hasStream = false; }},
  };
  for (const Case& c : cases) {
    // Every case starts from a fresh copy of the passing facts and changes a single one, so a
    // refusal can be tied to that fact.
    outputpage::StartFacts f = all;
    c.spoil(f);
    EXPECT_FALSE(outputpage::canStart(f)) << c.name;
  }
  // A finishing job (run state 3) without a worker left does not block a start.
  outputpage::StartFacts finishing = all;
  finishing.runState = writejob::kRunFinishing;
  EXPECT_TRUE(outputpage::canStart(finishing));
}

TEST(OutputPagePlan, TheSecondOutputWhenTheTitleNamesNone) {
  // An empty remembered path means that no second output was chosen before; the name is then made
  // from the output path, with the extension that belongs to the format.
  const struct {
    const char* output;
    const char* remembered;
    int32_t format;
    const char* expected;
  } cases[] = {
      {"Z:\\out\\holiday.mpg", "", media::kFormatMpegAudio, "Z:\\out\\holiday.mp2"},
      {"Z:\\out\\holiday.mpg", "", media::kFormatAc3, "Z:\\out\\holiday.ac3"},
      {"Z:\\out\\holiday.mpg", "", media::kFormatLpcm, "Z:\\out\\holiday.wav"},
      // The dot of a folder is not the file's extension.
      {"Z:\\out.d\\holiday", "", media::kFormatMpegAudio, "Z:\\out.d\\holiday.mp2"},
      {"/out/holiday.vob", "", media::kFormatAc3, "/out/holiday.ac3"},
      // The second output chosen last wins.
      {"Z:\\out\\holiday.mpg", "Z:\\sound\\mine.ac3", media::kFormatMpegAudio, "Z:\\sound\\mine.ac3"},
      // Never the output file itself.
      {"Z:\\out\\song.MP2", "", media::kFormatMpegAudio, ""},
      {"Z:\\out\\holiday.mpg", "z:/OUT/holiday.mpg", media::kFormatMpegAudio, ""},
      {"", "", media::kFormatMpegAudio, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.output) + " / " + c.remembered);
    // Paths are compared without regard to case or slash direction. For song.MP2 the derived
    // song.mp2 is the output itself, so the result is empty. The remembered z:/OUT/holiday.mpg is
    // refused in the same way, and there is no fall-back to a derived holiday.mp2.
    EXPECT_EQ(outputpage::defaultSecondOutput(c.output, c.remembered, c.format), c.expected);
  }
}

TEST(OutputPagePlan, TheSecondOutputCountsInTheSizeEstimate) {
  // LPCM as the second output is written: 48 kHz, 16 bits, two channels.
  constexpr double kWavBytesPerSecond = 48000.0 * 2 * 2;
  // With selectionOnly the marks come before the selection: marks 1 to 3 and selection 2 to 6 give
  // 2 seconds, or 384000 bytes at 192000 bytes per second. Without it both are ignored and the
  // full duration counts.
  const struct {
    const char* name;
    const char* second;
    double duration, selectionStart, selectionEnd, markStart, markEnd;
    bool selectionOnly;
    double seconds;  // of sound the second output holds
  } cases[] = {
      {"no second output", "", 10, 0, 0, 0, 0, false, 0},
      {"the whole title", "/out/t.wav", 10, 0, 0, 0, 0, false, 10},
      {"the selection", "/out/t.wav", 10, 2, 6, 0, 0, true, 4},
      {"a selection, the whole title asked", "/out/t.wav", 10, 2, 6, 0, 0, false, 10},
      {"the marks over the selection", "/out/t.wav", 10, 2, 6, 1, 3, true, 2},
      {"a title of no length", "/out/t.wav", 0, 0, 0, 0, 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MediaProfile profile;
    ASSERT_TRUE(profile.setOutputPath("/out/t.mpg", c.second));
    profile.duration = c.duration;
    profile.selectionStart = c.selectionStart;
    profile.selectionEnd = c.selectionEnd;
    profile.markStart = c.markStart;
    profile.markEnd = c.markEnd;
    // The tolerance of one byte absorbs rounding in the floating-point product.
    EXPECT_NEAR(outputpage::secondOutputEstimate(profile, c.selectionOnly), c.seconds * kWavBytesPerSecond, 1.0);
  }
  // MPEG audio at the rate it is written with.
  MediaProfile profile;
  ASSERT_TRUE(profile.setOutputPath("/out/t.mpg", "/out/t.mp2"));
  profile.duration = 8;
  // The rate comes from the settings the second output is written with, which need not equal those
  // in profile.audio.
  const AudioFormat written = writejob::secondOutputAudio(profile.audio, "/out/t.mp2");
  // Without this guard a rate of 0 would make the expected size 0, and an estimate of nothing
  // would pass.
  ASSERT_GT(written.bitRate, 0);
  // The first 8 turns bits into bytes and the second is the duration in seconds, so the expected
  // size has the same number as the bit rate.
  EXPECT_NEAR(outputpage::secondOutputEstimate(profile, false), written.bitRate / 8.0 * 8, 1.0);
}

TEST(OutputPagePlan, ButtonsFollowTheRunState) {
  struct Case {
    int32_t runState;
    bool hasOutput, canStart, restored;
    outputpage::Controls want;
  };
  // start enabled/shown, pause, stop enabled/shown, restore, format
  const Case cases[] = {
      {0, true, true, true, {true, true, false, false, false, false, true}},
      {0, true, false, false, {false, true, false, false, false, true, true}},
      {0, false, true, true, {false, true, false, false, false, false, false}},
      {1, true, true, false, {false, false, true, true, true, false, false}},
      {3, true, true, false, {false, false, true, false, true, false, false}},
  };
  // Idle, the start button needs both an output and canStart; without an output the format button
  // is off too, even when canStart is true. In state 1 stop replaces start and pause works. In
  // state 3 stop stays visible but disabled, since the job is already on its way to its end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runState);
    const outputpage::Controls got = outputpage::controlsFor(c.runState, c.hasOutput, c.canStart, c.restored);
    EXPECT_EQ(got.startEnabled, c.want.startEnabled);
    EXPECT_EQ(got.startShown, c.want.startShown);
    EXPECT_EQ(got.pauseEnabled, c.want.pauseEnabled);
    EXPECT_EQ(got.stopEnabled, c.want.stopEnabled);
    EXPECT_EQ(got.stopShown, c.want.stopShown);
    EXPECT_EQ(got.restoreEnabled, c.want.restoreEnabled);
    EXPECT_EQ(got.formatEnabled, c.want.formatEnabled);
  }
}

TEST(OutputPagePlan, ModeNamesAndElapsedTimes) {
  // The text ids do not follow the order of the modes, so they cannot be computed by adding an
  // offset. Modes 9 and 10 share 44398 with values outside the range, such as 0 and -3.
  const int names[][2] = {{5, 44390}, {4, 44391}, {6, 44392}, {7, 44393}, {8, 44394}, {2, 44395},
                          {3, 44396}, {1, 44397}, {9, 44398}, {10, 44398}, {0, 44398}, {-3, 44398}};
  for (const auto& n : names) EXPECT_EQ(outputpage::modeNameText(n[0]), n[1]) << n[0];

  const struct {
    double seconds;
    const char* text;
  } times[] = {{3725, "1:02:05"}, {125, "2:05"}, {0, "0:00"}, {59.9, "0:59"}, {3600, "1:00:00"},
               {-4, "0:00"}, {NAN, "0:00"}, {INFINITY, "0:00"}, {1e12, "99:59:59"}};
  // Parts of a second are dropped, so 59.9 shows 0:59, and hours appear from 3600 on: 3725 = 3600
  // + 2 x 60 + 5. Converting NaN, infinity or 1e12 to an int is undefined in C++, so these need a
  // fixed answer first: 0:00, or the upper limit 99:59:59.
  for (const auto& t : times) EXPECT_EQ(outputpage::elapsedText(t.seconds), t.text) << t.seconds;
}

TEST(OutputPagePlan, StatusProgressAndCaptionTexts) {
  using outputpage::StatusKind;
  // When the first flag is true the page is ready. Otherwise the second and third flags tell
  // whether output and source are there, and with both present the fourth picks paused over
  // running.
  EXPECT_EQ(outputpage::statusKind(true, true, true, false), StatusKind::Ready);
  EXPECT_EQ(outputpage::statusKind(false, false, true, false), StatusKind::NoOutput);
  EXPECT_EQ(outputpage::statusKind(false, true, false, false), StatusKind::NoSource);
  EXPECT_EQ(outputpage::statusKind(false, true, true, false), StatusKind::Running);
  EXPECT_EQ(outputpage::statusKind(false, true, true, true), StatusKind::Paused);

  const std::string path = "Z:\\out\\a.mpg";
  // Mode 9 reaches the text as 44398 through modeNameText. The mode matters in the ready text, the
  // seconds and the path in the running and paused ones.
  EXPECT_EQ(outputpage::statusText(StatusKind::Ready, 9, 0, path, IdText), "<43341>: <44398>.");
  EXPECT_EQ(outputpage::statusText(StatusKind::NoOutput, 6, 0, path, IdText), "<43342>");
  EXPECT_EQ(outputpage::statusText(StatusKind::NoSource, 6, 0, path, IdText), "<43343>");
  EXPECT_EQ(outputpage::statusText(StatusKind::Running, 6, 125, path, IdText), "2:05  " + path);
  EXPECT_EQ(outputpage::statusText(StatusKind::Paused, 6, 3725, path, IdText), "<43363> 1:02:05  " + path);

  // The four progress patterns.
  EXPECT_EQ(outputpage::progressText(4567, "", false, IdText), "45%");
  // Progress counts in hundredths of a percent: 4567 is 45.67 and is cut to 45, not rounded to 46.
  EXPECT_EQ(outputpage::progressText(4567, "0:12", false, IdText), "45%  (0:12)");
  EXPECT_EQ(outputpage::progressText(4567, "", true, IdText), "<43363> 45%");
  EXPECT_EQ(outputpage::progressText(4567, "0:12", true, IdText), "<43363> 45%  (0:12)");
  // Values outside 0 to 10000 are held at the ends, so neither a negative nor a percentage above
  // 100 can be shown.
  EXPECT_EQ(outputpage::progressText(-5, "", false, IdText), "0%");
  EXPECT_EQ(outputpage::progressText(20000, "", false, IdText), "100%");

  // A caption appears when the first flag is false and the second true; the two empty results each
  // break one of these conditions.
  EXPECT_EQ(outputpage::captionText(true, true, false, false, 5000, path, IdText), "");
  EXPECT_EQ(outputpage::captionText(false, false, false, false, 5000, path, IdText), "");
  EXPECT_EQ(outputpage::captionText(false, true, false, false, 5000, path, IdText), "50% " + path);
  // The fourth flag alone puts the paused text in place of the percentage. With the third flag set
  // as well, the percentage returns and text 43364 is used instead of 43363.
  EXPECT_EQ(outputpage::captionText(false, true, false, true, 5000, path, IdText), "<43363> " + path);
  EXPECT_EQ(outputpage::captionText(false, true, true, true, 5000, path, IdText), "50% <43364>: " + path);
}

// ---- the job's states, driven by scripts of events

enum class Event { Start, StartFails, Pause, Ask, Cancel, Yes, No, Done, Stopped, Failed };

// What one script of events produced. The list sent leaves out steps without a notification, while
// all has one entry per event, so its index matches the position in the script.
struct Played {
  std::vector<Notify> sent;
  outputpage::Effects last;
  std::vector<outputpage::Effects> all;
};

// The state is passed by reference and keeps what the events did to it, so the caller can look at
// it after the run.
Played Play(outputpage::JobState& s, const std::vector<Event>& events) {
  Played run;
  for (Event e : events) {
    outputpage::Effects fx;
    switch (e) {
      // Result 0 means that the job started. Any of the other results, such as 4 below, takes the
      // failing path and its number selects the error text.
      case Event::Start: fx = s.started(0); break;
      case Event::StartFails: fx = s.started(4); break;
      case Event::Pause: fx = s.pausePressed(); break;
      // Opening the question returns no effects, so an empty entry is recorded for this event.
      case Event::Ask: s.questionOpened(); break;
      case Event::Cancel: fx = s.questionAnswered(writejob::kAnswerCancel); break;
      case Event::Yes: fx = s.questionAnswered(writejob::kAnswerYes); break;
      case Event::No: fx = s.questionAnswered(writejob::kAnswerNo); break;
      case Event::Done: fx = s.finished(Outcome::Done, 0); break;
      case Event::Stopped: fx = s.finished(Outcome::Stopped, 0); break;
      case Event::Failed: fx = s.finished(Outcome::Failed, 3); break;
    }
    // Steps that tell the sheet nothing are skipped here, so the expected lists hold real
    // notifications only.
    if (fx.notify != Notify::None) run.sent.push_back(fx.notify);
    run.last = fx;
    run.all.push_back(fx);
  }
  return run;
}

TEST(OutputPagePlan, JobStatesAndTheirNotifications) {
  using E = Event;
  using N = Notify;
  // sent is what the sheet hears, in order. The other three fields describe the state after the
  // last event, which for some scripts is still in the middle of a job.
  struct Case {
    const char* name;
    std::vector<Event> events;
    std::vector<Notify> sent;
    bool runningAfter, pausedAfter;
    int32_t runStateAfter;
  } const cases[] = {
      {"written to the end", {E::Start, E::Done}, {N::Started, N::Finished}, false, false, 0},
      {"not started", {E::StartFails}, {}, false, false, 0},
      {"paused and resumed", {E::Start, E::Pause, E::Pause, E::Done},
       {N::Started, N::Paused, N::Resumed, N::Finished}, false, false, 0},
      {"cancel keeps a pause", {E::Start, E::Pause, E::Ask, E::Cancel}, {N::Started, N::Paused}, true, true, 1},
      {"cancel keeps running", {E::Start, E::Ask, E::Cancel}, {N::Started}, true, false, 1},
      {"yes while paused", {E::Start, E::Pause, E::Ask, E::Yes}, {N::Started, N::Paused}, true, false, 3},
      {"no, then stopped", {E::Start, E::Ask, E::No, E::Stopped}, {N::Started, N::Stopped}, false, false, 0},
      {"no pause while stopping", {E::Start, E::Ask, E::No, E::Pause}, {N::Started}, true, false, 3},
      {"no pause while asking", {E::Start, E::Ask, E::Pause}, {N::Started}, true, false, 1},
      {"a failure is a stop", {E::Start, E::Failed}, {N::Started, N::Stopped}, false, false, 0},
      {"nothing ends twice", {E::Start, E::Done, E::Done, E::Stopped}, {N::Started, N::Finished}, false, false, 0},
      {"the next job after a stop", {E::Start, E::Ask, E::Yes, E::Stopped, E::Start, E::Done},
       {N::Started, N::Stopped, N::Started, N::Finished}, false, false, 0},
  };
  // The pause button toggles, but does nothing while the question is open or the job is stopping.
  // Cancel returns to the state before the question, paused or not. Yes and No move to run state
  // 3, where running() stays true until the worker reports its end; Yes also lifts a pause without
  // sending Resumed. After the end, further end reports send nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    outputpage::JobState s;
    const Played run = Play(s, c.events);
    EXPECT_EQ(run.sent, c.sent);
    EXPECT_EQ(s.running(), c.runningAfter);
    EXPECT_EQ(s.paused(), c.pausedAfter);
    EXPECT_EQ(s.runState(), c.runStateAfter);
  }
}

TEST(OutputPagePlan, HowAJobEndsDecidesTheTextsAndTheAnnouncement) {
  using E = Event;
  // An errorText of 0 means that there is no error to show.
  struct Case {
    const char* name;
    std::vector<Event> events;
    int statusText, errorText;
    bool announce, resetProgress;
  } const cases[] = {
      {"done", {E::Start, E::Done}, outputpage::text::kDone, 0, true, false},
      {"stop, keep the file", {E::Start, E::Ask, E::No, E::Stopped}, outputpage::text::kStopped, 0, true, false},
      {"stop, delete the file", {E::Start, E::Ask, E::Yes, E::Stopped}, outputpage::kClearStatus, 0, false, true},
      {"failure part-way", {E::Start, E::Failed}, outputpage::kClearStatus, writejob::resultText(3), false, true},
  };
  // The answer to the question decides what a stop leaves behind. No keeps the file, so the stop
  // is shown and announced; Yes deletes it, so status and progress are cleared without an
  // announcement. A failure clears the page in the same way and adds the text for its result, 3.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    outputpage::JobState s;
    const Played run = Play(s, c.events);
    EXPECT_EQ(run.last.statusText, c.statusText);
    EXPECT_EQ(run.last.errorText, c.errorText);
    EXPECT_EQ(run.last.announce, c.announce);
    EXPECT_EQ(run.last.resetProgress, c.resetProgress);
    EXPECT_EQ(run.last.pauseButtonText, outputpage::text::kPause);  // back to "Pause" for the next job
  }
  // A start that fails shows its result's text and leaves the page clear.
  outputpage::JobState s;
  // No job existed before this event, so the effects must come from started() itself and not from
  // finished().
  const Played failed = Play(s, {E::StartFails});
  EXPECT_EQ(failed.last.errorText, writejob::resultText(4));
  EXPECT_TRUE(failed.last.resetProgress);
  // Yes after a pause puts the pause button back to "Pause".
  outputpage::JobState p;
  const Played yes = Play(p, {E::Start, E::Pause, E::Ask, E::Yes});
  // Entry 1 belongs to the Pause event, the second in the script. The label must read Resume there
  // for the change back under Yes to mean anything.
  EXPECT_EQ(yes.all[1].pauseButtonText, outputpage::text::kResume);
  EXPECT_EQ(yes.last.pauseButtonText, outputpage::text::kPause);
}

}  // namespace
