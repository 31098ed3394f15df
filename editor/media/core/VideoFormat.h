#pragma once
// The video format of a stream or of a target: a plain record whose fields callers read
// and write directly, with setters that refuse values no encoder could take. Values read
// from files go through the setters; `valid()` says whether a record may reach an encoder.

#include <cstdint>

#include "editor/media/core/MediaApi.h"
#include "editor/media/core/MediaConstants.h"

class MEDIA_API VideoFormat {
 public:
  int32_t mpeg2 = 1;          // 1 MPEG-2, 0 MPEG-1
  int32_t rateControl = 0;    // which bit-rate field applies: 0 constant, 1 variable
  int32_t bitRate = 6000000;  // bit/s
  double frameRate = media::kNtscRate;
  int32_t rateOption = 0;     // the project's time-code mode beside its frame rate
  int32_t width = 720;
  int32_t height = 480;
  int32_t shape = 1;          // compared with the frame size when formats are matched
  int32_t aspectCode = 2;     // MPEG-2: 1 to 4; MPEG-1: 1 to 14
  int32_t variant = 0;
  int32_t streamId = media::kVideoStreamId;
  double duration = 0;        // seconds
  int32_t subStream = 0;      // the stream's number in a several-audio program stream

  // Each returns false and leaves the record unchanged for a value out of range:
  // sides 1..4095, rates finite in (0, 120], bit rates 1..100,000,000, aspect codes by type.
  bool setWidth(int32_t value);
  bool setHeight(int32_t value);
  bool setSize(int32_t w, int32_t h);
  bool setFrameRate(double value);
  bool setBitRate(int64_t value);
  bool setAspectCode(int32_t value);
  bool setMpeg2(int32_t value);

  // Every field an encoder uses lies in its range.
  bool valid() const;
  // Largest aspect code of the record's video type.
  int32_t maxAspectCode() const { return mpeg2 ? 4 : 14; }

  // Same frame size and shape.
  bool sameFrame(const VideoFormat& other) const;
  // Equality of everything but the length; frame rates within the tolerance.
  bool operator==(const VideoFormat& other) const;
  bool operator!=(const VideoFormat& other) const { return !(*this == other); }
};
