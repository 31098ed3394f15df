#pragma once
// Edit lists: a title's timeline for one stream (the video, or one audio stream) cut into
// segments, each re-encoded from a source file, a gap (black picture or silence), or a
// candidate for copying unchanged. DiscWright's builders make them from the project's
// tracks; the multiplexer reads them (it copies what it needs, so a list may be released
// as soon as `Multiplexer::open` returns).
//
// The list lives in RsMedia.dll: created by `Create()`, destroyed by `Release()`; segments
// cross as the fixed-layout record below.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "editor/media/core/AudioFormat.h"
#include "editor/media/core/MediaApi.h"
#include "editor/media/core/VideoFormat.h"

namespace media {

constexpr size_t kSegmentFileCapacity = 260;  // 259 characters and the terminator

// One segment of an edit list. Times are seconds.
struct EditSegment {
  static constexpr int32_t kVolumeUnchanged = 100;
  static constexpr int32_t kVolumeMax = 1000;  // the most a project entry may ask for
  static constexpr int32_t kReencode = 0;
  static constexpr int32_t kGap = 1;
  static constexpr int32_t kPassThrough = 2;

  int32_t kind = kReencode;
  int32_t videoStream = 0;  // as the project entry gives it: 0 the first, a number or an id
  int32_t audioStream = 0;
  int32_t value = 0;        // a further value copied from the entry (its channel choice)
  int32_t nested = 0;       // 1: `file` is a nested project
  int32_t volume = kVolumeUnchanged;  // the sound's level in per cent (0 to kVolumeMax)
  double inPoint = 0;       // in the source
  double start = 0;         // on the timeline; set by `EditList::append`
  double length = 0;
  // Transitions (seconds). The last `transOut` seconds of a source segment cross-fade into
  // the next segment's source (read from that long before its in-point); when the next
  // segment continues the same clip (the transition cut as a segment of its own), that
  // whole segment cross-fades into the one after it. `transIn` is kept for the builders.
  double transIn = 0;
  double transOut = 0;
  char file[kSegmentFileCapacity] = {};  // empty for a gap
  int32_t spare = 0;        // keeps the size the same under every alignment of double

  double end() const { return start + length; }
};
static_assert(sizeof(EditSegment) == 328 && offsetof(EditSegment, file) == 64,
              "EditSegment crosses module boundaries");

// Streams a size estimate is made for.
constexpr int32_t kEstimateVideo = 1;
constexpr int32_t kEstimateAudio = 2;

}  // namespace media

class EditList {
 public:
  static MEDIA_API EditList* Create();
  virtual void Release() = 0;
  // A new list with the same segments and marks (the caller releases it).
  virtual EditList* clone() const = 0;

  // The length of one frame of the list's stream (seconds); lengths are whole frames of
  // it where the builder rounds. 0 until set; values that are not finite and positive are
  // refused.
  virtual bool setFrameLength(double seconds) = 0;
  virtual double frameLength() const = 0;

  // Appends a segment at the list's end: its `start` becomes the total length so far. False
  // (nothing appended) for a length that is not finite and positive, an in-point that is
  // negative or not finite, a kind other than 0-2, a source segment (kind 0 or 2) without
  // a file, an unterminated file name, a volume outside 0 to kVolumeMax, or a list already
  // holding kMaxSegments.
  virtual bool append(const media::EditSegment& segment) = 0;
  virtual int32_t count() const = 0;
  // Segment i (from 0); false when i is out of range.
  virtual bool segment(int32_t i, media::EditSegment* out) const = 0;
  // Changes the kind, streams, value, nested mark, volume, in-point, transition values or file of
  // segment i; its start and length stay. False for i out of range or refused values.
  virtual bool replace(int32_t i, const media::EditSegment& segment) = 0;
  // Seconds: the end of the last segment.
  virtual double totalLength() const = 0;

  // Ends building: adjacent gaps are joined into one. Appending after it is refused.
  virtual void finish() = 0;
  virtual bool finished() const = 0;

  // Everything is to be re-encoded: pass-through segments become kind 0, and the mark stays
  // for segments appended later.
  virtual void markReencode() = 0;
  virtual bool reencodeMarked() const = 0;
  // An audio list whose tracks are mixed where they overlap.
  virtual void markMix() = 0;
  virtual bool mixMarked() const = 0;

  // Bytes the part [from, to) of the list takes in the output written in `streamMode`: for
  // the video (`video` given, `audio` null) or for an audio stream (`audio` given, `video`
  // null), the packetising overhead of the stream mode's container included. 0 for an empty
  // or inverted range or a missing format; never negative.
  virtual int64_t sizeEstimate(double from, double to, const VideoFormat* video,
                               const AudioFormat* audio, int32_t streamMode) const = 0;

  static constexpr int32_t kMaxSegments = 1 << 20;

 protected:
  virtual ~EditList() {}
};

struct EditListReleaser {
  void operator()(EditList* p) const {
    if (p) p->Release();
  }
};
using EditListPtr = std::unique_ptr<EditList, EditListReleaser>;
