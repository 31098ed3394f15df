#pragma once
// What a stream mode writes: the muxer, the encoders and their settings (as FFmpeg's
// -target presets set them for the disc formats). Plain values, no FFmpeg objects.

#include <cstdint>

#include "editor/media/core/AudioFormat.h"
#include "editor/media/core/MediaDescription.h"

namespace media {

struct AudioPlan {
  const char* encoder = nullptr;  // "mp2", "ac3", "pcm_s16le", "pcm_dvd"
  int32_t sampleRate = 48000;
  int32_t channels = 2;
  int64_t bitRate = 0;            // 0 for PCM
};

struct MuxPlan {
  int32_t error = 0;              // a Multiplexer::kError* code when the mode cannot be written
  const char* muxer = nullptr;    // FFmpeg's muxer name
  bool video = false;
  const char* videoEncoder = nullptr;  // "mpeg1video" or "mpeg2video"
  int32_t width = 0, height = 0;
  double frameRate = 0;
  int32_t aspectCode = 2;
  int64_t bitRate = 0, maxRate = 0, minRate = 0, bufferSize = 0;
  int32_t gop = 12, bFrames = 0;
  bool scanOffset = false;        // SVCD
  int32_t audioCount = 0;
  AudioPlan audio[8];
  int32_t packetSize = 0;         // 0: the muxer's own
  int64_t muxRate = 0;            // bit/s; 0: computed by the muxer
  int32_t preload = -1;           // microseconds; negative: the muxer's own
};

// The GOP length cap of the disc formats: 15 pictures at 25 fps (and below), 18 above.
int32_t DiscGopCap(double frameRate);

// The plan for `profile` with a video stream (hasVideo) and `audioCount` audio streams of
// the formats `records` (the profile's audio when null). `dvdContainer`: -1 decide by the
// DVD test, 0 no, 1 yes (the preparation step's choice).
MuxPlan PlanMux(const MediaDescription& profile, bool hasVideo, int32_t audioCount,
                const AudioFormat* records, int dvdContainer);

}  // namespace media
