// The media library's format records filled from what FFmpeg read. The records describe
// the source as it is: a value no target takes (a 22,050 Hz clip, a 1920-pixel frame) is
// kept, and the record's valid() says whether it may reach an encoder.
#include <climits>
#include <cmath>

#include "editor/media/core/AudioFormat.h"
#include "editor/media/core/VideoFormat.h"
#include "editor/media/ffmpeg/Readers.h"

namespace media {

namespace {

int32_t Clamp32(int64_t v) { return v < 0 ? 0 : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v); }

// MPEG-2 codes the display aspect ratio: 1 square pixels, 2 4:3, 3 16:9, 4 2.21:1.
int32_t Mpeg2AspectCode(const VideoStreamInfo& v) {
  if (v.aspectNum <= 0 || v.aspectDen <= 0) return 1;
  const double dar = static_cast<double>(v.aspectNum) / v.aspectDen;
  const struct { int32_t code; double ratio; } kCodes[] = {{2, 4.0 / 3.0}, {3, 16.0 / 9.0}, {4, 2.21}};
  for (const auto& c : kCodes) {
    if (std::fabs(dar - c.ratio) <= c.ratio * 0.01) return c.code;
  }
  return 1;
}

// MPEG-1 codes the pixel's height to width: the nearest of its fourteen values.
int32_t Mpeg1AspectCode(const VideoStreamInfo& v) {
  static const double kPelAspect[14] = {1.0,    0.6735, 0.7031, 0.7615, 0.8055, 0.8437, 0.8935,
                                        0.9157, 0.9815, 1.0255, 1.0695, 1.0950, 1.1575, 1.2015};
  if (v.sarNum <= 0 || v.sarDen <= 0) return 1;
  const double pel = static_cast<double>(v.sarDen) / v.sarNum;
  int32_t best = 1;
  for (int32_t i = 0; i < 14; ++i) {
    if (std::fabs(kPelAspect[i] - pel) < std::fabs(kPelAspect[best - 1] - pel)) best = i + 1;
  }
  return best;
}

}  // namespace

void FillVideoFormat(const VideoStreamInfo& v, double length, VideoFormat* out) {
  out->mpeg2 = v.codec == VideoCodec::kMpeg1 ? 0 : 1;
  out->rateControl = 0;
  if (v.bitRate > 0) out->bitRate = Clamp32(v.bitRate);
  if (v.rateNum > 0 && v.rateDen > 0) out->frameRate = static_cast<double>(v.rateNum) / v.rateDen;
  out->width = v.width;
  out->height = v.height;
  // Shape 1: whole frames; 2: interlaced fields, which never merge with frames.
  out->shape = v.interlaced ? 2 : 1;
  out->aspectCode = out->mpeg2 ? Mpeg2AspectCode(v) : Mpeg1AspectCode(v);
  // Variant 1: MPEG-2 that no disc carries as it is (not 4:2:0).
  out->variant = (v.codec == VideoCodec::kMpeg2 && !v.chroma420) ? 1 : 0;
  out->streamId = v.streamId ? v.streamId : kVideoStreamId;
  out->duration = length;
  out->subStream = 0;
}

void FillAudioFormat(const AudioStreamInfo& a, int32_t number, double length, AudioFormat* out) {
  switch (a.codec) {
    case AudioCodec::kMp1:
    case AudioCodec::kMp2:
    case AudioCodec::kMp3:
      out->setFormatCode(kFormatMpegAudio);
      out->mpegLayer = a.codec == AudioCodec::kMp1 ? 1 : a.codec == AudioCodec::kMp2 ? 2 : 3;
      out->ac3Channels = 0;
      break;
    case AudioCodec::kAc3:
      out->setFormatCode(kFormatAc3);
      out->mpegLayer = 0;
      out->ac3Channels = a.channels > 2 ? 6 : 2;
      break;
    case AudioCodec::kPcm:
      out->setFormatCode(kFormatLpcm);
      out->mpegLayer = 0;
      out->ac3Channels = 0;
      break;
    default:  // AAC and the rest: sound that is neither MPEG audio, AC-3 nor LPCM
      out->setFormatCode(kFormatMpegAudio);
      out->mpegLayer = 0;
      out->ac3Channels = 0;
      break;
  }
  // AC-3 keeps two channels and carries its layout beside them.
  out->channels = a.codec == AudioCodec::kAc3 ? 2 : a.channels;
  out->sampleRate = a.sampleRate;
  out->bitRate = Clamp32(a.bitRate);
  out->streamId = a.streamId ? a.streamId : kMpegAudioIdBase;
  out->idPending = 0;
  out->duration = length;
  out->audioValueA = number;
}

bool ClipReader::videoFormat(VideoFormat* out) const {
  const VideoStreamInfo* v = selectedVideo();
  if (!v || !out) return false;
  FillVideoFormat(*v, clip_.length, out);
  return true;
}

bool ClipReader::audioFormat(AudioFormat* out) const {
  const AudioStreamInfo* a = selectedAudio();
  if (!a || !out) return false;
  AudioStreamInfo numbered = *a;
  if (!numbered.streamId) {
    // Outside a program stream the id follows the stream's family and number.
    const int32_t n = audio_ - 1;
    numbered.streamId = (a->codec == AudioCodec::kAc3 ? kAc3IdBase
                         : a->codec == AudioCodec::kPcm ? kLpcmIdBase
                                                        : kMpegAudioIdBase) + (n & 7);
  }
  FillAudioFormat(numbered, audio_, clip_.length, out);
  return true;
}

bool ProjectFileReader::audioFormat(int32_t i, AudioFormat* out) const {
  if (!open_ || !out || i < 0 || i >= audioFormatCount()) return false;
  FillAudioFormat(summary_.audio[i], i + 1, length_, out);
  return true;
}

}  // namespace media
