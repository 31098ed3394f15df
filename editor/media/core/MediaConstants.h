#pragma once
// Value sets shared by the media records, the media library and DiscWright.

#include <cstddef>
#include <cstdint>

namespace media {

// Stream modes of a media description.
enum StreamMode : int32_t {
  kModeAudioOnly = 1,     // audio elementary stream (MPEG audio, AC-3 or LPCM by format)
  kModeMpeg1Video = 2,    // MPEG-1 video only
  kModeMpeg2Video = 3,    // MPEG-2 video only
  kModeMpeg1System = 4,   // MPEG-1 video with MPEG audio
  kModeVcd = 5,           // the MPEG-1 disc mode (validated)
  kModeMpeg2Program = 6,  // MPEG-2 program stream with audio
  kModeSvcd = 7,          // the MPEG-2 disc mode (validated)
  kModeMultiAudio = 8,    // MPEG-2 program stream with several audio streams
  kModeAc3Only = 9,       // AC-3 audio only
  kModeLpcmOnly = 10,     // LPCM audio only
};
constexpr int32_t kFirstStreamMode = 1;
constexpr int32_t kLastStreamMode = 10;

// Audio format codes.
constexpr int32_t kFormatMpegAudio = 1;
constexpr int32_t kFormatAc3 = 9;
constexpr int32_t kFormatLpcm = 10;

// Stream ids: video, and the first of the eight ids of each audio family.
constexpr int32_t kVideoStreamId = 0xE0;
constexpr int32_t kMpegAudioIdBase = 0xC0;
constexpr int32_t kAc3IdBase = 0x80;
constexpr int32_t kLpcmIdBase = 0xA0;
constexpr int32_t kIdsPerFamily = 8;

// Capability bits of a description: what the source allows besides Layer I/II audio.
constexpr int32_t kCapLayer3 = 2;
constexpr int32_t kCapAc3 = 4;
constexpr int32_t kCapLpcm = 8;
constexpr int32_t kCapAll = kCapLayer3 | kCapAc3 | kCapLpcm;

// Preset kinds: 1 to 4 built in, 5 custom, 0 none.
constexpr int32_t kPresetNone = 0;
constexpr int32_t kPresetVcdNtsc = 1;
constexpr int32_t kPresetVcdPal = 2;
constexpr int32_t kPresetDvdNtsc = 3;
constexpr int32_t kPresetDvdPal = 4;
constexpr int32_t kPresetCustom = 5;

// Frame rates are compared with this tolerance; the same stored constant scales bit rates
// in bit/s to the kbit/s the pages show.
constexpr double kRateTolerance = 0.001;
constexpr double kNtscRate = 30000.0 / 1001.0;
constexpr double kNtscFilmRate = 24000.0 / 1001.0;
constexpr double kNtscFieldRate = 60000.0 / 1001.0;
constexpr double kPalRate = 25.0;

// The eight frame rates offered for a target, in list order (index 2 is 25, index 3 is
// 30000/1001).
constexpr int kFrameRateCount = 8;
constexpr double kFrameRates[kFrameRateCount] = {
    kNtscFilmRate, 24.0, kPalRate, kNtscRate, 30.0, 50.0, kNtscFieldRate, 60.0};

// Limits the setters enforce.
constexpr int32_t kMaxFrameSide = 4095;
constexpr double kMaxFrameRate = 120.0;
constexpr int32_t kMaxVideoBitRate = 100000000;
constexpr int32_t kMinAudioBitRate = 8000;
constexpr int32_t kMaxAudioBitRate = 1536000;
constexpr int32_t kLpcmBitRate = 1536000;  // 48 kHz, 16 bits, two channels
constexpr int32_t kMaxMode8Value = 0x1FFF;

// Paths and texts in the records: at most 259 characters plus the terminator.
constexpr size_t kPathCapacity = 260;

// True when a and b are the same frame rate within the tolerance (closed band).
inline bool SameRate(double a, double b) {
  double d = a - b;
  return d >= -kRateTolerance && d <= kRateTolerance;
}

}  // namespace media
