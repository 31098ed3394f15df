/*
 * Keeps the output settings of a title together with what is known of its source: stream counts,
 * frame rate, marks, segment lists and additional audio formats. The base description carries the
 * general settings, and the code here adds copying, comparing and adjusting on top. The segment
 * and extra audio arrays are owned by the profile and deep-copied on assignment, so two profiles
 * never share one. The mode names are derived from the stream counts and must be rebuilt after
 * these change. Default extensions for a single source depend on a probe function that has to be
 * registered first.
 */
#include "discwright/profile/MediaProfile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace media;

namespace {

// Names of stream modes 1 to 8, then the name shown for a source with audio only.
constexpr const char* kModeNames[9] = {
    "Audio stream",          "MPEG-1 video stream",   "MPEG-2 video stream",
    "MPEG-1 system stream",  "Video CD stream",       "MPEG-2 program stream",
    "Super Video CD stream", "MPEG-2 multi-audio stream", "Audio only",
};

// The extensions of the files a single source can be (first three characters compared).
constexpr const char* kKnownOutputExtensions[6] = {"mpg", "mpe", "m1v", "m2v", "vob", "rsp"};

// Shared by all profiles. While it is null, defaultExtension returns an empty text for a single
// source.
MediaProfile::ProjectProbe g_probe = nullptr;

// Returns a new[] array that the caller must delete[], or null for a null or empty input, so
// callers derive the stored count from the pointer.
template <typename T>
T* CopyArray(const T* from, int32_t count) {
  if (!from || count <= 0) return nullptr;
  T* to = new T[static_cast<size_t>(count)];
  std::copy(from, from + count, to);
  return to;
}

// Compares at most n characters and stops early where both texts end. "MPG" and "mpeg" agree for n
// = 2 but not for n = 3.
bool SameTextNoCase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    // The casts are required: tolower is undefined for the negative values that a plain char may
    // hold.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
    if (!a[i]) return true;
  }
  return true;
}

// First stream id of the format's range, or -1 for a format without one, which assignStreamId
// takes as leave the id alone.
int32_t FamilyOf(int32_t formatCode) {
  switch (formatCode) {
    case kFormatMpegAudio: return kMpegAudioIdBase;
    case kFormatAc3: return kAc3IdBase;
    case kFormatLpcm: return kLpcmIdBase;
    default: return -1;
  }
}

}  // namespace

MediaProfile::MediaProfile() { resetOwnPart(); }

// Delegating first gives assign a complete object whose arrays it can delete, and lets the
// destructor run should assign throw.
MediaProfile::MediaProfile(const MediaProfile& other) : MediaProfile() { assign(other); }

MediaProfile& MediaProfile::operator=(const MediaProfile& other) {
  assign(other);
  return *this;
}

MediaProfile::~MediaProfile() {
  freeExtraAudio();
  freeSegments();
}

// Leaves the base part and the extra audio alone. It frees the segment arrays, so on entry their
// pointers must be null or owned, in the constructor as well.
void MediaProfile::resetOwnPart() {
  audioTrackCount = 0;
  selectionStart = selectionEnd = 0;
  videoStreamCount = audioStreamCount = 0;
  sourceFrameRate = kNtscRate;
  rateOption = 0;
  gopOverride[0] = gopOverride[1] = 0;
  // Has to follow the reset of the stream counts, which decide the names; with both at 0 the list
  // becomes empty.
  rebuildModeNames();
  freeSegments();
}

void MediaProfile::assign(const MediaProfile& other) {
  // Self-assignment has nothing to copy.
  if (&other == this) return;
  MediaDescription::operator=(other);
  selectionStart = other.selectionStart;
  selectionEnd = other.selectionEnd;
  videoStreamCount = other.videoStreamCount;
  audioStreamCount = other.audioStreamCount;
  sourceFrameRate = other.sourceFrameRate;
  rateOption = other.rateOption;
  // Reads the stream counts and, for video alone, video.mpeg2 and streamMode, so it runs after the
  // base part and the counts are copied.
  rebuildModeNames();
  // New copies first: a failed allocation leaves this profile as it was.
  Segment* video = CopyArray(other.videoSegments_, other.videoSegmentCount_);
  Segment* audio = nullptr;
  try {
    audio = CopyArray(other.audioSegments_, other.audioSegmentCount_);
  } catch (...) {
    // The video copy is not yet owned by the profile, so it must be deleted here before the
    // exception goes on.
    delete[] video;
    throw;
  }
  delete[] videoSegments_;
  delete[] audioSegments_;
  videoSegments_ = video;
  videoSegmentCount_ = video ? other.videoSegmentCount_ : 0;
  audioSegments_ = audio;
  audioSegmentCount_ = audio ? other.audioSegmentCount_ : 0;
  duration = other.duration;
  markStart = other.markStart;
  markEnd = other.markEnd;
  fullSizeEstimate = other.fullSizeEstimate;
  selectionSizeEstimate = other.selectionSizeEstimate;
  audioTrackCount = other.audioTrackCount;
  gopOverride[0] = other.gopOverride[0];
  gopOverride[1] = other.gopOverride[1];
  setExtraAudio(other.extraAudio_, other.extraAudioCount_);
}

// ---- comparisons

int MediaProfile::differs(const MediaProfile& other) const {
  if (&other == this) return 0;
  int result = compare(other);
  if (rateOption != other.rateOption) result |= 32;
  if (audioStreamCount != other.audioStreamCount) result |= 64;
  if (videoStreamCount != other.videoStreamCount) result |= 128;
  double d = sourceFrameRate - other.sourceFrameRate;
  // A source rate below the other's gives -1 and drops the collected bits; one above it only sets
  // bit 1. Swapping the two profiles can therefore change the result, and callers have to test for
  // -1 before they test bits.
  if (d < -kRateTolerance) return -1;
  if (d > kRateTolerance) return result | 1;
  return result;
}

// Returns 1 for equal, the reverse of differs, where 0 means equal. Segments, marks, estimates and
// extra audio are not compared at this level.
int MediaProfile::sameAs(const MediaProfile& other) const {
  if (&other == this) return 1;
  return compare(other) == 0 && rateOption == other.rateOption &&
                 audioStreamCount == other.audioStreamCount &&
                 videoStreamCount == other.videoStreamCount &&
                 SameRate(sourceFrameRate, other.sourceFrameRate)
             ? 1
             : 0;
}

// Stricter than sameAs: encoder options, GOP values, rate control and the range mark count as
// well. Returns 1 when the profiles differ.
int MediaProfile::differsForList(const MediaProfile& other) const {
  if (&other == this) return 0;
  if (!sameAs(other)) return 1;
  bool same = rangeSet == other.rangeSet && encoderOption5 == other.encoderOption5 &&
              std::equal(encoderOptions, encoderOptions + 4, other.encoderOptions) &&
              bDistance == other.bDistance && gopLength == other.gopLength &&
              bitRateCopy == other.bitRateCopy && video.rateControl == other.video.rateControl;
  return same ? 0 : 1;
}

// ---- operations

void MediaProfile::setSelection(double start, double end) {
  selectionStart = start;
  selectionEnd = end;
}

// Stores the pair both as override and as the values in use, so that the two agree. 15 and 3 are
// accepted; 12 and 13 are refused because the distance exceeds the length. Refused values change
// nothing.
bool MediaProfile::setGop(int32_t length, int32_t distance) {
  if (length > 0 && length <= 1024 && distance >= 0 && distance <= length) {
    gopOverride[0] = gopLength = length;
    gopOverride[1] = bDistance = distance;
    return true;
  }
  // 0 and 0 clears the override; 0 with any other distance falls through to false.
  if (length == 0 && distance == 0) {
    gopOverride[0] = gopOverride[1] = gopLength = bDistance = 0;
    return true;
  }
  return false;
}

// Sets every field that depends on the codec at once, so nothing of an earlier MPEG or AC-3 setup
// remains: two channels at 48000 Hz, with the first LPCM stream id.
void MediaProfile::useLpcmAudio() {
  audio.mpegLayer = 0;
  audio.channels = 2;
  audio.sampleRate = 48000;
  audio.bitRate = kLpcmBitRate;
  audio.streamId = kLpcmIdBase;
  audio.ac3Channels = 0;
  audio.setFormatCode(kFormatLpcm);
}

void MediaProfile::useAc3Audio() {
  // Only a change from another format drops the external file and takes over the channel count.
  // Calling it again on AC-3 audio keeps both, though the default step runs each time.
  if (audio.formatCode() != kFormatAc3) {
    audio.setExternalFile(nullptr);
    audio.mpegLayer = 0;
    audio.ac3Channels = audio.channels;
  }
  audio.setFormatCode(kFormatAc3);
  audio.ac3DefaultStep();
}

// Stores path and flag through the host setter (nothing when the same path is set again
// without the flag). An audio-only title whose file name ends in the special audio
// extension becomes a full LPCM audio-only title.
void MediaProfile::changeOutputPath(const char* path, int32_t flag) {
  // A set flag forces the store even for the same path.
  if (path && !flag && std::strcmp(path, outputPath) == 0) return;
  if (!storeOutputPath(path, flag)) return;
  size_t length = path ? std::strlen(path) : 0;
  size_t suffix = std::strlen(kSpecialAudioSuffix);
  // The name must be longer than the suffix, so a path that is nothing but the suffix does not
  // count; the length test also keeps the pointer arithmetic inside the text.
  if (path && videoStreamCount == 0 && audioStreamCount > 0 && length > suffix &&
      SameTextNoCase(path + length - suffix, kSpecialAudioSuffix, suffix)) {
    useLpcmAudio();
    setStreamMode(kModeAudioOnly);
    addCapabilities(kCapLpcm);
  }
}

// A single source keeps its own kind of extension if the probe confirms it; otherwise the audio
// format decides, and a title with video gives an empty text. An empty result means that there is
// no default.
std::string MediaProfile::defaultExtension() const {
  if (singleSourcePath[0]) {
    // The extension is what follows the last dot of the file name, not of a folder.
    const char* name = singleSourcePath;
    for (const char* p = singleSourcePath; *p; ++p)
      if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    const char* dot = std::strrchr(name, '.');
    if (!dot) return std::string();
    std::string ext(dot + 1);
    if (ext.size() < 2 || ext.size() > 4) return std::string();
    // Only three characters count, so "mpeg" matches "mpe". A two-letter extension passes the size
    // test but matches nothing, because the known ones all have three letters.
    size_t compared = std::min<size_t>(ext.size(), 3);
    const char* known = nullptr;
    for (const char* k : kKnownOutputExtensions)
      if (std::strlen(k) >= compared && SameTextNoCase(ext.c_str(), k, compared) &&
          (compared == 3 || std::strlen(k) == compared))
        known = k;
    if (!known || !g_probe) return std::string();
    int32_t mode = 0;
    char own[16] = {};
    // The file's content has to agree with its name: if the probe fails or reports another stream
    // mode, no extension is offered.
    if (!g_probe(singleSourcePath, &mode, own, sizeof own) || mode != streamMode)
      return std::string();
    own[8] = 0;  // the reader's own extension is at most eight characters
    // For this entry the extension written by the probe is used, with the default one when the
    // probe wrote none.
    if (std::strcmp(known, kProjectExtension) == 0) return own[0] ? own : kDefaultExtension;
    if (SameTextNoCase(ext.c_str(), kDefaultExtension, 3) && ext.size() >= 3)
      return kDefaultExtension;
    // Returned as spelled in the source path, case and fourth letter included.
    return ext;
  }
  if (videoStreamCount == 0) {
    if (streamMode == kModeAc3Only) return kAc3Extension;
    if (streamMode == kModeLpcmOnly) return kWavExtension;
    // Audio in any mode not handled so far has no default. Past this line the mode is audio-only
    // or there is no audio stream, and the codec settings choose.
    if (audioStreamCount > 0 && streamMode != kModeAudioOnly) return std::string();
    switch (audio.formatCode()) {
      case kFormatLpcm: return kWavExtension;
      case kFormatAc3: return kAc3Extension;
      default: return audio.mpegLayer == 3 ? kLayer3Extension : kMpegAudioExtension;
    }
  }
  return std::string();
}

void MediaProfile::applyMarkedRange() {
  // Written as a negated "greater than" so that a NaN mark is refused too, along with empty and
  // reversed ranges.
  if (!(markEnd > markStart)) return;
  selectionStart = markStart;
  selectionEnd = markEnd;
  setRangeStart(markStart);
  setRangeEnd(markEnd);
  rangeSet = 1;
}

// Does nothing when the kind is unchanged, unless forced. Going back to no preset opens the source
// again before the preset is selected.
void MediaProfile::setPresetKind(int32_t value, int32_t force) {
  if (value == presetKind && !force) return;
  if (value == kPresetNone && sourcePath[0]) {
    char path[kPathCapacity];
    // openSource gets a copy, so its argument does not point into the member it may be about to
    // rewrite.
    std::memcpy(path, sourcePath, sizeof path);
    openSource(path);
  }
  selectPreset(value, 0);
}

void MediaProfile::clearEstimates() { fullSizeEstimate = selectionSizeEstimate = 0; }

// ---- extra audio

const AudioFormat* MediaProfile::storedExtraAudio(int32_t* count) const {
  if (count) *count = extraAudioCount_;
  return extraAudioCount_ > 0 ? extraAudio_ : nullptr;
}

void MediaProfile::freeExtraAudio() {
  delete[] extraAudio_;
  extraAudio_ = nullptr;
  extraAudioCount_ = extraAudioCapacity_ = 0;
}

// Replaces the whole list; null or a count of 0 or less empties it. The array is reused while it
// is large enough: after 5 records, setting 3 keeps the capacity at 5 and the count becomes 3.
void MediaProfile::setExtraAudio(const AudioFormat* records, int32_t count) {
  if (!records || count <= 0) {
    freeExtraAudio();
    return;
  }
  // The records may be this profile's own: take them before the array changes.
  std::vector<AudioFormat> copy(records, records + count);
  if (count > extraAudioCapacity_) {
    // Allocated before the old array is freed, so a failed allocation leaves the old records in
    // place.
    AudioFormat* grown = new AudioFormat[static_cast<size_t>(count)];
    freeExtraAudio();
    extraAudio_ = grown;
    extraAudioCapacity_ = count;
  }
  std::copy(copy.begin(), copy.end(), extraAudio_);
  extraAudioCount_ = count;
}

// Settles the id of the last record only, so it suits a list to which one record was just added;
// the earlier ones keep theirs.
void MediaProfile::assignStreamId(AudioFormat* records, int32_t count) {
  if (!records || count <= 0) return;
  AudioFormat& last = records[count - 1];
  last.idPending = 0;
  if (count == 1) return;
  bool clash = false;
  for (int32_t i = 0; i < count - 1; ++i) clash = clash || records[i].streamId == last.streamId;
  if (!clash) return;
  int32_t family = FamilyOf(last.formatCode());
  if (family < 0) return;
  // Takes the lowest id that no earlier record of the same format uses: with the first two ids of
  // the family taken, the last record gets family + 2. When all kIdsPerFamily ids are in use, it
  // keeps the one it has.
  for (int32_t id = family; id < family + kIdsPerFamily; ++id) {
    bool used = false;
    for (int32_t i = 0; i < count - 1 && !used; ++i)
      used = records[i].formatCode() == last.formatCode() && records[i].streamId == id;
    if (!used) {
      if (last.streamId != id) last.streamId = id;
      return;
    }
  }
}

// ---- stream-mode names

const char* MediaProfile::nameOfMode(int32_t mode) {
  // Modes count from 1 and the table from 0, so mode 3 reads entry 2. Anything outside 1 to 8
  // gives an empty text, never null.
  return mode >= 1 && mode <= 8 ? kModeNames[mode - 1] : "";
}

const char* MediaProfile::audioOnlyModeName() { return kModeNames[8]; }

int32_t MediaProfile::modeOfName(const char* name) {
  if (!name) return 0;
  // The ninth name is looked up apart because its mode is kModeAudioOnly and does not follow from
  // its place in the table.
  if (std::strcmp(name, kModeNames[8]) == 0) return kModeAudioOnly;
  for (int32_t mode = 1; mode <= 8; ++mode)
    if (std::strcmp(name, kModeNames[mode - 1]) == 0) return mode;
  return 0;
}

// Fills the slots from the front and leaves null behind the last name, which is where readers
// stop. The entries point to constant text and are never freed.
void MediaProfile::rebuildModeNames() {
  std::fill(modeNames, modeNames + kModeNameSlots, nullptr);
  if (videoStreamCount > 0 && audioStreamCount > 0) {
    for (int i = 0; i < 8; ++i) modeNames[i] = kModeNames[i];
  } else if (videoStreamCount > 0) {
    modeNames[0] = kModeNames[1];
    modeNames[1] = kModeNames[2];
    int32_t mode = video.mpeg2 ? kModeMpeg2Video : kModeMpeg1Video;
    // With video alone the mode must be one of two, so this also corrects streamMode and is not a
    // mere refresh of names. The test avoids setting a mode that is already in place.
    if (streamMode != mode) setStreamMode(mode);
  } else if (audioStreamCount > 0) {
    modeNames[0] = kModeNames[8];
  }
}

// ---- segment lists

void MediaProfile::setVideoSegments(const Segment* array, int32_t count) {
  // Copying before deleting lets the array be the profile's own list, and keeps the old list if
  // the allocation fails.
  Segment* copy = CopyArray(array, count);
  delete[] videoSegments_;
  videoSegments_ = copy;
  videoSegmentCount_ = copy ? count : 0;
}

void MediaProfile::setAudioSegments(const Segment* array, int32_t count) {
  Segment* copy = CopyArray(array, count);
  delete[] audioSegments_;
  audioSegments_ = copy;
  audioSegmentCount_ = copy ? count : 0;
}

// Drops both lists and the size estimates but keeps duration and marks; freeSegments clears those
// as well.
void MediaProfile::forgetSegments() {
  delete[] videoSegments_;
  delete[] audioSegments_;
  videoSegments_ = audioSegments_ = nullptr;
  videoSegmentCount_ = audioSegmentCount_ = 0;
  clearEstimates();
}

void MediaProfile::freeSegments() {
  forgetSegments();
  duration = markStart = markEnd = 0;
}

// ---- description

void MediaProfile::writeDescription(TextSink* sink, int32_t option) const {
  if (!sink) return;
  writeHostDescription(sink, option);
  char line[2 * kPathCapacity];
  // The source's path goes into the stream lines below; line has room for twice a full path, and
  // snprintf cuts whatever would still exceed it.
  const char* source = singleSourcePath[0] ? singleSourcePath : "the project";
  sink->line("Streams of the source");
  if (videoStreamCount) {
    std::snprintf(line, sizeof line, "Video streams: %d (%s)", static_cast<int>(videoStreamCount),
                  source);
    sink->line(line);
  }
  if (audioStreamCount) {
    std::snprintf(line, sizeof line, "Audio streams: %d (%s)", static_cast<int>(audioStreamCount),
                  source);
    sink->line(line);
  }
  if (audioTrackCount) {
    std::snprintf(line, sizeof line, "Audio tracks: %d", static_cast<int>(audioTrackCount));
    sink->line(line);
  }
  if (modeNames[0]) {
    sink->line("Possible stream modes");
    // Stops at the first null slot or at the end of the array, since a full list need not have a
    // null behind it.
    for (int i = 0; i < kModeNameSlots && modeNames[i]; ++i) sink->line(modeNames[i]);
  }
  std::snprintf(line, sizeof line, "Source frame rate: %.3f", sourceFrameRate);
  sink->line(line);
  // An exact comparison: only a rate of precisely 25 hides the rate option, while one a little off
  // still prints it.
  if (sourceFrameRate != 25.0) {
    std::snprintf(line, sizeof line, "Rate option: %d", static_cast<int>(rateOption));
    sink->line(line);
  }
  sink->line("----");
  // The same stored constant that matches frame rates scales sizes to kilobytes.
  std::snprintf(line, sizeof line, "Range set: %d, estimated %.0f kB, selection %.0f kB",
                static_cast<int>(rangeSet), fullSizeEstimate * kRateTolerance,
                selectionSizeEstimate * kRateTolerance);
  sink->line(line);
  sink->line("----");
}

void MediaProfile::setProjectProbe(ProjectProbe probe) { g_probe = probe; }
