#pragma once
// The stream sources a writer hands to the multiplexer, and the hooks through which the
// media library opens an editor project as a source.
//
// `VideoSource` and `AudioSource` carry what a stream is rendered to (picture size, rate,
// fit; sample rate, channels) and the virtual points through which a source fetches its
// edit list. DiscWright derives its own sources from them and overrides `fetchEditList`
// to run its edit-list builders. The classes are exported by RsMedia.dll; a derived object
// is allocated by the module that derives and destroyed through the virtual destructor, so
// each heap frees what it allocated (the base keeps its own state in the library's heap).
//
// Hooks: DiscWright registers, in this order, the video-source opener, the video edit-list
// builder, the destroyer, the audio-source opener, the audio edit-list builder and the
// destroyer. The library calls them when a segment's file is a nested project, and
// `fetchEditList`'s default implementation calls the builder. Hooks must be reentrant:
// nested projects open sources from within a source.

#include <cstdint>

#include "discwright/host/EditList.h"
#include "discwright/host/Track.h"
#include "editor/media/core/AudioFormat.h"
#include "editor/media/core/MediaApi.h"
#include "editor/media/core/VideoFormat.h"

namespace media {

// How a picture of another shape is fitted into the frame.
constexpr int32_t kFitStretch = 1;  // scaled to the frame, aspect lost
constexpr int32_t kFitCrop = 2;     // scaled to cover the frame, the overflow cut
constexpr int32_t kFitKeep = 3;     // scaled inside the frame: letterbox or pillarbox

// What a video source renders (bits of `VideoSource::setOptions`).
constexpr int32_t kRenderStills = 1;        // pictures (entry kinds 2 and 5)
constexpr int32_t kRenderTransitions = 2;   // cross-fades between segments
constexpr int32_t kRenderOverlay = 4;       // the overlay track over the main one
constexpr int32_t kRenderNested = 8;        // nested projects through the opener hook
constexpr int32_t kRenderAll = 15;

}  // namespace media

class VideoSource;
class AudioSource;

class MEDIA_API VideoSource {
 public:
  // Pictures of width × height at frameRate; `container` (may be null) holds the project's
  // tracks the writer loaded (slot 1 main video, slot 2 overlay) and stays the caller's.
  VideoSource(TrackContainer* container, int32_t width, int32_t height, double frameRate);
  virtual ~VideoSource();
  VideoSource(const VideoSource&) = delete;
  VideoSource& operator=(const VideoSource&) = delete;

  // The display aspect the frame is shown with (from the target's aspect code: 4:3, 16:9,
  // 2.21:1, or square pixels); the picture's own aspect is kept against it.
  void setDisplayAspect(int32_t numerator, int32_t denominator);
  // The scaler's quality (host setting 252): 0 bicubic, 1 bilinear, 2 fast bilinear,
  // 3 nearest, other values 0.
  void setScaler(int32_t quality);
  void setFit(int32_t fit);          // media::kFit*; other values are kFitKeep
  void setLength(double seconds);    // the title's length; ignored unless finite and > 0
  void setOptions(int32_t options);  // media::kRender* bits

  // The display aspect a target video record is shown with: 1:1 for aspect code 1, 4:3 for
  // 2, 16:9 for 3, 221:100 for 4 (MPEG-2); for MPEG-1 codes (pixel aspects), 4:3.
  static void AspectOf(const VideoFormat& format, int32_t* numerator, int32_t* denominator);

  // Opens a project or clip: the edit list comes from `fetchEditList` for the source's
  // target; false when there is none. An open list is released first.
  virtual bool open(const char* path);
  // Takes a copy of `list` as the source's edit list (null clears it).
  bool setEditList(const EditList* list);

  // Virtual points. `fetchEditList` makes the edit list of `path` for `target` (the caller
  // releases it through `releaseEditList`); the default asks the registered video
  // edit-list builder, and without one makes a one-segment list over a plain clip.
  virtual EditList* fetchEditList(const char* path, const VideoFormat& target);
  virtual void releaseEditList(EditList* list);

  int32_t width() const;
  int32_t height() const;
  double frameRate() const;
  int32_t aspectNumerator() const;
  int32_t aspectDenominator() const;
  int32_t scaler() const;
  int32_t fit() const;
  double length() const;
  int32_t options() const;
  TrackContainer* container() const;
  const EditList* editList() const;  // null before open / setEditList
  // The target format the source was made for (size, rate; MPEG-2, other values default).
  VideoFormat target() const;

 private:
  struct State;
  State* state_;
};

class MEDIA_API AudioSource {
 public:
  // Sound from `container` (may be null; stays the caller's): `slot` 0 mixes the typed
  // slots 1-4, 1-8 reads that extra slot.
  AudioSource(TrackContainer* container, int32_t slot);
  virtual ~AudioSource();
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  // The rate and channels sound is rendered to; false (unchanged) for a rate other than
  // 32,000, 44,100 or 48,000 Hz or channels other than 1 or 2.
  bool setSampleRate(int32_t hz);
  bool setChannels(int32_t channels);
  void setLength(double seconds);  // ignored unless finite and > 0

  virtual bool open(const char* path);
  bool setEditList(const EditList* list);

  // Virtual points, as VideoSource's: the default asks the registered audio edit-list
  // builder, and without one makes a one-segment list over a plain clip.
  virtual EditList* fetchEditList(const char* path, const AudioFormat& target);
  virtual void releaseEditList(EditList* list);

  int32_t sampleRate() const;  // default 48,000
  int32_t channels() const;    // default 2
  double length() const;
  int32_t slot() const;
  TrackContainer* container() const;
  const EditList* editList() const;
  AudioFormat target() const;  // MPEG audio Layer II at the source's rate and channels

 private:
  struct State;
  State* state_;
};

namespace media {

// The hooks. An opener returns an opened source for a project path (null to decline); a
// builder returns the edit list of a project for a target (null for none); a destroyer
// destroys a source and a list, either of which may be null.
using VideoSourceOpener = VideoSource* (*)(const char* path, const VideoFormat* target);
using VideoListBuilder = EditList* (*)(const char* path, const VideoFormat* target);
using VideoSourceDestroyer = void (*)(VideoSource* source, EditList* list);
using AudioSourceOpener = AudioSource* (*)(const char* path, const AudioFormat* target);
using AudioListBuilder = EditList* (*)(const char* path, const AudioFormat* target);
using AudioSourceDestroyer = void (*)(AudioSource* source, EditList* list);

struct SourceHooks {
  VideoSourceOpener videoOpener = nullptr;
  VideoListBuilder videoBuilder = nullptr;
  VideoSourceDestroyer videoDestroyer = nullptr;
  AudioSourceOpener audioOpener = nullptr;
  AudioListBuilder audioBuilder = nullptr;
  AudioSourceDestroyer audioDestroyer = nullptr;
};

// Registration, one hook at a time (null removes it); process-wide and thread-safe.
MEDIA_API void SetVideoSourceOpener(VideoSourceOpener hook);
MEDIA_API void SetVideoListBuilder(VideoListBuilder hook);
MEDIA_API void SetVideoSourceDestroyer(VideoSourceDestroyer hook);
MEDIA_API void SetAudioSourceOpener(AudioSourceOpener hook);
MEDIA_API void SetAudioListBuilder(AudioListBuilder hook);
MEDIA_API void SetAudioSourceDestroyer(AudioSourceDestroyer hook);
// Removes every hook.
MEDIA_API void ClearSourceHooks();
// The hooks registered now.
MEDIA_API void GetSourceHooks(SourceHooks* out);

}  // namespace media
