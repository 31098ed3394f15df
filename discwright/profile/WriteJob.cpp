// The write job's engine: writer preparation, the worker loop and the end of a job.

#include "discwright/profile/WriteJob.h"

#include <chrono>
#include <cstring>

#include "discwright/host/LanguageIds.h"
#include "discwright/host/MediaReader.h"
#include "discwright/profile/MediaProfile.h"

namespace writejob {

int resultText(int32_t code) {
  switch (code) {
    case 0:
      return 0;
    case Multiplexer::kErrorNoStream:
      return text::kWriteNoStream;
    case Multiplexer::kErrorOutput:
      return text::kWriteCannotCreate;
    case Multiplexer::kErrorEncode:
      return text::kWriteCannotEncode;
    case Multiplexer::kErrorRead:
      return text::kWriteReadError;
    default:
      return text::kWriteFailed;
  }
}

void ProgressRecord::clear() {
  runFlags.store(0, std::memory_order_release);
  finished.store(0, std::memory_order_release);
  outcome.store(0, std::memory_order_release);
  errorCode.store(0, std::memory_order_release);
  progress.store(0, std::memory_order_release);
  pictures.store(0, std::memory_order_release);
  elapsed = 0;
  lastShown = 0;
}

bool modeHasVideo(int32_t mode) {
  return mode >= media::kModeMpeg1Video && mode <= media::kModeMultiAudio;
}

bool modeHasAudio(int32_t mode) {
  return mode != media::kModeMpeg1Video && mode != media::kModeMpeg2Video;
}

namespace {

void copyPath(char (&to)[260], const char* from) {
  to[0] = 0;
  if (!from) return;
  size_t n = std::strlen(from);
  if (n >= sizeof to) return;
  std::memcpy(to, from, n + 1);
}

// The family base of an audio record's stream ids.
int32_t familyBase(const AudioFormat& a) {
  switch (a.formatCode()) {
    case media::kFormatAc3:
      return media::kAc3IdBase;
    case media::kFormatLpcm:
      return media::kLpcmIdBase;
    default:
      return media::kMpegAudioIdBase;
  }
}

// Whether one of the first `count` records already holds `value` in `field`.
bool anyRecordHolds(const AudioFormat* records, int32_t count, int32_t AudioFormat::*field, int32_t value) {
  for (int32_t i = 0; i < count; ++i) {
    if (records[i].*field == value) return true;
  }
  return false;
}

// Whether path ends in "." + extension (case ignored).
bool endsWithExtension(const char* path, const char* extension) {
  const char* dot = path ? std::strrchr(path, '.') : nullptr;
  if (!dot || std::strpbrk(dot, "/\\")) return false;
  const char* a = dot + 1;
  for (; *a && *extension; ++a, ++extension) {
    const char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
    if (x != *extension) return false;
  }
  return *a == 0 && *extension == 0;
}

}  // namespace

// ---------------------------------------------------------------- the second output

int32_t secondOutputMode(const char* path) {
  if (endsWithExtension(path, "ac3")) return media::kModeAc3Only;
  if (endsWithExtension(path, "wav")) return media::kModeLpcmOnly;
  return media::kModeAudioOnly;
}

AudioFormat secondOutputAudio(const AudioFormat& main, const char* path) {
  AudioFormat a = main;
  a.setExternalFile(nullptr);
  switch (secondOutputMode(path)) {
    case media::kModeAc3Only:
      if (a.formatCode() != media::kFormatAc3) a.setFormatCode(media::kFormatAc3);
      a.ac3DefaultStep();
      break;
    case media::kModeLpcmOnly:
      // LPCM as the library writes it: 16-bit stereo at 48 kHz.
      a.setFormatCode(media::kFormatLpcm);
      a.ac3Channels = 0;
      a.mpegLayer = 0;
      a.channels = 2;
      a.sampleRate = 48000;
      a.bitRate = media::kLpcmBitRate;
      a.streamId = media::kLpcmIdBase;
      break;
    default: {
      const int32_t channels = a.ac3Channels == 0 && a.channels == 1 ? 1 : 2;
      const int32_t rate = a.sampleRate;
      const bool layer2 = a.formatCode() == media::kFormatMpegAudio && a.mpegLayer == 2;
      if (!layer2) a.setFormatCode(media::kFormatMpegAudio);
      a.resetToDefaultMpegAudio();
      if (!layer2) {
        // Only Layer II is encoded: another layer or format gives the default Layer II.
        a.mpegLayer = 2;
        a.bitRate = 224000;
      }
      a.channels = channels;
      if (AudioFormat::SupportedSampleRate(rate)) a.sampleRate = rate;
      break;
    }
  }
  return a;
}

bool sameOutputPath(const char* a, const char* b) {
  if (!a || !b || !*a || !*b) return false;
  for (; *a && *b; ++a, ++b) {
    char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
    char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (x == '/') x = '\\';
    if (y == '/') y = '\\';
    if (x != y) return false;
  }
  return *a == 0 && *b == 0;
}

// ---------------------------------------------------------------- the writer

WriteJob::WriteJob(WriterParts& parts, WriteHost& host) : parts_(parts), host_(host) {}

WriteJob::~WriteJob() {
  if (worker_.joinable()) {
    if (!workerFinished()) requestStop(true);
    worker_.join();
    collect(nullptr);
  }
  releaseWriter();
  if (container_) container_->Release();
  if (extraContainer_) extraContainer_->Release();
}

// The container set up, with the project's tracks 0 to 3 loaded into its typed slots 1 to
// 4; false when there is no container or no track loads.
bool WriteJob::loadTracks(const MediaProfile& profile) {
  if (!container_) container_ = parts_.createContainer();
  if (container_ && !container_->isSetUp()) container_->setUp();
  if (!container_) return false;
  bool loaded = false;
  for (int32_t n = 0; n < media::kTrackTypeCount; ++n) {
    Track* slot = container_->slot(n + 1);
    if (slot && parts_.loadTrack(profile.sourcePath, n, slot)) loaded = true;
  }
  return loaded;
}

// The video stream: the project's tracks into the typed slots 1 to 4, a source over them.
// All four: the overlay track, which the library draws over the main one, may be any of
// them, not only track 1.
bool WriteJob::createVideoStream(MediaProfile& profile) {
  if (!loadTracks(profile)) return false;
  videoStream_ = parts_.createVideoSource(container_, profile.video);
  if (!videoStream_) return false;
  int32_t num = 4, den = 3;
  VideoSource::AspectOf(profile.video, &num, &den);
  videoStream_->setDisplayAspect(num, den);
  videoStream_->setScaler(static_cast<int32_t>(host_.setting(kSettingScaler)));
  videoStream_->setFit(media::kFitKeep);
  videoStream_->setLength(parts_.projectLength(profile.sourcePath));
  videoStream_->setOptions(media::kRenderAll);
  return true;
}

// The main audio stream: tracks 0 to 3 into the typed slots, a source mixing them.
bool WriteJob::createAudioStream(MediaProfile& profile) {
  if (!loadTracks(profile)) return false;
  audioStream_ = parts_.createAudioSource(container_, 0);
  if (!audioStream_) return false;
  audioStream_->setLength(parts_.projectLength(profile.sourcePath));
  audioStream_->setSampleRate(profile.audio.sampleRate);
  audioStream_->setChannels(profile.audio.channels);
  return true;
}

// Extra audio stream u: track 0 copied into extra slot u when it offers u streams.
AudioSource* WriteJob::createExtraAudioStream(MediaProfile& profile, int32_t u,
                                              AudioFormat* picked) {
  if (!extraContainer_) extraContainer_ = parts_.createContainer();
  if (!extraContainer_) return nullptr;
  Track* slot = extraContainer_->extraSlot(u);
  if (!slot) return nullptr;
  slot->clear();
  if (!parts_.loadTrack(profile.sourcePath, 0, slot)) return nullptr;
  if (parts_.pickAudioStream(slot, u, picked) < u) {
    slot->clear();
    return nullptr;
  }
  AudioSource* source = parts_.createAudioSource(extraContainer_, u);
  if (!source) return nullptr;
  source->setLength(parts_.projectLength(profile.sourcePath));
  if (source->sampleRate() != picked->sampleRate) source->setSampleRate(picked->sampleRate);
  if (source->channels() != picked->channels) source->setChannels(picked->channels);
  return source;
}

// Adds the extra audio streams 2 to 8 after the main one (lists[0], records[0] and
// audioStreams_[0] are the main stream's); returns the number of streams.
int32_t WriteJob::addExtraAudioStreams(MediaProfile& profile, const EditList* mainList,
                                       EditList** lists, AudioFormat* records) {
  const bool mode8 = profile.streamMode == media::kModeMultiAudio;
  int32_t count = 1;
  records[0] = profile.audio;
  for (int32_t u = 2; u <= media::kMaxMuxAudioStreams; ++u) {
    AudioFormat record = profile.audio;
    EditList* list = parts_.buildExtraAudioList(profile.sourcePath, u, &record);
    if (!list) break;
    AudioFormat picked = record;
    AudioSource* source = createExtraAudioStream(profile, u, &picked);
    if (!source) {
      list->Release();
      continue;
    }
    if (mode8 && record.formatCode() == media::kFormatLpcm) record.resetToDefaultMpegAudio();

    // A stream id of its family that no earlier record uses.
    if (anyRecordHolds(records, count, &AudioFormat::streamId, record.streamId)) {
      const int32_t base = familyBase(record);
      const int32_t tries = count + 1 < media::kIdsPerFamily ? count + 1 : media::kIdsPerFamily;
      int32_t found = -1;
      for (int32_t id = base; id < base + tries && found < 0; ++id) {
        if (!anyRecordHolds(records, count, &AudioFormat::streamId, id)) found = id;
      }
      if (found < 0) {
        parts_.destroyAudioSource(source);
        list->Release();
        continue;
      }
      record.streamId = found;
    }

    // In stream mode 8 each stream also carries a sub-stream number of its own.
    if (mode8) {
      const int32_t videoNumber = profile.video.subStream;
      const int32_t third = profile.mode8Third();
      if (record.audioValueA < 1 || record.audioValueA == videoNumber ||
          anyRecordHolds(records, count, &AudioFormat::audioValueA, record.audioValueA)) {
        const int32_t first = records[0].audioValueA;
        const int32_t step = first > videoNumber ? 1 : -1;
        const int32_t tries = count + 1 < media::kMaxMuxAudioStreams ? count + 1
                                                                     : media::kMaxMuxAudioStreams;
        int32_t found = -1;
        int32_t candidate = first;
        for (int32_t tried = 0; tried < tries && found < 0; candidate += step) {
          if (third != 0 && candidate == third) continue;  // passed over, not counted
          ++tried;
          if (candidate < 1 || candidate == videoNumber) continue;
          if (!anyRecordHolds(records, count, &AudioFormat::audioValueA, candidate)) found = candidate;
        }
        if (found < 0) {
          parts_.destroyAudioSource(source);
          list->Release();
          continue;
        }
        record.audioValueA = found;
      }
    }

    source->setSampleRate(record.sampleRate);
    source->setChannels(record.channels);
    lists[count] = list;
    records[count] = record;
    audioStreams_[count] = source;
    ++count;
  }
  (void)mainList;
  return count;
}

int32_t WriteJob::prepareWriter(MediaProfile& profile) {
  if (worker_.joinable()) return kResultMissingInput;  // a job is still running or unfinished
  if (!profile.sourcePath[0] || !profile.outputPath[0]) return kResultMissingInput;
  // One file cannot be written twice at once.
  if (sameOutputPath(profile.secondOutputPath, profile.outputPath)) return Multiplexer::kErrorOutput;
  if (profile.audio.formatCode() == media::kFormatAc3 && !profile.audioSourceSet) {
    profile.audio.ac3DefaultStep();
  }
  releaseWriter();
  // The clip check, the edit lists, the track loads and the project's length all look at
  // the same clips: each is examined once here.
  media::ProbeCacheScope probeCache;
  // A title missing one of its clips is not a title the user asked for.
  if (parts_.missingClips(profile.sourcePath) > 0) return Multiplexer::kErrorRead;
  profile_ = &profile;
  copyPath(outputPath_, profile.outputPath);
  secondPath_[0] = 0;

  EditList* videoList = nullptr;
  EditList* audioList = nullptr;
  auto releaseLists = [&]() {
    if (videoList) videoList->Release();
    if (audioList) audioList->Release();
    videoList = audioList = nullptr;
  };

  if (modeHasVideo(profile.streamMode)) {
    videoList = parts_.buildVideoList(profile.sourcePath, profile.video);
    if (videoList) {
      // A stream object that cannot be made ends the preparation here.
      if (!createVideoStream(profile)) {
        releaseLists();
        releaseWriter();
        return kResultMissingInput;
      }
      if (profile.gopOverride[0] > 0) videoList->markReencode();
    }
  }
  if (modeHasAudio(profile.streamMode)) {
    audioList = parts_.buildAudioList(profile.sourcePath, profile.audio);
    if (audioList && !createAudioStream(profile)) {
      releaseLists();
      releaseWriter();
      return kResultMissingInput;
    }
  }
  if (!videoList && !audioList) {
    releaseWriter();
    return kResultNoStream;
  }

  EditList* lists[media::kMaxMuxAudioStreams] = {};
  AudioFormat records[media::kMaxMuxAudioStreams];
  int32_t audioCount = audioList ? 1 : 0;
  lists[0] = audioList;
  audioStreams_[0] = audioStream_;
  if (host_.setting(kSettingExtraAudio) && profile.audioTrackCount > 0 && videoStream_ &&
      audioStream_ &&
      (profile.streamMode == media::kModeMpeg2Program ||
       profile.streamMode == media::kModeMultiAudio)) {
    audioCount = addExtraAudioStreams(profile, audioList, lists, records);
    if (audioCount >= 2) writerAudioCount_ = audioCount;
  }

  mux_ = parts_.createMultiplexer();
  int32_t result = Multiplexer::kErrorOutput;
  if (mux_) {
    if (profile.streamMode == media::kModeMpeg2Program) {
      mux_->prepareProfile(&profile);
      mux_->prepareContainer(&profile);
      // The DVD fitting may have moved the audio to 48 kHz: the main source follows.
      if (audioStream_) {
        audioStream_->setSampleRate(profile.audio.sampleRate);
        audioStream_->setChannels(profile.audio.channels);
      }
    }
    if (host_.setting(kSettingOptionStep)) {
      mux_->optionStep();
      if (profile.audio.formatCode() == media::kFormatAc3 && !profile.audioSourceSet) {
        mux_->optionStep();
      }
    }
    if (profile.streamMode != media::kModeMultiAudio) profile.video.streamId = media::kVideoStreamId;
    mux_->setThreads(2);
    mux_->setCallback(&WriteJob::onMuxEvent, this);
    if (writerAudioCount_ >= 2) {
      result = mux_->open(&profile, videoList, videoStream_, writerAudioCount_, lists,
                          audioStreams_, records);
    } else {
      result = mux_->open(&profile, videoList, videoStream_, audioList, audioStream_);
    }
    if (result == kResultOk && profile.secondOutputPath[0] && audioList && audioStream_) {
      result = openSecondOutput(profile, audioList);
    }
  }

  // The ids the streams went into the file with (the muxer numbers each family itself).
  for (int32_t i = 0; i < media::kMaxMuxAudioStreams; ++i) {
    writtenIds_[i] = result == kResultOk && mux_ ? mux_->audioStreamId(i) : 0;
  }
  for (int32_t i = 1; i < media::kMaxMuxAudioStreams; ++i) {
    if (lists[i]) lists[i]->Release();
  }
  releaseLists();
  if (result != kResultOk) releaseWriter();
  return result;
}

// The second output: the main audio list again, through the same source, into an
// elementary file of its own.
int32_t WriteJob::openSecondOutput(const MediaProfile& profile, const EditList* audioList) {
  MediaDescription second(profile);
  second.setStreamMode(secondOutputMode(profile.secondOutputPath));
  second.audio = secondOutputAudio(profile.audio, profile.secondOutputPath);
  if (!second.setOutputPath(profile.secondOutputPath, "")) return Multiplexer::kErrorOutput;
  secondMux_ = parts_.createMultiplexer();
  if (!secondMux_) return Multiplexer::kErrorOutput;
  secondMux_->setThreads(1);
  const int32_t result = secondMux_->open(&second, nullptr, nullptr, audioList, audioStream_);
  if (result == kResultOk) copyPath(secondPath_, profile.secondOutputPath);
  return result;
}

void WriteJob::releaseWriter() {
  // Released before its end, a multiplexer removes what it wrote.
  if (secondMux_) {
    secondMux_->Release();
    secondMux_ = nullptr;
  }
  if (mux_) {
    mux_->Release();
    mux_ = nullptr;
  }
  if (videoStream_) {
    parts_.destroyVideoSource(videoStream_);
    videoStream_ = nullptr;
  }
  for (int32_t i = 1; i < media::kMaxMuxAudioStreams; ++i) {
    if (audioStreams_[i]) parts_.destroyAudioSource(audioStreams_[i]);
    audioStreams_[i] = nullptr;
  }
  audioStreams_[0] = nullptr;
  if (audioStream_) {
    parts_.destroyAudioSource(audioStream_);
    audioStream_ = nullptr;
  }
  // The containers go with the writer: the next one starts from empty slots.
  if (container_) {
    container_->Release();
    container_ = nullptr;
  }
  if (extraContainer_) {
    extraContainer_->Release();
    extraContainer_ = nullptr;
  }
  writerAudioCount_ = 0;
  profile_ = nullptr;
}

// ---------------------------------------------------------------- the worker

int32_t WriteJob::startWriting(MediaProfile& profile) {
  // The job before this one ends completely first: its worker joined, its writer gone.
  if (worker_.joinable()) {
    if (!workerFinished()) requestStop(true);
    worker_.join();
    collect(nullptr);
  }
  record_.clear();
  stopping_ = false;
  stopYes_ = false;
  runState_ = kRunIdle;

  const int32_t result = prepareWriter(profile);
  if (result != kResultOk) return result;
  runState_ = kRunRunning;
  try {
    worker_ = std::thread([this]() { workerLoop(); });
  } catch (...) {
    // No thread could be made: nothing runs, nothing is left prepared.
    runState_ = kRunIdle;
    releaseWriter();
    return kResultMissingInput;
  }
  return result;
}

void WriteJob::onMuxEvent(void* context, int32_t event, int32_t value) {
  auto* job = static_cast<WriteJob*>(context);
  if (event == media::kMuxEventProgress) {
    if (value < 0) value = 0;
    if (value > kProgressEnd - 1) value = kProgressEnd - 1;  // the end is the worker's
    job->record_.progress.store(value, std::memory_order_release);
  } else if (event == media::kMuxEventPicture) {
    job->record_.pictures.fetch_add(1, std::memory_order_acq_rel);
  }
}

void WriteJob::workerLoop() {
  LowerCurrentThreadPriority();
  Outcome outcome = Outcome::Done;
  int32_t code = 0;
  Multiplexer* mux = mux_;
  Multiplexer* second = secondMux_;
  bool mainDone = false;
  bool secondDone = second == nullptr;
  for (;;) {
    const int32_t flags = record_.runFlags.load(std::memory_order_acquire);
    if (flags & kFlagStopAny) {
      outcome = Outcome::Stopped;
      if (mux && mux->lastStep() != Multiplexer::kEnd) {
        outcome = Outcome::Failed;
        code = mux->error();
      }
      if (second && outcome == Outcome::Stopped && second->lastStep() != Multiplexer::kEnd) {
        outcome = Outcome::Failed;
        code = second->error();
      }
      break;
    }
    if (!mux || (flags & kFlagHold)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMilliseconds));
      if (!mux && !(flags & kFlagHold)) {
        const int32_t p = record_.progress.load(std::memory_order_acquire) + kIdleProgressStep;
        record_.progress.store(p < kProgressEnd ? p : kProgressEnd - 1, std::memory_order_release);
        if (p >= kProgressEnd) break;
      }
      continue;
    }
    if (!mainDone) {
      const int32_t step = mux->step();
      if (step == Multiplexer::kEnd) {
        mainDone = true;
      } else if (step != Multiplexer::kContinue) {
        // A write or decode failure part-way: never a finished title.
        outcome = Outcome::Failed;
        code = mux->error();
        break;
      }
    }
    if (!secondDone && (mainDone || second->progress() <= mux->progress())) {
      // The second output keeps pace with the main one and is completed after it.
      const int32_t step = second->step();
      if (step == Multiplexer::kEnd) {
        secondDone = true;
      } else if (step != Multiplexer::kContinue) {
        outcome = Outcome::Failed;
        code = second->error();
        break;
      }
    }
    if (mainDone && secondDone) break;
  }
  if (outcome == Outcome::Failed && code == 0) code = Multiplexer::kErrorOutput;
  record_.errorCode.store(code, std::memory_order_release);
  record_.outcome.store(static_cast<int32_t>(outcome), std::memory_order_release);
  record_.progress.store(kProgressEnd, std::memory_order_release);
  record_.finished.store(1, std::memory_order_release);
}

bool WriteJob::pause(bool hold) {
  if (!isBusy() || stopping_) return false;
  const int32_t flags = record_.runFlags.load(std::memory_order_acquire);
  const int32_t next = hold ? (flags | kFlagHold) : (flags & ~kFlagHold);
  if (next == flags) return false;
  record_.runFlags.store(next, std::memory_order_release);
  return true;
}

bool WriteJob::paused() const {
  return (record_.runFlags.load(std::memory_order_acquire) & kFlagHold) != 0;
}

int WriteJob::stop() {
  if (!isBusy() || stopping_) return 1;
  const int32_t before = record_.runFlags.load(std::memory_order_acquire);
  record_.runFlags.store(before | kFlagHold, std::memory_order_release);
  const int answer = host_.ask(text::kStopTitle, {static_cast<const char*>(outputPath_)}, kBoxYesNoCancel);
  if (answer != kAnswerYes && answer != kAnswerNo) {
    record_.runFlags.store(before, std::memory_order_release);
    return 0;
  }
  requestStop(answer == kAnswerYes);
  return 1;
}

void WriteJob::requestStop(bool deleteFile) {
  if (!worker_.joinable()) return;
  stopping_ = true;
  stopYes_ = deleteFile;
  record_.runFlags.store(deleteFile ? kFlagStopYes : kFlagStopNo, std::memory_order_release);
  runState_ = kRunFinishing;
}

double WriteJob::timeRemaining() const {
  return mux_ && isBusy() ? mux_->timeRemaining() : -1;
}

bool WriteJob::currentPicture(uint8_t* bits, int32_t width, int32_t height, int32_t stride) const {
  return mux_ && bits && isBusy() && mux_->currentPicture(bits, width, height, stride);
}

Outcome WriteJob::finish(int32_t* code) {
  if (code) *code = 0;
  if (!worker_.joinable() || !workerFinished()) return Outcome::None;
  worker_.join();
  return collect(code);
}

Outcome WriteJob::collect(int32_t* code) {
  const auto outcome = static_cast<Outcome>(record_.outcome.load(std::memory_order_acquire));
  const int32_t error = record_.errorCode.load(std::memory_order_acquire);
  releaseWriter();
  if (outcome == Outcome::Failed || (outcome == Outcome::Stopped && stopYes_)) {
    if (outputPath_[0]) host_.removeFile(outputPath_);
    if (secondPath_[0]) host_.removeFile(secondPath_);
  }
  runState_ = kRunIdle;
  if (code) *code = outcome == Outcome::Failed ? error : 0;
  return outcome;
}

bool WriteJob::announces(Outcome outcome, bool stopYes) {
  return outcome == Outcome::Done || (outcome == Outcome::Stopped && !stopYes);
}

}  // namespace writejob
