// The sources' parameters, their edit-list virtual points and the source-opener hooks.

#include "discwright/host/MediaSources.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "discwright/host/MediaReader.h"
#include "editor/media/core/ProjectFile.h"

namespace media {

namespace {

// Each hook is atomic on its own, so one can be replaced while another thread reads it; the six
// are not changed together as one step.
struct HookTable {
  std::atomic<VideoSourceOpener> videoOpener{nullptr};
  std::atomic<VideoListBuilder> videoBuilder{nullptr};
  std::atomic<VideoSourceDestroyer> videoDestroyer{nullptr};
  std::atomic<AudioSourceOpener> audioOpener{nullptr};
  std::atomic<AudioListBuilder> audioBuilder{nullptr};
  std::atomic<AudioSourceDestroyer> audioDestroyer{nullptr};
};

// A function-local static is built on first use, so a hook can be registered from another file's
// static initialiser, whatever order those run in.
HookTable& Hooks() {
  static HookTable table;
  return table;
}

// A one-segment list over a plain clip: its whole length (a still: `stillLength`).
EditList* ClipEditList(const char* path, int32_t mode, double stillLength, double frameLength) {
  // The length must stay below kSegmentFileCapacity because the copy into the segment further down
  // takes the terminating zero too.
  if (!path || !*path || IsProjectPath(path) || std::strlen(path) >= kSegmentFileCapacity) {
    return nullptr;
  }
  MediaReaderPtr reader(MediaReader::Create());
  if (!reader || !reader->Open(path, mode)) return nullptr;
  double length = reader->length();
  if (reader->mediaKind() == kKindStill) length = stillLength;
  // Written as a negation so that a NaN length is refused along with zero and negative ones. A
  // still whose source has no length set also ends here.
  if (!(length > 0)) return nullptr;
  EditListPtr list(EditList::Create());
  if (frameLength > 0) list->setFrameLength(frameLength);
  EditSegment s;
  s.kind = EditSegment::kReencode;
  std::memcpy(s.file, path, std::strlen(path) + 1);
  s.length = length;
  if (!list->append(s)) return nullptr;
  list->finish();
  // Ownership passes to the caller, who gives the list back through the source's releaseEditList.
  return list.release();
}

// The edit list a source's `open` keeps: a copy of the fetched list when it has segments.
// The fetched list goes back through the source's `releaseEditList` either way.
template <class Source>
bool KeepFetchedList(Source* source, EditListPtr* kept, EditList* fetched) {
  // Both open methods empty `kept` before the fetch, so a null or empty fetched list leaves the
  // source with no list at all.
  if (!fetched) return false;
  const bool usable = fetched->count() > 0;
  if (usable) kept->reset(fetched->clone());
  source->releaseEditList(fetched);
  return usable;
}

// The list the registered builder makes of a project; null for a plain clip or without
// a builder.
template <class Builder, class Format>
EditList* BuildProjectList(Builder builder, const char* path, const Format& target) {
  // Null sends the caller on to ClipEditList, which refuses projects; a project without a builder
  // therefore ends with no list.
  if (!builder || !path || !IsProjectPath(path)) return nullptr;
  return builder(path, &target);
}

}  // namespace

void SetVideoSourceOpener(VideoSourceOpener hook) { Hooks().videoOpener = hook; }
void SetVideoListBuilder(VideoListBuilder hook) { Hooks().videoBuilder = hook; }
void SetVideoSourceDestroyer(VideoSourceDestroyer hook) { Hooks().videoDestroyer = hook; }
void SetAudioSourceOpener(AudioSourceOpener hook) { Hooks().audioOpener = hook; }
void SetAudioListBuilder(AudioListBuilder hook) { Hooks().audioBuilder = hook; }
void SetAudioSourceDestroyer(AudioSourceDestroyer hook) { Hooks().audioDestroyer = hook; }

void ClearSourceHooks() {
  SetVideoSourceOpener(nullptr);
  SetVideoListBuilder(nullptr);
  SetVideoSourceDestroyer(nullptr);
  SetAudioSourceOpener(nullptr);
  SetAudioListBuilder(nullptr);
  SetAudioSourceDestroyer(nullptr);
}

// Callers work on this copy, so the pointer they test for null is the one they call, even if a
// hook is replaced in between.
void GetSourceHooks(SourceHooks* out) {
  if (!out) return;
  HookTable& h = Hooks();
  out->videoOpener = h.videoOpener;
  out->videoBuilder = h.videoBuilder;
  out->videoDestroyer = h.videoDestroyer;
  out->audioOpener = h.audioOpener;
  out->audioBuilder = h.audioBuilder;
  out->audioDestroyer = h.audioDestroyer;
}

}  // namespace media

// ---- VideoSource

struct VideoSource::State {
  // Held but not owned: the destructor deletes the state and leaves the container alone.
  TrackContainer* container = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  double frameRate = 0;
  int32_t aspectNum = 4;
  int32_t aspectDen = 3;
  int32_t scaler = 0;
  int32_t fit = media::kFitKeep;
  // 0 means not set. fetchEditList uses it as the length of a still; other clips keep their own
  // length.
  double length = 0;
  int32_t options = media::kRenderAll;
  EditListPtr list;
};

VideoSource::VideoSource(TrackContainer* container, int32_t width, int32_t height,
                         double frameRate)
    : state_(new State()) {
  state_->container = container;
  state_->width = width;
  state_->height = height;
  state_->frameRate = frameRate;
}

VideoSource::~VideoSource() { delete state_; }

void VideoSource::setDisplayAspect(int32_t numerator, int32_t denominator) {
  if (numerator <= 0 || denominator <= 0) return;
  state_->aspectNum = numerator;
  state_->aspectDen = denominator;
}

// A value outside 0 to 3 falls back to 0, not to the nearest bound: 5 gives 0.
void VideoSource::setScaler(int32_t quality) {
  state_->scaler = quality >= 0 && quality <= 3 ? quality : 0;
}

void VideoSource::setFit(int32_t fit) {
  state_->fit = fit == media::kFitStretch || fit == media::kFitCrop ? fit : media::kFitKeep;
}

// A NaN, infinite, zero or negative length is ignored and the earlier one stays.
void VideoSource::setLength(double seconds) {
  if (std::isfinite(seconds) && seconds > 0) state_->length = seconds;
}

void VideoSource::setOptions(int32_t options) { state_->options = options & media::kRenderAll; }

// Gives the display aspect of a format, 4:3 unless an MPEG-2 aspect code says otherwise. Code 1
// takes the picture's own size as the ratio, unreduced: 720 by 576 gives 720/576. Either output
// pointer may be null.
void VideoSource::AspectOf(const VideoFormat& format, int32_t* numerator, int32_t* denominator) {
  int32_t n = 4, d = 3;
  if (format.mpeg2) {
    switch (format.aspectCode) {
      case 1: n = format.width; d = format.height; break;
      case 3: n = 16; d = 9; break;
      case 4: n = 221; d = 100; break;
      default: break;
    }
    // Reached with a value of zero or less only through code 1, when the width or height is not
    // set.
    if (n <= 0 || d <= 0) n = 4, d = 3;
  }
  if (numerator) *numerator = n;
  if (denominator) *denominator = d;
}

bool VideoSource::open(const char* path) {
  // The old list goes first, so an open that fails does not leave the previous clip's list in
  // place.
  state_->list.reset();
  return media::KeepFetchedList(this, &state_->list, fetchEditList(path, target()));
}

// The source keeps a clone, so the caller's list stays the caller's; null removes the kept list.
bool VideoSource::setEditList(const EditList* list) {
  state_->list.reset(list ? list->clone() : nullptr);
  return true;
}

EditList* VideoSource::fetchEditList(const char* path, const VideoFormat& target) {
  media::SourceHooks hooks;
  media::GetSourceHooks(&hooks);
  if (EditList* built = media::BuildProjectList(hooks.videoBuilder, path, target)) return built;
  // One picture's duration, 0.04 s at 25 pictures a second. With no rate it is 0, and ClipEditList
  // then leaves the list's frame length as it was created.
  const double frame = target.frameRate > 0 ? 1.0 / target.frameRate : 0;
  return media::ClipEditList(path, media::kOpenVideo, state_->length, frame);
}

void VideoSource::releaseEditList(EditList* list) {
  if (list) list->Release();
}

int32_t VideoSource::width() const { return state_->width; }
int32_t VideoSource::height() const { return state_->height; }
double VideoSource::frameRate() const { return state_->frameRate; }
int32_t VideoSource::aspectNumerator() const { return state_->aspectNum; }
int32_t VideoSource::aspectDenominator() const { return state_->aspectDen; }
int32_t VideoSource::scaler() const { return state_->scaler; }
int32_t VideoSource::fit() const { return state_->fit; }
double VideoSource::length() const { return state_->length; }
int32_t VideoSource::options() const { return state_->options; }
TrackContainer* VideoSource::container() const { return state_->container; }
const EditList* VideoSource::editList() const { return state_->list.get(); }

VideoFormat VideoSource::target() const {
  VideoFormat f;
  f.setSize(state_->width, state_->height);
  f.setFrameRate(state_->frameRate);
  return f;
}

// ---- AudioSource

struct AudioSource::State {
  TrackContainer* container = nullptr;
  int32_t slot = 0;
  int32_t sampleRate = 48000;
  int32_t channels = 2;
  double length = 0;
  EditListPtr list;
};

AudioSource::AudioSource(TrackContainer* container, int32_t slot) : state_(new State()) {
  state_->container = container;
  // Slots run from 0 up to and including kExtraTrackSlots; a number outside that range becomes
  // slot 0.
  state_->slot = slot >= 0 && slot <= media::kExtraTrackSlots ? slot : 0;
}

AudioSource::~AudioSource() { delete state_; }

// An unsupported rate is refused and the earlier one stays, so the rate kept here is the default
// or one that AudioFormat accepted.
bool AudioSource::setSampleRate(int32_t hz) {
  if (!AudioFormat::SupportedSampleRate(hz)) return false;
  state_->sampleRate = hz;
  return true;
}

bool AudioSource::setChannels(int32_t channels) {
  if (channels != 1 && channels != 2) return false;
  state_->channels = channels;
  return true;
}

void AudioSource::setLength(double seconds) {
  if (std::isfinite(seconds) && seconds > 0) state_->length = seconds;
}

bool AudioSource::open(const char* path) {
  state_->list.reset();
  return media::KeepFetchedList(this, &state_->list, fetchEditList(path, target()));
}

bool AudioSource::setEditList(const EditList* list) {
  state_->list.reset(list ? list->clone() : nullptr);
  return true;
}

EditList* AudioSource::fetchEditList(const char* path, const AudioFormat& target) {
  media::SourceHooks hooks;
  media::GetSourceHooks(&hooks);
  if (EditList* built = media::BuildProjectList(hooks.audioBuilder, path, target)) return built;
  // The frame length is 1152 samples at the target rate, 0.024 s at 48000 Hz. The still length of
  // 0 makes ClipEditList refuse a still as a sound source.
  return media::ClipEditList(path, media::kOpenAudio, 0, 1152.0 / target.sampleRate);
}

void AudioSource::releaseEditList(EditList* list) {
  if (list) list->Release();
}

int32_t AudioSource::sampleRate() const { return state_->sampleRate; }
int32_t AudioSource::channels() const { return state_->channels; }
double AudioSource::length() const { return state_->length; }
int32_t AudioSource::slot() const { return state_->slot; }
TrackContainer* AudioSource::container() const { return state_->container; }
const EditList* AudioSource::editList() const { return state_->list.get(); }

AudioFormat AudioSource::target() const {
  AudioFormat f;
  f.setSampleRate(state_->sampleRate);
  f.setChannels(state_->channels);
  return f;
}
