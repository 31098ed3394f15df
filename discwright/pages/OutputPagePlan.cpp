// The output page's decisions without a window.

#include "discwright/pages/OutputPagePlan.h"

#include <cmath>
#include <cstdio>

#include "discwright/host/LanguageIds.h"
#include "discwright/profile/MediaProfile.h"

namespace outputpage {

// The worker flag and the run state are tested separately, and so are the profile's path and the
// page's copy of it, so a start needs both of each pair to agree. An audio-only or video-only
// title is enough for the stream test.
bool canStart(const StartFacts& f) {
  return !f.hasJob && f.runState != writejob::kRunRunning && f.hasSource && f.hasOutput &&
         f.pageHasOutput && f.hasStream;
}

// Works from the struct's defaults, in which everything is disabled and only start is shown.
// Format and restore therefore stay off in a state other than idle without being named below.
Controls controlsFor(int32_t runState, bool hasOutput, bool startAllowed, bool restoredForm) {
  Controls c;
  if (runState == writejob::kRunIdle) {
    c.startEnabled = hasOutput && startAllowed;
    c.startShown = true;
    c.formatEnabled = hasOutput;
    // Restore does not depend on an output path, unlike format and start.
    c.restoreEnabled = !restoredForm;
    return c;
  }
  c.startShown = false;
  c.stopShown = true;
  c.pauseEnabled = true;
  c.stopEnabled = runState == writejob::kRunRunning;
  return c;
}

// The names follow an order of their own, so the id cannot be computed from the mode. Mode 10, for
// example, has no case and gets kModeNames + 8, that is 44398.
int modeNameText(int32_t mode) {
  switch (mode) {
    case 5: return text::kModeNames;
    case 4: return text::kModeNames + 1;
    case 6: return text::kModeNames + 2;
    case 7: return text::kModeNames + 3;
    case 8: return text::kModeNames + 4;
    case 2: return text::kModeNames + 5;
    case 3: return text::kModeNames + 6;
    case 1: return text::kModeNames + 7;
    default: return text::kModeNames + 8;
  }
}

std::string elapsedText(double seconds) {
  // The finite test is needed besides the comparison: NaN is not below zero and would reach the
  // cast to long, which is undefined for it.
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  if (seconds > 359999) seconds = 359999;  // 99:59:59
  // Fractions are cut, not rounded: 3725.9 becomes 3725 and prints as "1:02:05", and 59.9 prints
  // as "0:59".
  const long whole = static_cast<long>(seconds);
  char out[32];
  if (whole >= 3600) {
    std::snprintf(out, sizeof out, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
  } else {
    std::snprintf(out, sizeof out, "%ld:%02ld", whole / 60, whole % 60);
  }
  return out;
}

// The first match wins. A page that lacks both paths reports the missing output, not the missing
// source.
StatusKind statusKind(bool startEnabled, bool pageHasOutput, bool hasSource, bool paused) {
  if (startEnabled) return StatusKind::Ready;
  if (!pageHasOutput) return StatusKind::NoOutput;
  if (!hasSource) return StatusKind::NoSource;
  return paused ? StatusKind::Paused : StatusKind::Running;
}

std::string statusText(StatusKind kind, int32_t mode, double elapsed, const std::string& path,
                       const TextLookup& texts) {
  switch (kind) {
    case StatusKind::Ready:
      // Cutting from position 0 is valid for a shorter or empty text too, so a missing text leaves
      // only the punctuation.
      return texts(text::kReady).substr(0, 30) + ": " + texts(modeNameText(mode)).substr(0, 63) + ".";
    case StatusKind::NoOutput:
      return texts(text::kNoOutput).substr(0, 60);
    case StatusKind::NoSource:
      return texts(text::kNoSource);
    case StatusKind::Running:
      return elapsedText(elapsed) + "  " + path;
    case StatusKind::Paused:
      return texts(text::kPausedPrefix) + " " + elapsedText(elapsed) + "  " + path;
  }
  return std::string();
}

// Clamps to 0..100 and rounds down, so 9999 shows as 99 and a job does not read 100 before its
// end.
static int wholePercent(int32_t basisPoints) {
  if (basisPoints < 0) return 0;
  if (basisPoints > writejob::kProgressEnd) return 100;
  return basisPoints / 100;
}

std::string progressText(int32_t basisPoints, const std::string& timeText, bool paused,
                         const TextLookup& texts) {
  char out[64];
  const int percent = wholePercent(basisPoints);
  if (timeText.empty()) {
    std::snprintf(out, sizeof out, "%d%%", percent);
  } else {
    // The precision limits the time to 20 characters, which keeps the longest line well inside the
    // buffer.
    std::snprintf(out, sizeof out, "%d%%  (%.20s)", percent, timeText.c_str());
  }
  return paused ? texts(text::kPausedPrefix) + " " + out : std::string(out);
}

std::string captionText(bool startEnabled, bool hasOutput, bool questionOpen, bool paused,
                        int32_t basisPoints, const std::string& path, const TextLookup& texts) {
  if (startEnabled || !hasOutput) return std::string();
  // An open question takes precedence over the pause, so a paused job being asked about falls
  // through to the form with the percentage. At 4250 basis points that begins with "42% ".
  if (paused && !questionOpen) return texts(text::kPausedPrefix) + " " + path;
  char percent[16];
  std::snprintf(percent, sizeof percent, "%d%% ", wholePercent(basisPoints));
  if (questionOpen) return percent + texts(::text::kStopTitle) + ": " + path;
  return percent + path;
}

std::string defaultSecondOutput(const std::string& outputPath, const std::string& remembered,
                                int32_t audioFormatCode) {
  std::string second = remembered;
  if (second.empty() && !outputPath.empty()) {
    const char* extension = audioFormatCode == media::kFormatAc3    ? "ac3"
                            : audioFormatCode == media::kFormatLpcm ? "wav"
                                                                    : "mp2";
    const size_t name = outputPath.find_last_of("\\/");
    const size_t dot = outputPath.rfind('.');
    // A dot counts as an extension only after the last separator. "C:\a.b\movie" keeps its whole
    // name and becomes "C:\a.b\movie.mp2", while "C:\a\movie.mpg" loses ".mpg" first.
    second = dot != std::string::npos && (name == std::string::npos || dot > name) ? outputPath.substr(0, dot)
                                                                                    : outputPath;
    second += std::string(".") + extension;
  }
  // Applies to the remembered path as well as the derived one: an LPCM title written to "x.wav"
  // would derive "x.wav" again, and gets no second output.
  if (writejob::sameOutputPath(second.c_str(), outputPath.c_str())) return std::string();
  return second;
}

double secondOutputEstimate(const MediaProfile& profile, bool selectionOnly) {
  // The negated comparison also turns away a duration that is NaN.
  if (!profile.secondOutputPath[0] || !(profile.duration > 0)) return 0;
  double from = 0, to = profile.duration;
  if (selectionOnly) writejob::estimateRange(profile, &from, &to);
  const AudioFormat sound = writejob::secondOutputAudio(profile.audio, profile.secondOutputPath);
  if (!(to > from) || sound.bitRate <= 0) return 0;
  // Bits become bytes: 192000 over 60 seconds gives 24000 * 60 = 1440000.
  return static_cast<double>(sound.bitRate) / 8.0 * (to - from);
}

// ---------------------------------------------------------------- the job's states

Effects JobState::started(int32_t result) {
  Effects e;
  e.updateControls = true;
  // A refused start goes back to idle and leaves notify at None, so the sheet hears nothing of it.
  if (result != writejob::kResultOk) {
    running_ = false;
    runState_ = writejob::kRunIdle;
    e.errorText = writejob::resultText(result);
    e.statusText = kClearStatus;
    e.resetProgress = true;
    e.pageReset = true;
    return e;
  }
  running_ = true;
  paused_ = false;
  questionOpen_ = false;
  stopping_ = false;
  stopYes_ = false;
  runState_ = writejob::kRunRunning;
  e.notify = Notify::Started;
  e.pauseButtonText = text::kPause;
  return e;
}

Effects JobState::pausePressed() {
  Effects e;
  // The question blocks the toggle because pausedBeforeQuestion_ was taken when it opened, and a
  // cancel would undo a later change.
  if (!running_ || stopping_ || questionOpen_) return e;
  paused_ = !paused_;
  e.notify = paused_ ? Notify::Paused : Notify::Resumed;
  e.pauseButtonText = paused_ ? text::kResume : text::kPause;
  return e;
}

void JobState::questionOpened() {
  if (!running_ || stopping_) return;
  questionOpen_ = true;
  pausedBeforeQuestion_ = paused_;
}

Effects JobState::questionAnswered(int answer) {
  Effects e;
  if (!questionOpen_) return e;
  questionOpen_ = false;
  // Whatever is neither yes nor no counts as cancel, so an unexpected answer lets the job go on.
  if (answer != writejob::kAnswerYes && answer != writejob::kAnswerNo) {
    paused_ = pausedBeforeQuestion_;  // cancel: as it was
    return e;
  }
  // running_ stays true here. The job counts as running until finished() is called, and stopping_
  // meanwhile refuses pauses and further questions.
  stopping_ = true;
  stopYes_ = answer == writejob::kAnswerYes;
  runState_ = writejob::kRunFinishing;
  if (paused_) e.pauseButtonText = text::kPause;
  paused_ = false;
  e.updateControls = true;
  return e;
}

Effects JobState::finished(writejob::Outcome outcome, int32_t code) {
  Effects e;
  // A repeated call, or one without an outcome, changes nothing and yields empty effects.
  if (!running_ || outcome == writejob::Outcome::None) return e;
  e.updateControls = true;
  e.pauseButtonText = text::kPause;
  switch (outcome) {
    case writejob::Outcome::Done:
      e.notify = Notify::Finished;
      e.statusText = text::kDone;
      e.announce = true;
      break;
    case writejob::Outcome::Stopped:
      e.notify = Notify::Stopped;
      // Reads the answer kept by questionAnswered, so the flags may be cleared only after this
      // switch.
      if (stopYes_) {
        e.statusText = kClearStatus;
        e.resetProgress = true;
        e.pageReset = true;
      } else {
        e.statusText = text::kStopped;
        e.announce = true;
      }
      break;
    default:  // a failure part-way: its file is gone
      e.notify = Notify::Stopped;
      // A failure that brings no code still gets a text, the one for an output error.
      e.errorText = writejob::resultText(code ? code : Multiplexer::kErrorOutput);
      e.statusText = kClearStatus;
      e.resetProgress = true;
      e.pageReset = true;
      break;
  }
  running_ = false;
  paused_ = false;
  questionOpen_ = false;
  stopping_ = false;
  stopYes_ = false;
  runState_ = writejob::kRunIdle;
  return e;
}

}  // namespace outputpage
