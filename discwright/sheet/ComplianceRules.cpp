/*
 * Corrects a disc title's profile in place when its settings clash with the user's locked choices
 * or with the disc format it is labelled as. Normalising applies the video lock, then the audio
 * lock, then the channel lock, each working on what the one before left in the profile. The preset
 * check is a separate pass that changes the stream mode or drops the preset label, and neither
 * pass calls the other. The remaining functions clear lock flags, adapt a profile to a newly
 * picked stream mode and copy output settings between profiles. Nothing is remembered here between
 * calls.
 */
#include "discwright/sheet/ComplianceRules.h"

#include <algorithm>

#include "discwright/profile/AuthoringConfig.h"
#include "discwright/profile/MediaProfile.h"

using namespace media;

namespace {

constexpr int32_t kDvdCeiling = 9802000;

// kModeAudioOnly is in neither this family nor the MPEG-2 one, so the locks never move such a
// profile to another mode.
bool InMpeg1Family(int32_t mode) {
  return mode == kModeMpeg1Video || mode == kModeMpeg1System || mode == kModeVcd;
}

bool InMpeg2Family(int32_t mode) {
  return mode == kModeMpeg2Video || mode == kModeMpeg2Program || mode == kModeSvcd ||
         mode == kModeMultiAudio;
}

void RelabelCustom(MediaProfile& profile) { profile.selectPreset(kPresetCustom, 0); }

// Step 1: the locked video type. False when the normalisation ends here.
bool ApplyVideoLock(MediaProfile& p, const AuthoringConfig& c) {
  if (!c.videoLocked || p.videoStreamCount < 1) return true;
  p.video.setMpeg2(c.videoMpeg2 ? 1 : 0);
  bool noAudio = p.audioStreamCount < 1;
  if (InMpeg1Family(p.streamMode) && p.video.mpeg2) {
    if (noAudio) {
      p.setStreamMode(kModeMpeg2Video);
      return false;
    }
    p.setStreamMode(kModeMpeg2Program);
  } else if (InMpeg2Family(p.streamMode) && !p.video.mpeg2) {
    if (noAudio) {
      p.setStreamMode(kModeMpeg1Video);
      return false;
    }
    // With AC-3 or LPCM audio the profile stays in its MPEG-2 family mode although the picture is
    // now MPEG-1.
    if (p.audio.formatCode() == kFormatMpegAudio) p.setStreamMode(kModeMpeg1System);
  }
  return true;
}

// Step 3: the locked audio format.
void ApplyAudioLock(MediaProfile& p, const AuthoringConfig& c) {
  if (!c.audioLocked) return;
  AudioFormat& a = p.audio;
  // Read before the format is overwritten, so the cases below can tell a real change of format
  // from a lock that already matches.
  int32_t previous = a.formatCode();
  a.setFormatCode(c.audioFormat);  // an unknown code is refused and changes nothing
  switch (c.audioFormat) {
    case kFormatMpegAudio: {
      // Only Layer I or II is encoded; a lock without one means Layer II.
      int32_t layer = c.mpegAudioMode == 1 || c.mpegAudioMode == 2 ? c.mpegAudioMode : 2;
      // A profile that already matches keeps its own sample rate, bit rate and stream id.
      if (previous == kFormatMpegAudio && a.mpegLayer == layer) break;
      a.sampleRate = 44100;
      a.bitRate = 224000;
      a.streamId = kMpegAudioIdBase;
      a.mpegLayer = layer;
      // Must come before the next line, which clears the value tested here.
      if (a.ac3Channels == 6) a.channels = 2;
      a.ac3Channels = 0;
      break;
    }
    case kFormatAc3:
      // The range is half open: an id already inside the AC-3 family is kept, and kAc3IdBase +
      // kIdsPerFamily is already outside.
      if (a.streamId < kAc3IdBase || a.streamId >= kAc3IdBase + kIdsPerFamily)
        a.streamId = kAc3IdBase;
      a.sampleRate = 48000;
      a.mpegLayer = 0;
      a.channels = 2;
      // Audio that was already AC-3 keeps its layout and bit rate, so six channels at 448000
      // survive this step.
      if (previous != kFormatAc3) {
        a.ac3Channels = 2;
        a.bitRate = 384000;
      }
      // This can undo step 1: an MPEG-1 video lock moves a kModeMpeg2Program title with MPEG audio
      // to kModeMpeg1System, and an AC-3 lock then brings it back to kModeMpeg2Program.
      if (InMpeg1Family(p.streamMode)) p.setStreamMode(kModeMpeg2Program);
      break;
    case kFormatLpcm:
      a.sampleRate = 48000;
      a.bitRate = kLpcmBitRate;
      a.streamId = kLpcmIdBase;
      a.mpegLayer = 0;
      a.channels = 2;
      if (a.ac3Channels != 0 && a.ac3Channels != 2) a.ac3Channels = 0;
      if (InMpeg1Family(p.streamMode)) p.setStreamMode(kModeMpeg2Program);
      break;
    default:
      break;
  }
}

// Step 4: the locked channel count.
void ApplyChannelLock(MediaProfile& p, const AuthoringConfig& c) {
  if (!c.channelsLocked) return;
  AudioFormat& a = p.audio;
  int32_t count = c.channelCount;
  // Switches on the format the profile has after step 3, not on the configured one, because the
  // audio lock may be off.
  switch (a.formatCode()) {
    case kFormatMpegAudio:
      // MPEG audio carries at most two channels, whatever the lock says.
      if (a.mpegLayer != 3 && count >= 1) a.channels = std::min(count, 2);
      break;
    case kFormatAc3:
      if (count == 1) {
        a.channels = 2;
      } else if (count == 2 || count == 6) {
        a.ac3Channels = count;
        // 384000 is the ceiling for two channels and the floor for six: 448000 drops to 384000
        // under a lock of 2, 192000 rises to 384000 under a lock of 6, and 192000 stays under a
        // lock of 2.
        if (count == 2 && a.bitRate > 384000) a.bitRate = 384000;
        if (count == 6 && a.bitRate < 384000) a.bitRate = 384000;
        a.channels = 2;
      }
      break;
    case kFormatLpcm:
      a.channels = 2;
      break;
    default:
      break;
  }
}

}  // namespace

RateFamily rateFamilyOf(double frameRate) {
  if (SameRate(frameRate, kNtscRate)) return RateFamily::Lines480;
  if (SameRate(frameRate, kPalRate)) return RateFamily::Lines576;
  return RateFamily::None;
}

void checkProfileAgainstPreset(MediaProfile& profile) {
  RateFamily family = rateFamilyOf(profile.video.frameRate);
  // No return here: the stream mode checks below still apply to a profile with an unknown rate.
  if (family == RateFamily::None) RelabelCustom(profile);
  if (profile.streamMode == kModeVcd) {
    if (!profile.acceptsMode5()) {
      profile.setStreamMode(kModeMpeg1System);
      RelabelCustom(profile);
    }
    // Leaves even when the mode was just changed, so the DVD rules below are not applied in this
    // call.
    return;
  }
  if (profile.streamMode == kModeSvcd) {
    if (!profile.acceptsMode7()) {
      profile.setStreamMode(kModeMpeg2Program);
      RelabelCustom(profile);
    }
    return;
  }
  int32_t kind = profile.presetKind;
  if (kind != kPresetDvdNtsc && kind != kPresetDvdPal) return;
  const VideoFormat& v = profile.video;
  // The ceiling is inclusive: 9802000 passes and 9802001 does not.
  bool keeps = v.width == 720 && v.mpeg2 == 1 && v.bitRate <= kDvdCeiling;
  if (kind == kPresetDvdPal) keeps = keeps && family == RateFamily::Lines576 && v.height == 576;
  if (kind == kPresetDvdNtsc) keeps = keeps && family == RateFamily::Lines480 && v.height == 480;
  // A DVD title's audio runs at 48 kHz; anything else is not written as a DVD title.
  if (profile.audioStreamCount > 0) keeps = keeps && profile.audio.sampleRate == 48000;
  // For example, 720 by 576 MPEG-2 at 25 frames keeps kPresetDvdPal with 48000 Hz audio, but loses
  // it once the audio lock has converted the sound to MPEG audio at 44100 Hz.
  if (!keeps) RelabelCustom(profile);
}

void normaliseProfile(MediaProfile& profile, const AuthoringConfig& config) {
  if (!ApplyVideoLock(profile, config)) return;
  if (profile.audioStreamCount < 1) return;
  ApplyAudioLock(profile, config);
  ApplyChannelLock(profile, config);
}

bool passesDvdTest(const MediaProfile& profile) { return profile.acceptsDvd(); }

// Only the flags are cleared; the locked values stay in the configuration.
void releaseLocks(AuthoringConfig& config, bool video, bool audio) {
  if (video) config.videoLocked = 0;
  if (audio) {
    config.audioLocked = 0;
    config.channelsLocked = 0;
  }
}

// Does not store the mode in the profile; it only adjusts the settings that depend on it and
// reports what the sheet must change.
StreamModeChoice applyStreamModeChoice(MediaProfile& profile, int32_t mode) {
  StreamModeChoice choice;
  int32_t code = profile.audio.formatCode();
  bool notMpegAudio = code == kFormatAc3 || code == kFormatLpcm;
  switch (mode) {
    case kModeAudioOnly:
      choice.videoTab = false;
      break;
    case kModeMpeg1Video:
    case kModeMpeg2Video:
      choice.audioTab = false;
      break;
    case kModeMpeg1System:
      // Audio that is already MPEG keeps all its settings, and no reload is requested.
      if (notMpegAudio) {
        AudioFormat& a = profile.audio;
        a.setFormatCode(kFormatMpegAudio);
        a.mpegLayer = 2;
        a.bitRate = 224000;
        a.sampleRate = 44100;
        a.streamId = kMpegAudioIdBase;
        a.channels = 2;
        a.ac3Channels = 0;
        choice.reloadAudioPage = true;
      }
      break;
    case kModeVcd:
      // Here the audio format itself is left as it is; only the page reload is requested.
      choice.reloadAudioPage = notMpegAudio;
      if (profile.video.rateControl == 0) profile.video.rateControl = 1;
      break;
    case kModeSvcd:
    case kModeMultiAudio:
      choice.reloadAudioPage = notMpegAudio;
      break;
    default:
      break;
  }
  return choice;
}

void carryOverOutputChoice(MediaProfile& target, const MediaProfile& source) {
  if (source.streamMode != 0) target.setStreamMode(source.streamMode);
  target.selectPreset(source.presetKind, 0);
  const VideoFormat& v = source.video;
  target.video.setMpeg2(v.mpeg2);
  target.video.setSize(v.width, v.height);
  target.video.setFrameRate(v.frameRate);
  target.video.setBitRate(v.bitRate);
  target.video.setAspectCode(v.aspectCode);
  // Any other value in the source leaves the target's own rateControl in place.
  if (v.rateControl == 0 || v.rateControl == 1) target.video.rateControl = v.rateControl;
  if (source.bitRateCopy >= 1 && source.bitRateCopy <= kMaxVideoBitRate)
    target.bitRateCopy = source.bitRateCopy;
  target.setGop(source.gopLength, source.bDistance);
  const AudioFormat& a = source.audio;
  AudioFormat& t = target.audio;
  t.setFormatCode(a.formatCode());
  if (a.mpegLayer >= 0 && a.mpegLayer <= 3) t.mpegLayer = a.mpegLayer;
  t.setChannels(a.channels);
  t.setSampleRate(a.sampleRate);
  t.setBitRate(a.bitRate);
  if (a.formatCode() == kFormatAc3) t.setAc3Layout(a.ac3Channels);
  else t.ac3Channels = 0;
  // The id family follows the source's format, with MPEG audio as the fallback for every other
  // code.
  int32_t family = a.formatCode() == kFormatAc3    ? kAc3IdBase
                   : a.formatCode() == kFormatLpcm ? kLpcmIdBase
                                                   : kMpegAudioIdBase;
  // An id outside its family falls back to the base, so an LPCM source whose id lies below
  // kLpcmIdBase gets kLpcmIdBase.
  t.streamId = a.streamId >= family && a.streamId < family + kIdsPerFamily ? a.streamId : family;
  target.setMode8First(source.mode8First());
  target.setMode8Second(source.mode8Second());
  target.setMode8Third(source.mode8Third());
}
