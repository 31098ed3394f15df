#pragma once
// The multiplexer: encodes a title's streams from their edit lists and sources and writes
// them into the output file of the profile's stream mode (1-10), one step at a time.
//
// Lives in RsMedia.dll: created by `Create()`, destroyed by `Release()`. One thread drives
// it (`open`, `step`, `lastStep`); `progress`, `timeRemaining`, `currentPicture`, `error`
// and `bytesWritten` may be called from any thread meanwhile. The progress callback runs
// on the driving thread and must only store what it is told.

#include <cstdint>
#include <memory>

#include "discwright/host/EditList.h"
#include "discwright/host/MediaSources.h"
#include "editor/media/core/AudioFormat.h"
#include "editor/media/core/MediaApi.h"
#include "editor/media/core/MediaDescription.h"

namespace media {

// Callback events.
constexpr int32_t kMuxEventProgress = 2;  // value: progress in basis points (0-10000)
constexpr int32_t kMuxEventPicture = 4;   // a new picture for `currentPicture`; value 0

using MuxCallback = void (*)(void* context, int32_t event, int32_t value);

constexpr int32_t kMaxMuxAudioStreams = 8;
constexpr int32_t kProgressEnd = 10000;

}  // namespace media

class Multiplexer {
 public:
  // Results of step() and lastStep().
  static constexpr int32_t kContinue = 0;  // more to do
  static constexpr int32_t kEnd = 1;       // the file is complete
  static constexpr int32_t kError = 2;     // failed; error() says why; the file is not valid

  // Error codes: of open() (0 = opened) and of error() after kError.
  static constexpr int32_t kErrorNone = 0;
  static constexpr int32_t kErrorNoStream = 1;      // no usable stream, or a stream mode
                                                    // without the streams it needs
  static constexpr int32_t kErrorOutput = 2;        // the output cannot be created or written
  static constexpr int32_t kErrorEncode = 3;        // no encoder for the target, or it failed
  static constexpr int32_t kErrorRead = 4;          // a source cannot be opened or decoded

  static MEDIA_API Multiplexer* Create();
  virtual void Release() = 0;

  // Preparation for stream mode 6 (DVD), before open: the first step fits the profile's
  // encoding values to a DVD title when the profile passes the DVD test (GOP length capped
  // at 15 at 25 fps and 18 at 30000/1001, at most 2 B-frames, the video bit rate capped at
  // 9,800,000 bit/s, the audio rate 48,000 Hz); the second chooses the container: the DVD
  // muxer for a DVD title, the VOB muxer otherwise (the MPEG-1 muxer for MPEG-1 video).
  // Each returns true when it changed something.
  virtual bool prepareProfile(MediaDescription* profile) = 0;
  virtual bool prepareContainer(const MediaDescription* profile) = 0;
  // The option step (host setting 523): pictures are offered to the callback (event 4) and
  // to currentPicture. Running it again changes nothing more.
  virtual void optionStep() = 0;

  virtual void setCallback(media::MuxCallback callback, void* context) = 0;
  // Encoder threads, 1 or 2 (default 2); values outside are clamped.
  virtual void setThreads(int32_t threads) = 0;
  // Test seam: writes beyond `bytes` in total fail as on a full disk; negative: no limit.
  virtual void setWriteLimit(int64_t bytes) = 0;

  // Opens the output `profile->outputPath` for `profile->streamMode` with the video edit
  // list and source (both null without video) and `audioCount` audio streams (0 to 8):
  // edit list i with source i and its format record i (records may be null for one
  // stream: the profile's audio is used). The multiplexer copies what it needs: the lists
  // and records may be released when it returns; the sources must outlive it. The range
  // written is the profile's marks when rangeSet is 1, else the whole title.
  // Returns 0, or an error code (kError*): nothing is left open or written on failure.
  virtual int32_t open(const MediaDescription* profile, const EditList* videoList,
                       VideoSource* video, int32_t audioCount, const EditList* const* audioLists,
                       AudioSource* const* audio, const AudioFormat* records) = 0;
  // One video and at most one audio stream.
  int32_t open(const MediaDescription* profile, const EditList* videoList, VideoSource* video,
               const EditList* audioList, AudioSource* audio) {
    const EditList* lists[1] = {audioList};
    AudioSource* sources[1] = {audio};
    return open(profile, videoList, video, audioList ? 1 : 0, lists, sources, nullptr);
  }

  // Encodes and writes the next piece (about one picture, or one audio frame's worth for
  // audio only). kEnd once everything is written and the file is closed; kError on a
  // failure, after which the output is closed and removed.
  virtual int32_t step() = 0;
  // Ends the job early after a stop: flushes the encoders, completes and closes the file,
  // which then holds everything written so far. kEnd, or kError when that fails.
  virtual int32_t lastStep() = 0;
  virtual int32_t error() const = 0;

  virtual int32_t progress() const = 0;       // 0..10000; 10000 only at the end
  virtual double timeRemaining() const = 0;   // seconds; negative while unknown
  virtual int64_t bytesWritten() const = 0;
  // Copies the most recent picture (after the option step), scaled to width × height, as
  // 24-bit BGR rows from the top with `stride` bytes each; false when there is none yet.
  virtual bool currentPicture(uint8_t* bits, int32_t width, int32_t height,
                              int32_t stride) const = 0;
  // After a successful open: the program-stream id audio stream `index` (the caller's
  // numbering) is written with; 0 for a file that is not a program stream or a stream it
  // does not have. The muxer numbers each family (AC-3 0x80.., LPCM 0xA0.., MPEG audio
  // 0xC0..) from its first id without holes, keeping the order of the ids asked: asked
  // 0xC0, 0xC4, 0xC2, the streams get 0xC0, 0xC2, 0xC1.
  virtual int32_t audioStreamId(int32_t index) const {
    (void)index;
    return 0;
  }

 protected:
  virtual ~Multiplexer() {}
};

struct MultiplexerReleaser {
  void operator()(Multiplexer* p) const {
    if (p) p->Release();
  }
};
using MultiplexerPtr = std::unique_ptr<Multiplexer, MultiplexerReleaser>;
