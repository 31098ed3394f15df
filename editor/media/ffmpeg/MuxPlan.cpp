/*
 * Turns a media description into a plan of plain values naming the muxer, the encoders and their
 * rates. PlanMux first settles which streams the mode allows, then plans each audio stream, picks
 * the container and finally fills in the video settings. An error ends the planning early, so a
 * caller must check the error field before using the rest.
 */
#include "editor/media/ffmpeg/MuxPlan.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "discwright/host/Multiplexer.h"
#include "editor/media/core/EditListImpl.h"

namespace media {

namespace {

// Compares without regard to the path's case, so "clip.M2V" matches "m2v"; ext itself must be
// lower case. The lengths are compared first, which keeps the loop inside both strings.
bool HasExtension(const char* path, const char* ext) {
  const char* dot = std::strrchr(path, '.');
  if (!dot) return false;
  const size_t n = std::strlen(ext);
  if (std::strlen(dot + 1) != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(dot[1 + i])) != ext[i]) return false;
  }
  return true;
}

// The audio encoder for a record in a mode; error 3 when the mode cannot carry it.
AudioPlan PlanAudio(const AudioFormat& a, int32_t mode, int32_t* error) {
  AudioPlan p;
  p.channels = a.channels == 1 ? 1 : 2;
  p.sampleRate = AudioFormat::SupportedSampleRate(a.sampleRate) ? a.sampleRate : 48000;
  p.bitRate = a.bitRate;
  const int32_t code = a.formatCode();
  const bool disc = mode == kModeVcd || mode == kModeSvcd;
  // Decided by the mode alone, so it also holds when PlanMux ends up choosing a container other
  // than "dvd".
  const bool dvd = mode == kModeMpeg2Program || mode == kModeMultiAudio;
  // The AC-3 mode forces this encoder whatever the record says, while the LPCM mode lets even an
  // AC-3 record fall through to PCM below.
  if (mode == kModeAc3Only || (code == kFormatAc3 && mode != kModeLpcmOnly)) {
    if (mode == kModeMpeg1System || disc) {
      *error = Multiplexer::kErrorEncode;
      return p;
    }
    p.encoder = "ac3";
    p.sampleRate = 48000;
    if (a.ac3Channels == 6) p.channels = 6;
    // An unusable rate, such as 0 for unknown, becomes 448000 for six channels and 384000
    // otherwise.
    if (p.bitRate < 32000 || p.bitRate > 640000) p.bitRate = p.channels == 6 ? 448000 : 384000;
    return p;
  }
  if (mode == kModeLpcmOnly || code == kFormatLpcm) {
    if (mode == kModeAudioOnly || mode == kModeLpcmOnly) {
      p.encoder = "pcm_s16le";
    } else if (dvd) {
      p.encoder = "pcm_dvd";
    } else {
      *error = Multiplexer::kErrorEncode;
      return p;
    }
    p.sampleRate = 48000;
    p.bitRate = 0;
    return p;
  }
  // MPEG audio: only Layer II is encoded.
  if (a.mpegLayer != 2) {
    *error = Multiplexer::kErrorEncode;
    return p;
  }
  p.encoder = "mp2";
  if (disc) {
    p.sampleRate = 44100;
    if (mode == kModeVcd) p.bitRate = 224000;
  }
  if (dvd) p.sampleRate = 48000;
  // Runs after the VCD rate is set, which lies within the range and so stays 224000.
  if (p.bitRate < 32000 || p.bitRate > 384000) p.bitRate = 224000;
  return p;
}

}  // namespace

int32_t DiscGopCap(double frameRate) { return frameRate <= 25.5 ? 15 : 18; }

MuxPlan PlanMux(const MediaDescription& profile, bool hasVideo, int32_t audioCount,
                const AudioFormat* records, int dvdContainer) {
  MuxPlan plan;
  const int32_t mode = profile.streamMode;
  const VideoFormat& v = profile.video;
  const bool audioOnly = mode == kModeAudioOnly || mode == kModeAc3Only || mode == kModeLpcmOnly;
  const bool videoOnly = mode == kModeMpeg1Video || mode == kModeMpeg2Video;
  // The range test relies on the audio-only mode having the lowest mode value and the LPCM mode
  // the highest.
  if (mode < kModeAudioOnly || mode > kModeLpcmOnly) {
    plan.error = Multiplexer::kErrorNoStream;
    return plan;
  }
  // Streams the mode cannot hold are dropped before the emptiness check, so a video-only mode
  // given just audio reports that there is no stream.
  if (audioOnly) hasVideo = false;
  if (videoOnly) audioCount = 0;
  const int32_t maxAudio = mode == kModeMultiAudio ? kMaxMuxAudioStreams : 1;
  audioCount = std::max(0, std::min(audioCount, maxAudio));
  if (!hasVideo && audioCount == 0) {
    plan.error = Multiplexer::kErrorNoStream;
    return plan;
  }
  if (audioOnly && audioCount == 0) {
    plan.error = Multiplexer::kErrorNoStream;
    return plan;
  }

  // Audio.
  plan.audioCount = audioCount;
  for (int32_t i = 0; i < audioCount; ++i) {
    // Without records, every stream is planned from the profile's one audio format.
    const AudioFormat& a = records ? records[i] : profile.audio;
    plan.audio[i] = PlanAudio(a, mode, &plan.error);
    if (plan.error) return plan;
  }

  // The container.
  const bool mpeg2 = mode == kModeMpeg2Video || mode == kModeSvcd ||
                     ((mode == kModeMpeg2Program || mode == kModeMultiAudio) && v.mpeg2);
  const bool dvd = (mode == kModeMpeg2Program || mode == kModeMultiAudio) &&
                   (dvdContainer >= 0 ? dvdContainer == 1 : profile.acceptsDvd());
  switch (mode) {
    case kModeAudioOnly: {
      const char* enc = plan.audio[0].encoder;
      // An audio-only file takes its container from the encoder just planned: AC-3 and MPEG audio
      // get their own muxers, PCM goes into WAV.
      plan.muxer = std::strcmp(enc, "ac3") == 0 ? "ac3" : std::strcmp(enc, "mp2") == 0 ? "mp2" : "wav";
      break;
    }
    case kModeAc3Only: plan.muxer = "ac3"; break;
    case kModeLpcmOnly: plan.muxer = "wav"; break;
    case kModeMpeg1Video:
      // The extension chooses between a bare video stream and a program stream; any other
      // extension gets the latter.
      plan.muxer = HasExtension(profile.outputPath, "m1v") ? "mpeg1video" : "mpeg";
      break;
    case kModeMpeg2Video:
      plan.muxer = HasExtension(profile.outputPath, "m2v") ? "mpeg2video" : "vob";
      break;
    case kModeMpeg1System: plan.muxer = "mpeg"; break;
    case kModeVcd: plan.muxer = "vcd"; break;
    case kModeSvcd: plan.muxer = "svcd"; break;
    default: plan.muxer = dvd ? "dvd" : (mpeg2 ? "vob" : "mpeg"); break;
  }
  if (!hasVideo) return plan;

  // Video, as the disc formats want it.
  plan.video = true;
  plan.videoEncoder = mpeg2 ? "mpeg2video" : "mpeg1video";
  plan.width = v.width;
  plan.height = v.height;
  plan.frameRate = v.frameRate;
  plan.aspectCode = v.aspectCode;
  const bool disc = mode == kModeVcd || mode == kModeSvcd || dvd;
  int64_t cap = 0;
  if (mode == kModeVcd) cap = 1150000;
  if (mode == kModeSvcd) cap = 2600000;
  if (dvd) cap = 9800000;
  plan.bitRate = v.bitRate;
  // A cap of 0 means no disc limit, so the requested rate stands.
  if (cap) plan.bitRate = std::min<int64_t>(plan.bitRate, cap);
  plan.bufferSize = VideoBufferBits(mode, v);
  if (mode == kModeVcd) {
    plan.bitRate = plan.maxRate = plan.minRate = 1150000;
  } else if (v.rateControl == 0) {
    plan.maxRate = plan.minRate = plan.bitRate;
  } else {
    // For variable rate, the peak is the disc cap, or else twice the average within the codec's
    // ceiling: 4000000 outside a disc format allows 8000000, while a DVD allows 9800000.
    plan.maxRate = cap ? cap : std::min<int64_t>(plan.bitRate * 2, mpeg2 ? 80000000 : 16000000);
    plan.minRate = 0;
  }
  plan.gop = std::max(1, profile.gopLength);
  // A requested 30 pictures at 25 fps becomes 15 on a disc format.
  if (disc) plan.gop = std::min(plan.gop, DiscGopCap(v.frameRate));
  plan.bFrames = std::max(0, std::min(profile.bDistance, disc ? 2 : 4));
  // Keeps B pictures fewer than the GOP length: a GOP of 2 allows one, and a GOP of 1 none.
  if (plan.bFrames >= plan.gop) plan.bFrames = plan.gop - 1;
  plan.scanOffset = mode == kModeSvcd;
  if (mode == kModeVcd || mode == kModeSvcd) plan.packetSize = 2324;
  // Applies to both program modes, whether or not the DVD container was chosen; the mux rate below
  // depends on that choice.
  if (mode == kModeMpeg2Program || mode == kModeMultiAudio) plan.packetSize = 2048;
  if (mode == kModeVcd) {
    plan.muxRate = 1411200;
    plan.preload = 440000;
  }
  if (dvd) plan.muxRate = 10080000;
  return plan;
}

}  // namespace media
