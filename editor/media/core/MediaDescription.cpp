/*
 * Keeps the settings of one media job: paths, video and audio records, stream mode and time range.
 * Setters check their input before storing it, and a built-in preset overwrites the picture, sound
 * and mode fields together. The accept methods then test the current fields against the limits of
 * a disc type without changing them, so they can be asked at any time. Comparison and the text
 * description likewise only read the record.
 */
#include "editor/media/core/MediaDescription.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "editor/media/core/BitRateTables.h"
#include "editor/media/core/TextCopy.h"

using namespace media;

namespace {

// Taking the array by reference keeps `sizeof field` at the full 260 bytes; a pointer parameter
// would yield the size of a pointer.
bool StorePath(char (&field)[kPathCapacity], const char* path) {
  return CopyText(field, sizeof field, path ? path : "");
}

// NaN and the infinities are refused as well as negative times; zero is accepted.
bool FiniteTime(double s) { return std::isfinite(s) && s >= 0; }

bool MpegLayer2At44k(const AudioFormat& a) {
  return a.formatCode() == kFormatMpegAudio && a.mpegLayer == 2 && a.sampleRate == 44100;
}

// Frame rates match within the tolerance, so 29.97 equals 30000/1001, while the other fields must
// be identical. The rate control setting is not compared.
bool VideoMatches(const VideoFormat& a, const VideoFormat& b) {
  return a.mpeg2 == b.mpeg2 && a.bitRate == b.bitRate && SameRate(a.frameRate, b.frameRate) &&
         a.width == b.width && a.height == b.height && a.aspectCode == b.aspectCode;
}

// Narrower than `AudioFormat::operator==`: the pending id flag, the two per-stream values and the
// external file do not count as a difference here.
bool AudioMatches(const AudioFormat& a, const AudioFormat& b) {
  return a.formatCode() == b.formatCode() && a.mpegLayer == b.mpegLayer &&
         a.channels == b.channels && a.ac3Channels == b.ac3Channels &&
         a.sampleRate == b.sampleRate && a.bitRate == b.bitRate && a.streamId == b.streamId;
}

}  // namespace

MediaDescription::MediaDescription() = default;

MediaDescription::MediaDescription(const MediaDescription& other) = default;

MediaDescription& MediaDescription::operator=(const MediaDescription& other) = default;

MediaDescription::~MediaDescription() = default;

int MediaDescription::openSource(const char* path) {
  // Refuses null and empty paths itself, because `setSourcePath` turns null into an empty text.
  // This only records the path; no file is opened here.
  return path && *path && setSourcePath(path) ? 1 : 0;
}

int MediaDescription::setOutputPath(const char* path, const char* secondPath) {
  if (!path) return 0;
  // Both lengths are tested before either path is stored, so an overlong second path leaves the
  // first one untouched too. 259 characters pass and 260 fail, as the terminator needs a place.
  if (std::strlen(path) >= kPathCapacity) return 0;
  if (secondPath && std::strlen(secondPath) >= kPathCapacity) return 0;
  StorePath(outputPath, path);
  // A null second path keeps the one already stored.
  if (secondPath) StorePath(secondOutputPath, secondPath);
  return 1;
}

int MediaDescription::selectPreset(int32_t kind, int32_t apply) {
  if (kind < kPresetNone || kind > kPresetCustom) return 0;
  // Kinds 0 and 5 have no built-in values, so they are only recorded. With `apply` at 0, kinds 1
  // to 4 also leave the other settings alone.
  if (apply && kind >= kPresetVcdNtsc && kind <= kPresetDvdPal) loadBuiltInPreset(kind);
  presetKind = kind;
  return 1;
}

// The built-in targets. Kinds 1 and 2 are the MPEG-1 disc (480-line and 576-line
// families), kinds 3 and 4 the DVD title of each family; each passes its own check.
void MediaDescription::loadBuiltInPreset(int32_t kind) {
  bool ntsc = kind == kPresetVcdNtsc || kind == kPresetDvdNtsc;
  video.rateControl = 0;
  video.frameRate = ntsc ? kNtscRate : kPalRate;
  if (kind == kPresetVcdNtsc || kind == kPresetVcdPal) {
    streamMode = kModeVcd;
    video.mpeg2 = 0;
    video.width = 352;
    video.height = ntsc ? 240 : 288;
    video.bitRate = 1150000;
    video.aspectCode = ntsc ? 12 : 8;  // pel aspect of 525-line and 625-line pictures
    // Counted in pictures, both lengths last about 0.6 seconds: 18 / 29.97 and 15 / 25.
    gopLength = ntsc ? 18 : 15;
    bDistance = 2;
    // These values are the ones `acceptsMode5` demands of the sound, so the previous audio
    // settings are replaced rather than mended.
    audio.setFormatCode(kFormatMpegAudio);
    audio.mpegLayer = 2;
    audio.channels = 2;
    audio.sampleRate = 44100;
    audio.bitRate = 224000;
    audio.streamId = kMpegAudioIdBase;
    audio.ac3Channels = 0;
  } else {
    streamMode = kModeMpeg2Program;
    video.mpeg2 = 1;
    video.width = 720;
    video.height = ntsc ? 480 : 576;
    video.bitRate = 6000000;
    video.aspectCode = 2;  // 4:3 display
    gopLength = ntsc ? 18 : 15;
    bDistance = 2;
    // Keep the kind of audio, at the disc's 48 kHz.
    switch (audio.formatCode()) {
      case kFormatAc3:
        // This step sets 48,000 Hz itself and picks a bit rate that fits the layout.
        audio.ac3DefaultStep();
        break;
      case kFormatLpcm:
        // `AudioFormat::valid()` accepts LPCM only with this sample rate, channel count and bit
        // rate, so all three are set together.
        audio.mpegLayer = 0;
        audio.channels = 2;
        audio.sampleRate = 48000;
        audio.bitRate = kLpcmBitRate;
        audio.streamId = kLpcmIdBase;
        audio.ac3Channels = 0;
        break;
      default:
        audio.resetToDefaultMpegAudio();
        // The reset may keep 32,000 or 44,100 Hz, so the rate is set outright. The bit rate stays
        // valid, since its table depends on the layer and not on the sample rate.
        audio.sampleRate = 48000;
        break;
    }
  }
  // Taken after both branches so that it matches the preset's final rate, 1,150,000 or 6,000,000.
  bitRateCopy = video.bitRate;
}

int MediaDescription::compare(const MediaDescription& other) const {
  if (this == &other) return 0;
  // Each differing part adds its own bit, so one call can report several. Paths, range and preset
  // kind are not compared, and 0 does not rule out differences there.
  int result = 0;
  if (!VideoMatches(video, other.video)) result |= kDifferVideo;
  if (!AudioMatches(audio, other.audio)) result |= kDifferAudio;
  if (streamMode != other.streamMode) result |= kDifferStreamMode;
  if (std::memcmp(mode8_, other.mode8_, sizeof mode8_) != 0) result |= kDifferMode8;
  return result;
}

bool MediaDescription::setStreamMode(int32_t mode) {
  // Only the number is checked; whether picture and sound suit the mode is for the accept methods
  // to say.
  if (mode < kFirstStreamMode || mode > kLastStreamMode) return false;
  streamMode = mode;
  return true;
}

bool MediaDescription::setRangeStart(double seconds) {
  if (!FiniteTime(seconds)) return false;
  markIn = seconds;
  return true;
}

bool MediaDescription::setRangeEnd(double seconds) {
  if (!FiniteTime(seconds)) return false;
  markOut = seconds;
  return true;
}

bool MediaDescription::setHostDuration(double seconds) {
  if (!FiniteTime(seconds)) return false;
  hostDuration = seconds;
  return true;
}

bool MediaDescription::setSourcePath(const char* path) { return StorePath(sourcePath, path); }

bool MediaDescription::setSingleSourcePath(const char* path) {
  return StorePath(singleSourcePath, path);
}

bool MediaDescription::setAudioSourcePath(const char* path) {
  return StorePath(audioSourcePath, path);
}

bool MediaDescription::storeOutputPath(const char* path, int32_t fixed) {
  // A null path keeps the stored one but still updates the flag; a path that cannot be stored
  // leaves the flag as it was.
  if (path && !StorePath(outputPath, path)) return false;
  outputFixed_ = fixed ? 1 : 0;
  return true;
}

bool MediaDescription::setMode8(int index, int32_t value) {
  if (value < 0 || value > kMaxMode8Value) return false;
  mode8_[index] = value;
  return true;
}

bool MediaDescription::acceptsMode5() const {
  const VideoFormat& v = video;
  // Height and frame rate are tested as a pair: 240 lines need 30000/1001 and 288 need 25, so
  // 352x240 at 25 is refused.
  bool picture = v.mpeg2 == 0 && v.width == 352 &&
                 ((v.height == 240 && SameRate(v.frameRate, kNtscRate)) ||
                  (v.height == 288 && SameRate(v.frameRate, kPalRate)));
  // The video rate may lie anywhere up to the limit, but the audio rate must be exactly 224,000.
  return picture && v.bitRate >= 1 && v.bitRate <= 1150000 && MpegLayer2At44k(audio) &&
         audio.bitRate == 224000 && audio.channels == 2;
}

bool MediaDescription::acceptsMode7() const {
  const VideoFormat& v = video;
  bool picture = v.mpeg2 == 1 && v.width == 480 &&
                 ((v.height == 480 && SameRate(v.frameRate, kNtscRate)) ||
                  (v.height == 576 && SameRate(v.frameRate, kPalRate)));
  int32_t count = 0;
  // The Layer II list is right here because `MpegLayer2At44k` demands that layer.
  const int32_t* rates = MpegAudioBitRates(2, &count);
  return picture && v.bitRate >= 1 && v.bitRate <= 2600000 && MpegLayer2At44k(audio) &&
         (audio.channels == 1 || audio.channels == 2) &&
         TableHolds(rates, count, audio.bitRate);
}

bool MediaDescription::acceptsDvd() const {
  const VideoFormat& v = video;
  bool picture = v.mpeg2 == 1 && v.width == 720 &&
                 ((v.height == 480 && SameRate(v.frameRate, kNtscRate)) ||
                  (v.height == 576 && SameRate(v.frameRate, kPalRate)));
  // Of the audio settings, only the sample rate is tested here, which lets MPEG audio, AC-3 and
  // LPCM all pass at 48,000 Hz.
  return picture && v.bitRate >= 1 && v.bitRate <= 9802000 && audio.sampleRate == 48000;
}

void MediaDescription::writeHostDescription(TextSink* sink, int32_t option) const {
  if (!sink) return;
  // Room for the longest path line: an 8-character label, 259 characters and the terminator make
  // 268 of 520 bytes.
  char line[2 * kPathCapacity];
  std::snprintf(line, sizeof line, "Source: %s", sourcePath[0] ? sourcePath : "(none)");
  sink->line(line);
  std::snprintf(line, sizeof line, "Output: %s", outputPath[0] ? outputPath : "(none)");
  sink->line(line);
  std::snprintf(line, sizeof line, "Stream mode: %d", static_cast<int>(streamMode));
  sink->line(line);
  std::snprintf(line, sizeof line, "Video: MPEG-%d %dx%d, %.3f frames/s, %d bit/s",
                video.mpeg2 ? 2 : 1, static_cast<int>(video.width),
                static_cast<int>(video.height), video.frameRate,
                static_cast<int>(video.bitRate));
  sink->line(line);
  const char* kind = audio.formatCode() == kFormatAc3    ? "AC-3"
                     : audio.formatCode() == kFormatLpcm ? "LPCM"
                                                         : "MPEG audio";
  // An AC-3 record keeps `channels` at 2, so a 5.1 stream would be shown as stereo without its
  // layout.
  int shownChannels = audio.formatCode() == kFormatAc3 ? audio.ac3Channels : audio.channels;
  // The layer is printed for MPEG audio alone, as the other formats have none.
  if (audio.formatCode() == kFormatMpegAudio)
    std::snprintf(line, sizeof line, "Audio: %s Layer %d, %d channels, %d Hz, %d bit/s", kind,
                  static_cast<int>(audio.mpegLayer), shownChannels,
                  static_cast<int>(audio.sampleRate), static_cast<int>(audio.bitRate));
  else
    std::snprintf(line, sizeof line, "Audio: %s, %d channels, %d Hz, %d bit/s", kind,
                  shownChannels, static_cast<int>(audio.sampleRate),
                  static_cast<int>(audio.bitRate));
  sink->line(line);
  if (option) {
    std::snprintf(line, sizeof line, "Range: %.3f s to %.3f s", markIn, markOut);
    sink->line(line);
  }
}
