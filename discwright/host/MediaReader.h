#pragma once
// The editor media library's readers, as DiscWright uses them.
//
// MediaReader reads one clip: its kind, its video and audio streams, the format of the
// selected stream of each, its length. ProjectReader reads an editor project (.rsp) or an
// MPEG file as a one-clip project: its timeline entries, the audio streams it offers, the
// stream mode it fits.
//
// Both live in RsMedia.dll, which has its own heap and C++ runtime: they are created by
// their `Create()` and destroyed by `Release()` (or the owning pointers below); nothing
// else crosses but plain records, and no exception leaves them. A reader is used by one
// thread at a time; different readers may be used on different threads.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "discwright/host/MediaFormat.h"
#include "editor/media/core/MediaApi.h"
#include "editor/media/core/ProjectFile.h"

namespace media {

// Media kinds a reader reports.
constexpr int32_t kKindMpegProgram = 1;     // MPEG program stream
constexpr int32_t kKindOtherVideo = 2;      // any other file with video (MP4, AVI, MKV, TS)
constexpr int32_t kKindOtherAudio = 3;      // any other file with audio only (WAV, M4A)
constexpr int32_t kKindStill = 4;           // a still image
constexpr int32_t kKindMpegElementary = 7;  // MPEG video, MPEG audio or AC-3 elementary stream

inline bool IsMpegKind(int32_t kind) { return kind == kKindMpegProgram || kind == kKindMpegElementary; }

// Open modes: what the caller wants of the file, as the project's entry kinds say.
constexpr int32_t kOpenAny = 0;
constexpr int32_t kOpenVideo = 1;    // a video stream is needed
constexpr int32_t kOpenPicture = 2;  // likewise (entry kinds 2 and 5)
constexpr int32_t kOpenAudio = 3;    // an audio stream is needed (entry kinds 3 and 4)

}  // namespace media

class MediaReader {
 public:
  static MEDIA_API MediaReader* Create();
  virtual void Release() = 0;

  // Opens `file` (8-bit path) for `mode` (kOpenAny, or an entry kind 1-5); an open file is
  // closed first. False when the file is missing, cannot be read, or lacks the stream the
  // mode needs. The first video and the first audio stream start selected.
  virtual bool Open(const char* file, int32_t mode) = 0;
  virtual void Close() = 0;
  virtual bool isOpen() const = 0;

  virtual int32_t mediaKind() const = 0;  // media::kKind*, 0 when closed
  virtual int32_t videoStreamCount() const = 0;
  virtual int32_t audioStreamCount() const = 0;
  // The selected stream's number, 1-based; 0 when there is none.
  virtual int32_t videoStream() const = 0;
  virtual int32_t audioStream() const = 0;
  // Selects by number (1..count) or, in a program stream, by stream id (0xE0-0xEF video;
  // 0xC0-0xDF, 0x80-0x87, 0xA0-0xAF audio). False, selection unchanged, for any other value.
  virtual bool selectVideoStream(int32_t which) = 0;
  virtual bool selectAudioStream(int32_t which) = 0;

  // The selected stream's format; false when there is no such stream.
  virtual bool videoFormat(VideoFormat* out) const = 0;
  virtual bool audioFormat(AudioFormat* out) const = 0;
  // Seconds; 0 for a still or a closed reader.
  virtual double length() const = 0;

 protected:
  virtual ~MediaReader() {}
};

class ProjectReader {
 public:
  static MEDIA_API ProjectReader* Create();
  virtual void Release() = 0;

  // Opens an editor project (.rsp) or an MPEG file (media kind 1 or 7), closing an open
  // one first. Clips are examined as it opens; a clip that cannot be opened counts as
  // missing, not as a failure. False for an unreadable or malformed project, a project
  // whose header values are out of range, and a project that contains itself, directly or
  // through nested projects (or nests deeper than media::kMaxProjectDepth).
  virtual bool Open(const char* path) = 0;
  virtual void Close() = 0;
  virtual bool isOpen() const = 0;

  // Timeline entries: an MPEG file is one entry of kind 1 (3 without video) over its length.
  virtual int32_t entryCount() const = 0;
  // Entry n; false when n is out of range or the entry's values are not all in range.
  virtual bool loadEntry(int32_t n, media::ProjectEntry* out) const = 0;

  // The stream mode (1-10) the content fits; 0 when it holds no usable stream.
  virtual int32_t streamMode() const = 0;
  // The audio streams the project offers, in order: stream i of a program stream, or for a
  // project the format of audio stream i of its first clip that has i streams, each with a
  // stream id of its family.
  virtual int32_t audioFormatCount() const = 0;
  // The format of offered stream i, from 0; its audioValueA is i + 1.
  virtual bool audioFormat(int32_t i, AudioFormat* out) const = 0;
  // The extension the content is written with ("mpg", "m2v", "mp2", "ac3", "wav"...); for an
  // MPEG file its own extension. At most 8 characters; false when `cap` is too small.
  virtual bool ownExtension(char* buffer, size_t cap) const = 0;
  // The third stream-mode-8 value: the number (stream id) of the video stream, which the
  // audio sub-stream numbers pass over; 0 without video.
  virtual int32_t mode8Third() const = 0;
  // Seconds: the project's length, or the file's.
  virtual double length() const = 0;
  // The clips named by the project (nested projects included) that could not be opened.
  virtual int32_t missingCount() const = 0;
  virtual bool missingFile(int32_t i, char* buffer, size_t cap) const = 0;

 protected:
  virtual ~ProjectReader() {}
};

// Owners that release through the library that allocated.
struct MediaReleaser {
  template <class T>
  void operator()(T* p) const {
    if (p) p->Release();
  }
};
using MediaReaderPtr = std::unique_ptr<MediaReader, MediaReleaser>;
using ProjectReaderPtr = std::unique_ptr<ProjectReader, MediaReleaser>;

namespace media {

// A cache of what the readers find in clips, for one piece of work on one thread (a
// project's analysis): while a ProbeCacheScope lives, the readers opened on its thread
// examine each file once and answer again from what they found, as long as the file keeps
// its size and write time (a changed file is examined afresh). The outermost scope on a
// thread owns the cache and drops it when it ends; other threads never see it, and nothing
// is kept between scopes.
MEDIA_API bool BeginProbeCache();  // true when this call made the thread's cache
MEDIA_API void EndProbeCache();    // drops the thread's cache
// Files examined with FFmpeg by the readers so far in this process (answers from a cache
// not counted): for tests and measurements.
MEDIA_API int64_t ExaminedClipCount();

class ProbeCacheScope {
 public:
  ProbeCacheScope() : owner_(BeginProbeCache()) {}
  ~ProbeCacheScope() {
    if (owner_) EndProbeCache();
  }
  ProbeCacheScope(const ProbeCacheScope&) = delete;
  ProbeCacheScope& operator=(const ProbeCacheScope&) = delete;

 private:
  bool owner_;
};

}  // namespace media
