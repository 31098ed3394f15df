/*
 * Runs the write job's logic on its real worker thread while the media work, the file questions
 * and the user's answers are all simulated. A test fills in the public fields of Parts and Host,
 * then builds a job over them; the job asks Parts for edit lists, a container, sources and a
 * multiplexer, and asks Host about settings, folders and files. A ScriptedMux copies its Script
 * when it is made but writes into a Log that Parts owns, so the counts can still be read after the
 * multiplexer has deleted itself. For the same reason Parts must outlive the job. The Latch in the
 * Log lets a test freeze the worker inside a chosen step and look at a state that does not move.
 */
#pragma once
// Stand-ins for the write job's surroundings: a scripted multiplexer, edit lists with a
// known byte rate, parts that count what they make and destroy, and a host with scripted
// answers, settings, folders and free space.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <deque>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "discwright/profile/MediaProfile.h"
#include "discwright/profile/WriteJob.h"

namespace fakes {

// An edit list that estimates `bytesPerSecond` for every second of the range asked.
class RateList final : public EditList {
 public:
  RateList(double length, double bytesPerSecond) : length_(length), rate_(bytesPerSecond) {}
  // The list frees itself, so it may only be made with new, as Parts does, and must not be touched
  // after this call.
  void Release() override { delete this; }
  // The copy gets the length and rate but starts without the re-encode mark, even if this list
  // carries it.
  EditList* clone() const override { return new RateList(length_, rate_); }
  bool setFrameLength(double) override { return true; }
  double frameLength() const override { return 0.04; }
  bool append(const media::EditSegment&) override { return false; }
  int32_t count() const override { return 1; }
  // There is one segment, index 0, as long as the whole list. For another index the result is
  // false and *out is left as it was.
  bool segment(int32_t i, media::EditSegment* out) const override {
    if (i != 0) return false;
    *out = media::EditSegment();
    out->length = length_;
    std::strcpy(out->file, "Z:\\clip.mpg");
    return true;
  }
  bool replace(int32_t, const media::EditSegment&) override { return false; }
  double totalLength() const override { return length_; }
  void finish() override {}
  bool finished() const override { return true; }
  void markReencode() override { reencode_ = true; }
  bool reencodeMarked() const override { return reencode_; }
  void markMix() override {}
  bool mixMarked() const override { return false; }
  int64_t sizeEstimate(double from, double to, const VideoFormat* video, const AudioFormat* audio,
                       int32_t) const override {
    // An empty or reversed range, or a call with neither a video nor an audio format, costs
    // nothing. Otherwise the size is plain length times rate: 0 to 10 s at 700000 gives 7000000,
    // whichever formats are passed.
    if (!(to > from) || (!video && !audio)) return 0;
    return static_cast<int64_t>((to - from) * rate_);
  }

 private:
  double length_;
  double rate_;
  bool reencode_ = false;
};

// A multiplexer that takes `steps` steps, fails at `failAt` (1-based; 0 never) with
// `failCode`, and counts what it is asked.
class ScriptedMux final : public Multiplexer {
 public:
  struct Script {
    // Must not be 0, because step() divides by it to work out the progress.
    int32_t steps = 40;
    int32_t failAt = 0;
    int32_t failCode = kErrorOutput;
    // Returned by open() as it stands, which lets a test make the opening fail with a chosen code.
    int32_t openResult = 0;
    // Anything other than kEnd makes lastStep() fail and sets the error to kErrorOutput.
    int32_t lastStepResult = kEnd;
    int32_t holdAt = 0;  // step that waits (after counting) until the test releases it
    int32_t reportedIds[media::kMaxMuxAudioStreams] = {};  // what audioStreamId answers
  };
  // Where the test meets the worker: the step holdAt waits in until release().
  struct Latch {
    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false;
    bool released = false;

    // Called on the worker's thread from step(). It has no time limit: a test that reaches the
    // hold must call release(), or the worker stays in this step for good. Once released, the
    // latch stays open, so a later multiplexer that shares the Log passes its own holdAt without
    // waiting.
    void arrive() {
      std::unique_lock<std::mutex> lock(mutex);
      reached = true;
      changed.notify_all();
      changed.wait(lock, [this] { return released; });
    }
    // Called by the test. It gives up after 20 s and returns false, so a worker that never gets to
    // the step fails the test and does not hang it. If the step was reached earlier, it returns
    // true at once.
    bool waitReached() {
      std::unique_lock<std::mutex> lock(mutex);
      return changed.wait_for(lock, std::chrono::seconds(20), [this] { return reached; });
    }
    void release() {
      std::lock_guard<std::mutex> lock(mutex);
      released = true;
      changed.notify_all();
    }
  };
  struct Log {
    // Atomic because tests read these counters while the worker is still stepping.
    std::atomic<int32_t> created{0}, released{0}, opened{0}, steps{0}, lastSteps{0},
        optionSteps{0}, prepared{0};
    // Stays -1 until open() is called, which tells "never opened" apart from "opened with no
    // audio".
    int32_t audioCount = -1;
    bool hadVideo = false;
    int32_t streamMode = 0;      // of the profile it was opened with
    int32_t audioFormat = 0;
    std::string outputPath;
    int32_t streamIds[media::kMaxMuxAudioStreams] = {};
    int32_t subStreams[media::kMaxMuxAudioStreams] = {};
    Latch latch;
  };

  // The script is copied, so changing it later affects only multiplexers made afterwards. The log
  // is held by reference and has to live longer than this object.
  ScriptedMux(const Script& script, Log& log) : script_(script), log_(log) { ++log_.created; }
  void Release() override {
    // Counted before the delete; tests compare this with created to see that no multiplexer is
    // left over.
    ++log_.released;
    delete this;
  }
  bool prepareProfile(MediaDescription*) override {
    ++log_.prepared;
    return false;
  }
  bool prepareContainer(const MediaDescription*) override { return false; }
  void optionStep() override { ++log_.optionSteps; }
  void setCallback(media::MuxCallback callback, void* context) override {
    callback_ = callback;
    context_ = context;
  }
  void setThreads(int32_t) override {}
  void setWriteLimit(int64_t) override {}
  // Notes what the job passed in, for the test to check after the multiplexer is gone. The profile
  // must not be null. The records may be null, and then the ids in the log keep their old values;
  // audioCount has to fit kMaxMuxAudioStreams, the size of both arrays.
  int32_t open(const MediaDescription* profile, const EditList* videoList, VideoSource*, int32_t audioCount,
               const EditList* const*, AudioSource* const*, const AudioFormat* records) override {
    ++log_.opened;
    log_.audioCount = audioCount;
    log_.hadVideo = videoList != nullptr;
    log_.streamMode = profile->streamMode;
    log_.audioFormat = profile->audio.formatCode();
    log_.outputPath = profile->outputPath;
    for (int32_t i = 0; records && i < audioCount; ++i) {
      log_.streamIds[i] = records[i].streamId;
      log_.subStreams[i] = records[i].audioValueA;
    }
    return script_.openResult;
  }
  int32_t step() override {
    std::this_thread::yield();
    // Steps are numbered from 1, which is why 0 in failAt or holdAt means never.
    const int32_t n = ++done_;
    ++log_.steps;
    // The comparison is >=, so every step after the failing one fails too. The step is counted
    // before this check, so the log also shows a job that goes on stepping after an error. A
    // failed step changes no progress and makes no callback.
    if (script_.failAt && n >= script_.failAt) {
      error_ = script_.failCode;
      return kError;
    }
    // Integer share of the full scale: step 100 of 200 is exactly half of kProgressEnd.
    progress_ = n * media::kProgressEnd / script_.steps;
    if (callback_) callback_(context_, media::kMuxEventProgress, progress_);
    if (callback_ && n % 10 == 0) callback_(context_, media::kMuxEventPicture, 0);
    // The hold comes after the progress callback, so a test that has seen the latch reached can
    // rely on the progress of this very step being known to the job.
    if (n == script_.holdAt) log_.latch.arrive();
    return n >= script_.steps ? kEnd : kContinue;
  }
  // Counted apart from step(), so that a test can tell a file closed early from one that ran to
  // its scripted end.
  int32_t lastStep() override {
    ++log_.lastSteps;
    if (script_.lastStepResult != kEnd) error_ = kErrorOutput;
    return script_.lastStepResult;
  }
  int32_t error() const override { return error_; }
  int32_t progress() const override { return progress_; }
  double timeRemaining() const override { return -1; }
  // Each step stands for 2048 bytes: after 10 steps the answer is 20480.
  int64_t bytesWritten() const override { return done_ * 2048; }
  bool currentPicture(uint8_t*, int32_t, int32_t, int32_t) const override { return false; }
  int32_t audioStreamId(int32_t index) const override {
    return index >= 0 && index < media::kMaxMuxAudioStreams ? script_.reportedIds[index] : 0;
  }

 private:
  Script script_;
  Log& log_;
  media::MuxCallback callback_ = nullptr;
  void* context_ = nullptr;
  std::atomic<int32_t> done_{0};
  std::atomic<int32_t> progress_{0};
  std::atomic<int32_t> error_{0};
};

// Supplies everything the job would otherwise build from a project, and counts it. The public
// fields are the script: they are read at the moment of each call, so they must be set before the
// job prepares its writer. The counters for sources made and destroyed should match once the
// writer is released.
class Parts final : public writejob::WriterParts {
 public:
  ScriptedMux::Script script;
  ScriptedMux::Log mux;
  double length = 10;
  double videoRate = 700000, audioRate = 28000, extraRate = 24000;
  bool videoList = true, audioList = true;
  bool videoSourceFails = false, audioSourceFails = false;
  int32_t offeredStreams = 1;  // audio streams track 0 offers
  // Stream n is found at index n - 2, since stream 1 is the main audio and is not listed here.
  std::vector<AudioFormat> extraFormats;  // formats of streams 2, 3, ...
  int videoListsBuilt = 0, audioListsBuilt = 0, extraListsBuilt = 0;
  int sourcesMade = 0, sourcesDestroyed = 0, containersMade = 0;

  EditList* buildVideoList(const char*, const VideoFormat&) override {
    ++videoListsBuilt;
    return videoList ? new RateList(length, videoRate) : nullptr;
  }
  EditList* buildAudioList(const char*, const AudioFormat&) override {
    ++audioListsBuilt;
    return audioList ? new RateList(length, audioRate) : nullptr;
  }
  // Works for streams 2 up to offeredStreams that also have an entry in extraFormats: with
  // offeredStreams 4 and three entries, n = 4 takes the last one, index 2. Other numbers give null
  // and leave *record alone. The attempt is counted either way.
  EditList* buildExtraAudioList(const char*, int32_t n, AudioFormat* record) override {
    ++extraListsBuilt;
    if (n < 2 || n > offeredStreams || n - 2 >= static_cast<int32_t>(extraFormats.size())) {
      return nullptr;
    }
    *record = extraFormats[n - 2];
    return new RateList(length, extraRate);
  }
  // Builds a track with a single clip covering the whole length: 10 s becomes an end at 10000 ms.
  // Number 0 gets type 1, the others type 3.
  bool loadTrack(const char*, int32_t n, Track* track) override {
    track->clear();
    track->setNumber(n);
    track->setType(n == 0 ? 1 : 3);
    track->setRate(25);
    media::ProjectEntry e;
    e.track = n;
    e.kind = 1;
    e.endMs = static_cast<int64_t>(length * 1000);
    std::strcpy(e.file, "Z:\\clip.mpg");
    return track->addEntry(e, 25);
  }
  // Accepts the same stream numbers as buildExtraAudioList, but answers with how many streams are
  // offered, or 0 if there is no such stream.
  int32_t pickAudioStream(Track*, int32_t n, AudioFormat* out) override {
    if (n < 2 || n > offeredStreams || n - 2 >= static_cast<int32_t>(extraFormats.size())) {
      return 0;
    }
    *out = extraFormats[n - 2];
    return offeredStreams;
  }
  double projectLength(const char*) override { return length; }
  int32_t missing = 0;
  int32_t missingClips(const char*) override { return missing; }
  TrackContainer* createContainer() override {
    ++containersMade;
    return TrackContainer::Create();
  }
  VideoSource* createVideoSource(TrackContainer* c, const VideoFormat& v) override {
    // A refused source is not counted as made, so made and destroyed can still be compared after a
    // failed preparation.
    if (videoSourceFails) return nullptr;
    ++sourcesMade;
    return new VideoSource(c, v.width, v.height, v.frameRate);
  }
  AudioSource* createAudioSource(TrackContainer* c, int32_t slot) override {
    if (audioSourceFails) return nullptr;
    ++sourcesMade;
    return new AudioSource(c, slot);
  }
  void destroyVideoSource(VideoSource* s) override {
    ++sourcesDestroyed;
    delete s;
  }
  void destroyAudioSource(AudioSource* s) override {
    ++sourcesDestroyed;
    delete s;
  }
  // With withSecond, every second multiplexer made is a writer's second output's.
  bool withSecond = false;
  ScriptedMux::Script secondScript;
  ScriptedMux::Log secondMux;
  int muxesMade = 0;
  Multiplexer* createMultiplexer() override {
    // muxesMade only goes up while withSecond is set. The first multiplexer made takes script, the
    // second takes secondScript. This counts on each writer making its title multiplexer first and
    // then its second one; a writer that makes only one shifts the order for the next writer on
    // the same Parts.
    const bool second = withSecond && ++muxesMade % 2 == 0;
    return second ? new ScriptedMux(secondScript, secondMux) : new ScriptedMux(script, mux);
  }
};

// Answers from tables that a test fills in beforehand and records what it was asked. Nothing
// touches the disk: creating and removing files only adds their paths to a list, so a test judges
// the fate of a file by what removed contains.
class Host final : public writejob::WriteHost {
 public:
  // These three are on unless a test changes them; a setting that is not in the map reads as 0.
  std::map<int, intptr_t> settings{{523, 1}, {525, 1}, {527, 1}};
  int64_t free = -1;
  std::map<std::string, int> folders;  // testFolder answers (default 1)
  std::map<std::string, int> files;    // fileState answers (default 0)
  int inUse = 0;
  bool echoPath = true;
  bool createSucceeds = true;
  std::deque<int> answers;              // for ask(); an unscripted question fails the test
  std::deque<std::string> picks;        // for pickOtherFile; empty: cancel
  std::vector<int> asked;               // text ids, in order
  std::vector<std::string> askedTexts;  // their first argument
  std::vector<std::string> created, removed;
  // Holds -1 until a question is asked while job is set, then 1 or 0 for whether the job was
  // paused at that moment.
  std::atomic<int> askWhilePaused{-1};
  const writejob::WriteJob* job = nullptr;  // to look at the flags while a question is open

  intptr_t setting(int n) override {
    auto it = settings.find(n);
    return it == settings.end() ? 0 : it->second;
  }
  int64_t freeSpace(const char*) override { return free; }
  int testFolder(const char* path) override {
    auto it = folders.find(path);
    return it == folders.end() ? 1 : it->second;
  }
  bool createFolder(const char* path) override {
    created.push_back(path);
    return createSucceeds;
  }
  int fileState(const char* path) override {
    auto it = files.find(path);
    return it == files.end() ? 0 : it->second;
  }
  // Every question is recorded, notices included, but notices use up no scripted answer. The other
  // questions take their answers in order from the front of the queue.
  int ask(int id, dw::FormatArgs args, unsigned type) override {
    asked.push_back(id);
    askedTexts.push_back(args.size() && args.begin()->kind() == dw::FormatArg::Kind::Text
                             ? args.begin()->text()
                             : "");
    // Must be read here, while the question is open: by the time stop() returns, the flags already
    // reflect the answer.
    if (job) askWhilePaused = job->paused() ? 1 : 0;
    if (type == writejob::kBoxInfo) return writejob::kAnswerOk;  // a notice: nothing to choose
    if (answers.empty()) {
      // Reports the failure without ending the test, and cancels, so the job can still come to an
      // end.
      ADD_FAILURE() << "unscripted question " << id;
      return writejob::kAnswerCancel;
    }
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  int fileInUse(const char* path, char* echo, size_t cap) override {
    if (echoPath) std::snprintf(echo, cap, "%s", path);
    return inUse;
  }
  bool pickOtherFile(const char*, char* out, size_t cap) override {
    // With no pick left, the output buffer is not written.
    if (picks.empty()) return false;
    std::snprintf(out, cap, "%s", picks.front().c_str());
    picks.pop_front();
    return true;
  }
  bool removeFile(const char* path) override {
    removed.push_back(path);
    return true;
  }
};

// A profile that writes Z:\in\title.rsp to Z:\out\title.mpg as a PAL DVD title.
inline void DvdProfile(MediaProfile& p) {
  // The preset comes first, so that the values below stand whatever it sets.
  p.selectPreset(media::kPresetDvdPal, 1);
  std::strcpy(p.sourcePath, "Z:\\in\\title.rsp");
  std::strcpy(p.outputPath, "Z:\\out\\title.mpg");
  p.videoStreamCount = 1;
  p.audioStreamCount = 1;
  // The same 10 s as the default length in Parts.
  p.duration = 10;
}

// Polls like the page's timer until the worker has finished (or 10 s have passed).
inline bool WaitFinished(const writejob::WriteJob& job) {
  for (int i = 0; i < 2000 && !job.workerFinished(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Asks again after the last sleep, so a worker that ends during it still counts. False means the
  // time ran out.
  return job.workerFinished();
}

}  // namespace fakes
