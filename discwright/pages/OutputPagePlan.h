// The output page's decisions without a window: when a job may start, which buttons are
// enabled and shown, the status and progress texts, and the job's states from start over
// pause and the stop question to its end, with what the page tells the sheet at each step.
// The window (OutputPage_win.cpp) only applies what these say.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "discwright/profile/WriteJob.h"

class MediaProfile;

namespace outputpage {

// Message numbers and codes of the page's traffic.
constexpr unsigned kJobMessage = 1524;      // to the sheet: wParam = Notify
constexpr unsigned kListMessage = 1624;     // to the sheet: wParam kOutputChanged, lParam path
constexpr int kOutputChanged = 8;
constexpr unsigned kPageMessage = 1224;     // to the sheet: wParam id, lParam argument
constexpr int kNewFormat = 1113;            // lParam: a MediaProfile*
constexpr int kInformation = 1048;
constexpr unsigned kSheetMessage = 2030;    // to the sheet: wParam code
constexpr int kFileInUseQuery = 75;         // lParam: a 260-byte buffer with the path

// Notifications (message 1524, wParam).
enum class Notify : int32_t {
  None = 0,
  Started = 1,
  BatchStart = 2,
  Paused = 4,
  Resumed = 5,
  Finished = 6,
  Stopped = 7,
};

// Text ids of the page.
namespace text {
constexpr int kPreview = 43340;
constexpr int kReady = 43341;
constexpr int kNoOutput = 43342;
constexpr int kNoSource = 43343;
constexpr int kPausedPrefix = 43363;
constexpr int kDone = 43374;
constexpr int kWriting = 43375;
constexpr int kStopped = 50001;
constexpr int kStart = 50045;
constexpr int kStop = 50046;
constexpr int kPause = 50047;
constexpr int kResume = 50048;
constexpr int kRestore = 50049;
constexpr int kFormat = 50050;
constexpr int kInfo = 50051;
constexpr int kModeNames = 44390;  // 44390 to 44398
}  // namespace text

// ---- starting
struct StartFacts {
  bool hasJob = false;        // a worker exists
  int32_t runState = 0;
  bool hasSource = false;     // the profile's source path
  bool hasOutput = false;     // the profile's output path
  bool pageHasOutput = false; // the page's copy of it
  bool hasStream = false;     // a video or an audio stream
};
bool canStart(const StartFacts& facts);

// ---- the second output
// The file the title's sound goes into as well, when the user wants a second output and
// the title names none yet: the second output chosen last (remembered) when there is one,
// else the output path with the extension of the title's sound: "ac3" for AC-3, "wav" for
// LPCM, "mp2" for MPEG audio (another layer is written as Layer II). "" when that would be
// the output file itself.
std::string defaultSecondOutput(const std::string& outputPath, const std::string& remembered,
                                int32_t audioFormatCode);

// The bytes the second output adds to the title's size estimate: its sound at the bit rate
// it is written with, over the part of the title the estimate covers (the selection when
// selectionOnly, else the whole title); 0 without a second output.
double secondOutputEstimate(const MediaProfile& profile, bool selectionOnly);

// ---- buttons
struct Controls {
  bool startEnabled = false, startShown = true;
  bool pauseEnabled = false;
  bool stopEnabled = false, stopShown = false;
  bool restoreEnabled = false;
  bool formatEnabled = false;
};
// Idle (runState 0): start and format enabled with an output path, start shown, pause and
// stop disabled and stop hidden, restore unless the profile is in its restored form, start
// only when the job may start. Running (1): start, format and restore disabled, start
// hidden, pause and stop enabled and stop shown. Finishing (3): as running, but only pause
// stays enabled.
Controls controlsFor(int32_t runState, bool hasOutput, bool canStart, bool restoredForm);

// ---- texts
// Text id of a stream mode's name: 5 → 44390, 4 → 44391, 6 → 44392, 7 → 44393,
// 8 → 44394, 2 → 44395, 3 → 44396, 1 → 44397, any other → 44398.
int modeNameText(int32_t streamMode);
// "h:mm:ss" from an hour on, else "m:ss" (negative or not finite: "0:00").
std::string elapsedText(double seconds);

// A text of the language module by id ("" when missing).
using TextLookup = std::function<std::string(int id)>;

enum class StatusKind { Ready, NoOutput, NoSource, Running, Paused };
StatusKind statusKind(bool startEnabled, bool pageHasOutput, bool hasSource, bool paused);
// The status line: ready "<43341>: <mode name>.", 43342, 43343, or the elapsed time with
// the running or paused line and the output path.
std::string statusText(StatusKind kind, int32_t streamMode, double elapsed,
                       const std::string& outputPath, const TextLookup& texts);
// The progress line: the whole percentage, with the time still to go (timeText, "" when
// none) and the paused prefix when paused: four patterns.
std::string progressText(int32_t basisPoints, const std::string& timeText, bool paused,
                         const TextLookup& texts);
// The caption mirror while a job runs: the stop question, running or paused form with the
// percentage and the output path; "" when idle or without an output path.
std::string captionText(bool startEnabled, bool hasOutput, bool questionOpen, bool paused,
                        int32_t basisPoints, const std::string& outputPath,
                        const TextLookup& texts);

// ---- the job's states
// What the window does after a step. Text ids are 0 for "leave as it is".
struct Effects {
  Notify notify = Notify::None;
  int pauseButtonText = 0;   // 50047 or 50048
  int statusText = 0;        // a text to show; kClearStatus to clear it
  int errorText = 0;         // a result text to show in a box
  bool resetProgress = false;
  bool pageReset = false;    // the host's page reset
  bool announce = false;     // the written file is announced (it exists and is kept)
  bool updateControls = false;
};
constexpr int kClearStatus = -1;

class JobState {
 public:
  int32_t runState() const { return runState_; }
  bool running() const { return running_; }
  bool paused() const { return paused_; }
  bool questionOpen() const { return questionOpen_; }
  bool stopping() const { return stopping_; }
  bool stopYes() const { return stopYes_; }

  // The result of startWriting: 0 runs the job (notification 1), anything else shows its
  // text and resets the page.
  Effects started(int32_t result);
  // The pause button: while running and not stopping, toggles (4 or 5); else nothing.
  Effects pausePressed();
  // The stop question opens (the job is held) and gets its answer: cancel puts back what
  // was (a paused job stays paused); yes and no end the job (run state 3).
  void questionOpened();
  Effects questionAnswered(int answer);
  // The worker ended with outcome (code: the error of a failure). Done: notification 6 and
  // the done text; Stopped: notification 7 and the stopped text (No) or a cleared page
  // (Yes); Failed: notification 7, the error's text, a cleared page. A stop or a failure is
  // never reported as a finished file. The state is idle before the notification goes, so
  // the sheet may start the next job from it.
  Effects finished(writejob::Outcome outcome, int32_t code);

 private:
  int32_t runState_ = writejob::kRunIdle;
  bool running_ = false;
  bool paused_ = false;
  bool questionOpen_ = false;
  bool pausedBeforeQuestion_ = false;
  bool stopping_ = false;
  bool stopYes_ = false;
};

}  // namespace outputpage
