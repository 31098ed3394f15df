#pragma once
// The audio format of a stream or of a target: a plain record whose fields callers read
// and write directly, with setters that refuse values no encoder could take, the reset to
// the default MPEG audio and the AC-3 default step. `valid()` says whether a record may
// reach an encoder.

#include <cstdint>

#include "editor/media/core/MediaApi.h"
#include "editor/media/core/MediaConstants.h"

class MEDIA_API AudioFormat {
 public:
  AudioFormat();

  // The format code (1 MPEG audio, 9 AC-3, 10 LPCM) is kept behind its accessors.
  int32_t formatCode() const { return formatCode_; }
  bool setFormatCode(int32_t code);

 private:
  int32_t formatCode_ = media::kFormatMpegAudio;

 public:
  int32_t mpegLayer = 2;      // 0 not MPEG audio, 1 to 3
  int32_t channels = 2;       // 1 or 2; AC-3 keeps 2 and puts its layout in ac3Channels
  int32_t sampleRate = 44100; // Hz
  int32_t bitRate = 224000;   // bit/s
  int32_t streamId = media::kMpegAudioIdBase;
  double duration = 0;        // seconds
  int32_t idPending = 0;      // cleared when a stream id is assigned
  int32_t ac3Channels = 0;    // AC-3 layout: 2 or 6 (0 when not AC-3)
  int32_t audioValueA = 0;    // the stream's number in a several-audio program stream
  int32_t audioValueB = 0;    // a second per-stream value, kept and copied
  char externalFile[media::kPathCapacity] = {};  // a separate file that supplies the sound

  // Each returns false and leaves the record unchanged for a value out of range:
  // channels 1 or 2; 32,000, 44,100 or 48,000 Hz; 8,000 to 1,536,000 bit/s.
  bool setChannels(int32_t value);
  bool setSampleRate(int32_t value);
  bool setBitRate(int64_t value);
  // AC-3 channel layout: 2 or 6; the channel count becomes 2.
  bool setAc3Layout(int32_t layout);
  // Path of at most 259 characters; null or "" clears it.
  bool setExternalFile(const char* path);
  bool hasExternalFile() const { return externalFile[0] != 0; }

  // Makes the record MPEG audio, keeping every value that is valid for it and mending the
  // others: Layer I or II stays (else Layer II), 1 or 2 channels stay (else 2), a supported
  // sample rate stays (else 44,100 Hz), a bit rate of the layer's table stays (else
  // 224,000), an MPEG audio stream id stays (else 0xC0); no AC-3 layout.
  void resetToDefaultMpegAudio();
  // Makes the record AC-3 with valid values: 48,000 Hz, two channels, layout 2 or 6
  // (6 when the record had more than two channels or that layout), a bit rate of the
  // layout's table (the nearest one; 384,000 or 448,000 for none), an AC-3 stream id.
  // Applying it twice changes nothing more.
  void ac3DefaultStep();

  // Format code, layer, channels, layout, sample rate and bit rate fit together.
  bool valid() const;

  // Equality of everything but the length; the external file compared byte for byte.
  bool operator==(const AudioFormat& other) const;
  bool operator!=(const AudioFormat& other) const { return !(*this == other); }

  static bool SupportedSampleRate(int32_t hz) {
    return hz == 32000 || hz == 44100 || hz == 48000;
  }
  // The supported sample rate a source at hz is converted to.
  static int32_t ClosestSampleRate(int32_t hz);
};
