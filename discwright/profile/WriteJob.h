#pragma once
// The write job's engine: what the output page runs to write a title, without any window.
//
//   prepareWriter   builds the title's edit lists, the stream objects over the writer's own
//                   track container, the extra audio streams and the multiplexer
//   start           runs the multiplexer on a worker thread; the worker shares only the
//                   progress record (atomics) with the thread that polls it
//   pause / stop    the user's commands; the stop question is asked through the host
//   finish          joins the worker, releases the writer and says what became of the file
//
// The media library (edit lists, sources, multiplexer) and DiscWright's edit-list builders
// are reached through `WriterParts`; the editor's kit (settings, folders, free space,
// message boxes) through `WriteHost`. The window layer implements both on Windows; tests
// and the command-line tool bring their own.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "discwright/host/EditList.h"
#include "discwright/host/MediaSources.h"
#include "discwright/host/Multiplexer.h"
#include "discwright/host/Track.h"
#include "discwright/profile/FormatText.h"
#include "editor/media/core/AudioFormat.h"
#include "editor/media/core/VideoFormat.h"

class MediaProfile;

namespace writejob {

// Results of prepareWriter and startWriting (the multiplexer's error codes 1-4 and others
// pass through unchanged).
constexpr int32_t kResultOk = 0;
constexpr int32_t kResultMissingInput = -1;  // no project or output path, or a stream
                                             // object could not be made
constexpr int32_t kResultNoStream = 1;       // the project yields no stream

// runFlags bits.
constexpr int32_t kFlagHold = 8;      // paused, or a stop question is open
constexpr int32_t kFlagStopYes = 16;  // stop; the file is deleted
constexpr int32_t kFlagStopNo = 32;   // stop; the file keeps what was written
constexpr int32_t kFlagStopAny = kFlagStopYes | kFlagStopNo;

// runState values.
constexpr int32_t kRunIdle = 0;
constexpr int32_t kRunRunning = 1;
constexpr int32_t kRunFinishing = 3;

constexpr int32_t kProgressEnd = 10000;    // basis points
constexpr int kPollMilliseconds = 150;     // the page's timer 1106
constexpr int kPauseMilliseconds = 100;    // a paused worker's poll
constexpr int32_t kIdleProgressStep = 50;  // a worker without a multiplexer

// Host settings the job reads.
constexpr int kSettingScaler = 252;
constexpr int kSettingOptionStep = 523;
constexpr int kSettingExtraAudio = 527;

// Message-box answers and types (the kit's skinned box).
constexpr int kAnswerOk = 1;
constexpr int kAnswerCancel = 2;
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;
constexpr unsigned kBoxInfo = 0;
constexpr unsigned kBoxYesNo = 4;
constexpr unsigned kBoxYesNoCancel = 3;

// The text shown for a result code: 43350-43353 for 1-4, 43354 for any other non-zero code,
// 0 (no text) for 0.
int resultText(int32_t code);

// What became of a job.
enum class Outcome : int32_t {
  None = 0,     // still running, or never started
  Done = 1,     // the file is complete
  Stopped = 2,  // stopped by the user; the file holds what was written (answer No) or is
                // deleted (answer Yes)
  Failed = 3,   // an error part-way: the file is deleted and never announced
};

// The record the worker shares with the thread that polls it. Each field has one writer:
// runFlags the user's thread; finished, outcome, errorCode and progress the worker (the
// multiplexer's callback stores into progress and pictures on the worker too).
struct ProgressRecord {
  std::atomic<int32_t> runFlags{0};
  std::atomic<int32_t> finished{0};
  std::atomic<int32_t> outcome{0};
  std::atomic<int32_t> errorCode{0};
  std::atomic<int32_t> progress{0};  // basis points, kProgressEnd when the worker ends
  std::atomic<int32_t> pictures{0};  // pictures offered by the multiplexer so far
  double elapsed = 0;                // the two reals of the page, cleared at start
  double lastShown = 0;

  void clear();
};

// The editor's kit and the user, as the job needs them.
class WriteHost {
 public:
  virtual intptr_t setting(int number) = 0;
  virtual int64_t freeSpace(const char* path) = 0;  // bytes; -1 unknown
  virtual int testFolder(const char* path) = 0;     // 1 exists, 2 can be made, 0 neither
  virtual bool createFolder(const char* path) = 0;
  // The file-system entry at path: 0 missing or a folder, 1 a file, 2 a read-only file. A
  // file without the archive attribute counts as missing.
  virtual int fileState(const char* path) = 0;
  // Text `textId` formatted with args (the safe formatter) in the kit's box of `type`;
  // the answer (1 OK, 6 yes, 7 no, 2 cancel). The stop question (kStopTitle) gets the
  // output path and shows the title text, the path and text kStopQuestion.
  virtual int ask(int textId, dw::FormatArgs args, unsigned type) = 0;
  // Whether the editor has the file open (message 2030/75): 1 or 2 in use, 0 not; the
  // editor's copy of the path comes back in echo (260 bytes).
  virtual int fileInUse(const char* path, char* echo, size_t cap) = 0;
  // Another file picked by the user in a save dialog starting at path; false on cancel.
  virtual bool pickOtherFile(const char* path, char* out, size_t cap) = 0;
  // Removes a file the job wrote (after a failure or a stop answered yes).
  virtual bool removeFile(const char* path) = 0;

 protected:
  ~WriteHost() = default;
};

// The media library and DiscWright's builders, as the writer uses them.
class WriterParts {
 public:
  // Edit lists of a project for a target (null for none); the caller releases them.
  virtual EditList* buildVideoList(const char* project, const VideoFormat& video) = 0;
  virtual EditList* buildAudioList(const char* project, const AudioFormat& audio) = 0;
  // The extra audio stream n (2-8) for writing: its list, its format in *record.
  virtual EditList* buildExtraAudioList(const char* project, int32_t n, AudioFormat* record) = 0;
  // Loads track n (0-3) of a project into track; false when it does not load.
  virtual bool loadTrack(const char* project, int32_t n, Track* track) = 0;
  // How many audio streams track offers for stream n (its format in *out); 0 for none.
  virtual int32_t pickAudioStream(Track* track, int32_t n, AudioFormat* out) = 0;
  virtual double projectLength(const char* project) = 0;
  // How many clips the project names that cannot be opened (0 for a single clip).
  virtual int32_t missingClips(const char* project) = 0;

  virtual TrackContainer* createContainer() = 0;
  // DiscWright's sources over a container: the video source for width × height at rate;
  // the audio source over slot 0 (the typed slots) or an extra slot 1-8.
  virtual VideoSource* createVideoSource(TrackContainer* container, const VideoFormat& video) = 0;
  virtual AudioSource* createAudioSource(TrackContainer* container, int32_t slot) = 0;
  virtual void destroyVideoSource(VideoSource* source) = 0;
  virtual void destroyAudioSource(AudioSource* source) = 0;
  virtual Multiplexer* createMultiplexer() = 0;

 protected:
  ~WriterParts() = default;
};

// Whether the profile's stream mode carries video / audio.
bool modeHasVideo(int32_t streamMode);
bool modeHasAudio(int32_t streamMode);

// The range the selection estimate covers: the selection when it lies inside the title,
// then the marks when they are set and start inside it; otherwise 0 to duration.
void estimateRange(const MediaProfile& profile, double* from, double* to);

// Fills the profile's fullSizeEstimate and selectionSizeEstimate (bytes) from its edit
// lists; nothing without a project.
void computeEstimates(MediaProfile& profile, WriterParts& parts, WriteHost& host);
// The factor applied to the full estimate.
constexpr double kFullEstimateFactor = 1.0;

// The parts and host that MediaProfile::sizeEstimate uses (the library's start-up, the
// command-line tool and tests register them; null clears).
void SetEstimateServices(WriterParts* parts, WriteHost* host);

// The second output: the title's main audio written again as an elementary file whose
// kind its extension names (".ac3" AC-3, ".wav" LPCM in WAV, anything else MPEG audio
// Layer II). `secondOutputMode` is the stream mode that writes it; `secondOutputAudio` the
// format, made from the main audio (its rate and channels kept where the kind allows: AC-3
// and LPCM are 48 kHz stereo).
int32_t secondOutputMode(const char* path);
AudioFormat secondOutputAudio(const AudioFormat& main, const char* path);
// Whether two output paths name the same file (case and separator kind ignored).
bool sameOutputPath(const char* a, const char* b);

// The writer and its worker for one output page.
class WriteJob {
 public:
  WriteJob(WriterParts& parts, WriteHost& host);
  // Stops a running job without a question (as answer yes) and waits for the worker.
  ~WriteJob();
  WriteJob(const WriteJob&) = delete;
  WriteJob& operator=(const WriteJob&) = delete;

  // Builds the writer for profile: 0, -1 (no project or output path; a stream object that
  // could not be made ends preparation at once), 1 (no stream), 4 (a clip of the project
  // cannot be read: nothing is written rather than a title without it), or the
  // multiplexer's error. With the profile's secondOutputPath set and main audio in the
  // title, a second multiplexer writes that audio into the second path (2 when that path is
  // the output path itself); the job ends when both files are complete, and a failure of
  // either fails the job and removes both.
  // The profile is kept by reference until releaseWriter.
  int32_t prepareWriter(MediaProfile& profile);
  void releaseWriter();
  int32_t writerAudioCount() const { return writerAudioCount_; }
  // The program-stream id audio stream i (0 the main one, then the extra ones in order)
  // was opened with, as the multiplexer numbered it; 0 when there is no such stream or the
  // file is not a program stream. Kept from a successful prepareWriter until the next one.
  int32_t writtenAudioStreamId(int32_t i) const {
    return i >= 0 && i < media::kMaxMuxAudioStreams ? writtenIds_[i] : 0;
  }
  bool hasWriter() const { return mux_ != nullptr; }
  // The second output the prepared writer writes ("" for none).
  const char* secondOutputPath() const { return secondPath_; }

  // prepareWriter, then the worker on success; the result of prepareWriter. A job that
  // ran before is finished first, so every job starts clean.
  int32_t startWriting(MediaProfile& profile);

  // Pause button: hold or release the worker. True when the state changed.
  bool pause(bool hold);
  bool paused() const;
  // Stop button: the worker is held while the question (type 3) is open; cancel restores
  // the flags and answers 0; yes and no end the job (yes also deletes the file): 1.
  int stop();
  // Stop without a question (the library shutting down, a tool's own stop): answer yes
  // deletes the file, no keeps what was written.
  void requestStop(bool deleteFile);

  // Polled by the user's thread.
  int32_t runState() const { return runState_; }
  bool isBusy() const { return worker_.joinable() && runState_ != kRunIdle; }
  bool workerFinished() const { return record_.finished.load(std::memory_order_acquire) != 0; }
  int32_t progress() const { return record_.progress.load(std::memory_order_acquire); }
  double timeRemaining() const;
  // The multiplexer's latest picture scaled to width x height (24-bit BGR rows from the
  // top), for the thread that polls; false while there is none.
  bool currentPicture(uint8_t* bits, int32_t width, int32_t height, int32_t stride) const;
  const ProgressRecord& record() const { return record_; }
  bool stopping() const { return stopping_; }
  bool stopYes() const { return stopYes_; }

  // After workerFinished: joins the worker, releases the writer, removes the file when
  // the job failed or was stopped with yes. Returns the outcome; *code gets the error code
  // of a failure (0 otherwise). Outcome::None while the worker is still running.
  Outcome finish(int32_t* code = nullptr);
  // Whether the written file is to be announced to the editor (2026/21): only a finished
  // job or one stopped with no, and only when the file exists.
  static bool announces(Outcome outcome, bool stopYes);

 private:
  bool loadTracks(const MediaProfile& profile);
  bool createVideoStream(MediaProfile& profile);
  bool createAudioStream(MediaProfile& profile);
  int32_t openSecondOutput(const MediaProfile& profile, const EditList* audioList);
  AudioSource* createExtraAudioStream(MediaProfile& profile, int32_t u, AudioFormat* picked);
  int32_t addExtraAudioStreams(MediaProfile& profile, const EditList* mainList,
                               EditList** lists, AudioFormat* records);
  void workerLoop();
  // After the worker was joined: releases the writer, removes a file that is not to stay.
  Outcome collect(int32_t* code);
  static void onMuxEvent(void* context, int32_t event, int32_t value);

  WriterParts& parts_;
  WriteHost& host_;
  MediaProfile* profile_ = nullptr;
  TrackContainer* container_ = nullptr;
  TrackContainer* extraContainer_ = nullptr;
  VideoSource* videoStream_ = nullptr;
  AudioSource* audioStream_ = nullptr;
  AudioSource* audioStreams_[media::kMaxMuxAudioStreams] = {};
  int32_t writerAudioCount_ = 0;
  int32_t writtenIds_[media::kMaxMuxAudioStreams] = {};
  Multiplexer* mux_ = nullptr;
  Multiplexer* secondMux_ = nullptr;  // the second output's, when one is written

  ProgressRecord record_;
  std::thread worker_;
  int32_t runState_ = kRunIdle;
  bool stopping_ = false;
  bool stopYes_ = false;
  char outputPath_[260] = {};
  char secondPath_[260] = {};
};

// Lowers the calling thread's priority below normal (the worker's first step).
void LowerCurrentThreadPriority();

}  // namespace writejob
