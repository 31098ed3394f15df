/*
 * Turns a source path into a filled-in profile: the project's entries are gathered into video and
 * audio candidates, like formats are merged, and the longest survivors generally become the target
 * formats. Stream mode, marked range, frame rate, track count and capability bits are then derived
 * from them, in that order, since later steps read and may correct what earlier ones stored.
 * Nested projects go through the same analysis recursively. The remaining functions reopen the
 * project for its range or its further audio streams, the latter relying on the source path and
 * track count the analysis left in the profile.
 */
#include "discwright/profile/ProjectAnalysis.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "discwright/host/MediaReader.h"
#include "discwright/profile/EditLists.h"
#include "discwright/profile/MediaProfile.h"
#include "discwright/profile/ProjectSource.h"
#include "discwright/profile/ProjectText.h"

using namespace media;

namespace {

// One MPEG clip's video or audio as the analysis collects it, with the entry it came from.
struct VideoItem {
  VideoFormat format;
  // Starts as the clip's own length and grows as later clips merge into this item, so it weighs a
  // format and not a single clip.
  double length;
  size_t entry;
};
struct AudioItem {
  AudioFormat format;
  double length;
  // Set when the entry asks for separate audio and the clip isn't LPCM; it keeps the clip from
  // becoming the direct audio source.
  int32_t separate;
  size_t entry;
};

// Same frame type, size, shape and rate: formats that may merge.
bool sameVideoKind(const VideoFormat& a, const VideoFormat& b) {
  return a.mpeg2 == b.mpeg2 && a.width == b.width && a.height == b.height && a.shape == b.shape &&
         SameRate(a.frameRate, b.frameRate);
}

// Equal as whole records, the stream ids and the stream's number set aside.
bool equalVideo(VideoFormat a, VideoFormat b) {
  // Both records arrive by value, so levelling the ids here doesn't touch the caller's.
  a.streamId = b.streamId = kVideoStreamId;
  a.subStream = b.subStream = 0;
  return a == b;
}

// Whether two records merge: equal, or equal once the higher bit rate and the variable
// rate control are given to both (the records are changed as the merge changes them).
// `candidate` receives b's bit rate when b had the variable rate and the higher bit rate.
bool mergeVideo(VideoFormat& a, VideoFormat& b, int32_t* candidate) {
  *candidate = 0;
  if (equalVideo(a, b)) return true;
  if (!sameVideoKind(a, b)) return false;
  // This must be read before the rates are levelled. With a at 4,000,000 and b at a variable
  // 6,000,000 the candidate is 6,000,000; afterwards both records hold that rate and the
  // difference is gone.
  if (b.rateControl && b.bitRate > a.bitRate) *candidate = b.bitRate;
  const int32_t higher = std::max(a.bitRate, b.bitRate);
  a.bitRate = b.bitRate = higher;
  if (a.rateControl || b.rateControl) a.rateControl = b.rateControl = 1;
  // The raised rates stay in both records even when this answers false, which is why a mere
  // question has to go through wouldMerge and its copies.
  return equalVideo(a, b);
}

// Would merge, without changing either.
bool wouldMerge(VideoFormat a, VideoFormat b) {
  int32_t candidate;
  return mergeVideo(a, b, &candidate);
}

bool equalAudio(AudioFormat a, AudioFormat b) {
  a.streamId = b.streamId;
  a.idPending = b.idPending;
  a.audioValueA = b.audioValueA;
  a.audioValueB = b.audioValueB;
  return a == b;
}

// LPCM from a plain PCM clip: 16 bits a sample.
bool isPlainPcm(const AudioFormat& a) {
  // The product is taken in 64 bits so that large header values can't overflow. Two channels at
  // 48,000 Hz give 1,536,000; the second test keeps an empty record, where both sides are 0, from
  // matching.
  return a.bitRate == static_cast<int64_t>(a.channels) * a.sampleRate * 16 && a.bitRate > 0;
}

}  // namespace

// A rate within tolerance becomes the exact constant, so that the analysis can later compare it
// with == to decide on the rate option.
double snapAnalysedRate(double rate) {
  if (SameRate(rate, kNtscRate)) return kNtscRate;
  if (SameRate(rate, kNtscFieldRate)) return kNtscFieldRate;
  if (SameRate(rate, kNtscFilmRate)) return kNtscFilmRate;
  return rate;
}

// Returns 0 only for a title with at least one stream. A missing file leaves the profile
// untouched, but an unreadable or empty project returns 1 with the profile already reset.
int analyseProject(MediaProfile& profile, const char* pathIn) {
  // 1. Nothing changes for a file that does not exist.
  if (!pathIn || !fileExists(pathIn)) return 1;
  // The project's reader, the entries' readers, the track loads and nested projects all
  // look at the same clips: each is examined once in this analysis (the outermost one
  // when nested), and afresh when it changes meanwhile.
  ProbeCacheScope probeCache;
  // The path may be the profile's own source path, which the reset clears.
  const std::string path = pathIn;
  ProjectSource source;
  const bool readable = openProjectSource(path.c_str(), &source);

  // 2. Reset.
  const int32_t option1 = profile.encoderOptions[0];
  profile.audioTrackCount = 0;
  profile.gopOverride[0] = profile.gopOverride[1] = 0;
  profile.videoStreamCount = profile.audioStreamCount = 0;
  profile.video = VideoFormat();
  profile.audio = AudioFormat();
  profile.setSourcePath(nullptr);
  profile.singleSource = 0;
  profile.setSingleSourcePath(nullptr);
  profile.audioSourceSet = 0;
  profile.setAudioSourcePath(nullptr);
  profile.setExtraAudio(nullptr, 0);
  profile.freeSegments();
  // The destructor puts the first encoder option back on every way out, early returns included,
  // whatever the steps in between do to it.
  struct RestoreOption {
    MediaProfile& p;
    int32_t value;
    ~RestoreOption() { p.encoderOptions[0] = value; }
  } restore{profile, option1};

  // 3. The entry count.
  if (!readable || source.entryCount <= 0) {
    profile.rebuildModeNames();
    return 1;
  }
  // 4. The track flags.
  const int32_t* trackFlags = source.trackFlags;

  // 5. The entries.
  std::vector<VideoItem> videos;
  std::vector<AudioItem> audios;
  VideoFormat otherVideo;
  AudioFormat otherAudio;
  // Starting below zero lets a clip of length 0 still supply its format.
  double longestOtherVideo = -1, longestOtherAudio = -1;
  int32_t otherVideoCount = 0, otherAudioCount = 0, pictureCount = 0;
  int32_t channelMask = 0;
  int32_t videoEntries = 0, audioEntries = 0;
  double projectLength = 0;
  for (size_t i = 0; i < source.entries.size(); ++i) {
    if (!source.loaded[i]) continue;
    const ProjectEntry& e = source.entries[i];
    if (e.disabled()) continue;
    const int32_t flags = trackFlags[e.track & 3];
    if (flags & kTrackFlagOff) continue;
    // This comes before the file is opened, so an entry whose clip can't be read still extends the
    // title.
    projectLength = std::max(projectLength, e.end());

    if (isProjectFile(e.file)) {
      // A nested project counts as a clip of another kind: its own analysis gives its
      // formats (a project that contains itself does not analyse).
      MediaProfile nested;
      if (analyseProject(nested, e.file) != 0) continue;
      const double length = e.length();
      if (e.kind != kEntrySound && e.kind != kEntrySoundAlt && nested.videoStreamCount > 0) {
        if (length > longestOtherVideo) {
          longestOtherVideo = length;
          otherVideo = nested.video;
        }
        ++otherVideoCount;
        ++profile.videoStreamCount;
        ++videoEntries;
        // A transition is counted like a still picture: it rules out the single-source case and
        // forces the frame shape in step 7.
        if (e.transition > 0) ++pictureCount;
      }
      if (entryHasAudio(e) && !e.muted() && !(flags & kTrackFlagMuted) && nested.audioStreamCount > 0) {
        if (length > longestOtherAudio) {
          longestOtherAudio = length;
          otherAudio = nested.audio;
        }
        ++otherAudioCount;
        ++profile.audioStreamCount;
        ++audioEntries;
      }
      continue;
    }
    MediaReaderPtr reader(MediaReader::Create());
    if (!reader || !e.file[0] || !reader->Open(e.file, e.kind)) continue;
    const bool mpeg = IsMpegKind(reader->mediaKind());
    const double length = e.length();

    if (e.kind == kEntryPicture || e.kind == kEntryPictureAlt) {
      // A still counts as a video stream but supplies no format. A title of stills alone therefore
      // has video, with the default VideoFormat.
      ++profile.videoStreamCount;
      ++pictureCount;
      continue;
    }
    if (e.kind == kEntryVideo) {
      if (e.videoStream > 0 && e.videoStream != reader->videoStream()) reader->selectVideoStream(e.videoStream);
      VideoFormat format;
      if (reader->videoFormat(&format)) {
        if (mpeg) {
          videos.push_back({format, length, i});
        } else {
          if (length > longestOtherVideo) {
            longestOtherVideo = length;
            otherVideo = format;
          }
          ++otherVideoCount;
        }
        ++profile.videoStreamCount;
        ++videoEntries;
        if (e.transition > 0) ++pictureCount;
      }
    }
    // The audio step.
    if (!entryHasAudio(e) || e.muted() || (flags & kTrackFlagMuted) || reader->audioStreamCount() < 1) continue;
    ++profile.audioStreamCount;
    ++audioEntries;
    if (mpeg) {
      if (e.audioStream > 0) reader->selectAudioStream(e.audioStream);
      AudioItem item{AudioFormat(), length, 0, i};
      reader->audioFormat(&item.format);
      // Separate audio that yields no valid format falls back to the default MPEG audio, so that
      // the clip still takes part in the choice.
      if (e.separateAudio && item.format.formatCode() != kFormatLpcm) {
        item.separate = 1;
        if (!item.format.valid()) item.format.resetToDefaultMpegAudio();
        if (e.channelFlag == 1 || e.channelFlag == 2) {
          if (item.format.formatCode() == kFormatAc3 && item.format.ac3Channels == 6)
            item.format.setAc3Layout(2);
          // The mask gathers the channel flags of separate clips: one clip with flag 1 and another
          // with flag 2 give 3, which step 8 reads as both channels being present.
          channelMask |= e.channelFlag;
        }
      }
      audios.push_back(item);
    } else {
      AudioFormat format;
      if (reader->audioFormat(&format) && length > longestOtherAudio) {
        longestOtherAudio = length;
        otherAudio = format;
      }
      ++otherAudioCount;
    }
  }

  // 6. The length.
  profile.duration = projectLength;
  profile.setHostDuration(projectLength);
  int32_t mode = kModeMpeg2Program;

  // 7. The video.
  if (videos.empty()) {
    if (otherVideoCount > 0) {
      profile.video = otherVideo;
      mode = profile.video.mpeg2 ? kModeMpeg2Program : kModeMpeg1System;
    } else {
      profile.video = VideoFormat();
    }
  } else {
    const size_t n = videos.size();
    std::vector<bool> merged(n, false);
    int32_t bestCandidate = 0;
    long preferred = -1;
    // Each surviving clip absorbs the later ones it merges with and takes over their length. With
    // lengths 10, 5 and 7, where the first and third merge, the items left weigh 17 and 5.
    for (size_t i = 0; i < n; ++i) {
      if (merged[i]) continue;
      for (size_t j = i + 1; j < n; ++j) {
        if (merged[j]) continue;
        int32_t candidate = 0;
        if (!mergeVideo(videos[i].format, videos[j].format, &candidate)) continue;
        videos[i].length += videos[j].length;
        merged[j] = true;
        // Remembers the absorbed clip with the highest variable bit rate; on a tie the earlier one
        // stays.
        if (candidate > bestCandidate) {
          bestCandidate = candidate;
          preferred = static_cast<long>(j);
        }
      }
    }
    // Item 0 is a sound start because only later clips are ever marked as merged.
    size_t main = 0;
    for (size_t k = 1; k < n; ++k) {
      if (merged[k]) continue;
      // The longest item wins, but once the choice has shape 1 only a longer item of shape 1 can
      // replace it.
      if (videos[k].length > videos[main].length &&
          (videos[main].format.shape != 1 || videos[k].format.shape == 1))
        main = k;
    }
    // An MPEG-2 choice of variant 1 gives way to the first surviving item of variant 0 that
    // wouldn't merge with it, whatever that item's length.
    if (videos[main].format.mpeg2 && videos[main].format.variant == 1) {
      for (size_t k = 0; k < n; ++k) {
        if (k == main || merged[k] || videos[k].format.variant != 0) continue;
        if (wouldMerge(videos[k].format, videos[main].format)) continue;
        main = k;
        break;
      }
    }
    // The remembered clip was absorbed, yet it may still become the choice if it merges with the
    // current one. It takes over the merged length so the item stays consistent.
    if (preferred >= 0 && static_cast<size_t>(preferred) != main &&
        wouldMerge(videos[static_cast<size_t>(preferred)].format, videos[main].format)) {
      videos[static_cast<size_t>(preferred)].length = videos[main].length;
      main = static_cast<size_t>(preferred);
    }
    profile.video = videos[main].format;
    profile.video.streamId = kVideoStreamId;
    // Any still or transition forces shape 1, and the else keeps such a title out of the
    // single-source test.
    if (profile.video.shape != 1 && pictureCount > 0) {
      profile.video.shape = 1;
    } else if (videoEntries == 1 && pictureCount == 0) {
      // The single-source test: a title whose one clip already has the target video.
      const ProjectEntry& e = source.entries[videos[main].entry];
      // The order matters: the path is stored only for a clip that fits, and the flag is set only
      // when storing succeeded.
      if (e.file[0] && videoClipFits(e.file, profile.video, e.videoStream) &&
          profile.setSingleSourcePath(e.file)) {
        profile.singleSource = 1;
        ProjectReaderPtr reader(ProjectReader::Create());
        if (reader && reader->Open(e.file) && reader->streamMode() > 0) {
          // The clip's own mode is a proposal; step 10 keeps it only where it suits the chosen
          // audio and video.
          mode = reader->streamMode();
          if (mode == kModeMultiAudio) profile.setMode8Third(reader->mode8Third());
        }
      }
    }
  }
  profile.video.duration = profile.duration;

  // 8. The audio.
  if (!audios.empty()) {
    const size_t n = audios.size();
    std::vector<bool> usable(n, true);
    bool allEqual = true;
    for (const AudioItem& a : audios) allEqual = allEqual && equalAudio(a.format, audios[0].format);
    // Invalid formats are dropped only when clips differ. A lone or uniform invalid format stays
    // in and is replaced near the end if nothing better turns up.
    if (n > 1 && !allEqual)
      for (size_t k = 0; k < n; ++k) usable[k] = audios[k].format.valid();
    for (size_t i = 0; i < n; ++i) {
      if (!usable[i]) continue;
      for (size_t j = i + 1; j < n; ++j) {
        if (!usable[j] || !equalAudio(audios[i].format, audios[j].format)) continue;
        audios[i].length += audios[j].length;
        usable[j] = false;
      }
    }
    // Stays −1 when no item is usable, and the first item is then taken. The strict comparison
    // lets the earlier of two equally long items win.
    long main = -1;
    for (size_t k = 0; k < n; ++k)
      if (usable[k] && (main < 0 || audios[k].length > audios[static_cast<size_t>(main)].length))
        main = static_cast<long>(k);
    const AudioItem& chosen = audios[main < 0 ? 0 : static_cast<size_t>(main)];
    profile.audio = chosen.format;
    const ProjectEntry& e = source.entries[chosen.entry];
    // The clip is named as direct audio source only if it is the sole audio entry, needs no
    // separate handling and fits the chosen format.
    if (audioEntries == 1 && e.file[0] && !chosen.separate &&
        audioClipFits(e.file, profile.audio, e.audioStream) && profile.setAudioSourcePath(e.file))
      profile.audioSourceSet = 1;
    // Mono clips that together carry both channel flags make a stereo title: 1 | 2 gives 3, so
    // channels goes from 1 to 2.
    if (!profile.audioSourceSet && profile.audio.channels == 1 && channelMask == 3) profile.audio.channels = 2;
    profile.audio.duration = profile.duration;
  } else if (otherAudioCount > 0) {
    // Sound from other kinds of clip becomes default MPEG audio, except plain 16-bit PCM in a
    // title without video, which is kept as LPCM.
    if (profile.videoStreamCount > 0 || !isPlainPcm(otherAudio)) {
      profile.audio = AudioFormat();
      profile.audio.resetToDefaultMpegAudio();
    } else {
      profile.audio = otherAudio;
      profile.audio.setFormatCode(kFormatLpcm);
      profile.audio.mpegLayer = 0;
      profile.audio.ac3Channels = 0;
      profile.audio.streamId = kLpcmIdBase;
    }
    profile.audio.duration = profile.duration;
  }

  // 9. The stream-mode names.
  profile.rebuildModeNames();
  if (profile.videoStreamCount + profile.audioStreamCount <= 0) return 1;

  // 10. A title with streams.
  profile.setSourcePath(path.c_str());
  const bool video = profile.videoStreamCount > 0, audio = profile.audioStreamCount > 0;
  if (video && audio) {
    switch (profile.audio.formatCode()) {
      case kFormatLpcm: mode = kModeMpeg2Program; break;
      case kFormatAc3: mode = mode == kModeMultiAudio ? kModeMultiAudio : kModeMpeg2Program; break;
      default:
        if (profile.video.mpeg2) {
          // A mode taken over from a single source survives when it is one of these; otherwise
          // acceptsMode7 decides between the two fallbacks.
          if (mode != kModeMpeg2Program && mode != kModeSvcd && mode != kModeMultiAudio)
            mode = profile.acceptsMode7() ? kModeSvcd : kModeMpeg2Program;
        } else if (mode != kModeMpeg1System && mode != kModeVcd) {
          mode = profile.acceptsMode5() ? kModeVcd : kModeMpeg1System;
        }
        break;
    }
  } else if (video) {
    mode = profile.video.mpeg2 ? kModeMpeg2Video : kModeMpeg1Video;
  } else {
    mode = profile.audio.formatCode();
  }
  profile.setStreamMode(mode);

  // The marked range.
  int64_t first, second;
  if (source.hasRangeText && project_text::parseRange(source.rangeText, &first, &second)) {
    double start = (static_cast<double>(first) - project_text::kProjectTimeOffset) * project_text::kProjectUnit;
    // A start that falls before zero once the offset is removed is moved to 0. A range whose end
    // isn't later than its start is ignored, and the marks stay as the reset left them.
    if (start < 0) start = 0;
    const double end = (static_cast<double>(second) - project_text::kProjectTimeOffset) * project_text::kProjectUnit;
    if (end > start) {
      profile.markStart = start;
      profile.markEnd = end;
    }
  }

  // The frame rate.
  const double stored = project_text::storedFrameRate(source.storedRate);
  const double rate = snapAnalysedRate(stored);
  profile.sourceFrameRate = rate;
  // The exact comparison works because the rate has just been snapped; at any other rate the
  // project's option is dropped.
  profile.rateOption = rate == kNtscRate ? source.rateOption : 0;
  profile.video.rateOption = profile.rateOption;

  // The audio tracks.
  int32_t counted = 0, queried = 0;
  AudioFormat trackAudio;
  bool trackAudioFound = false;
  TrackData track0;
  // Track 0 is loaded ahead because the stream count below needs it even when the track is muted
  // or off and the loop skips it.
  const bool haveTrack0 = loadTrack(&track0, source, 0) > 0;
  for (int n = 0; n < 4; ++n) {
    TrackData track;
    if (n == 0) {
      if (!haveTrack0) continue;
      track = track0;
    } else if (loadTrack(&track, source, n) <= 0) {
      continue;
    }
    if (track.muted() || track.off() || !track.usable()) continue;
    // Two tallies run side by side: audible tracks, and those among them whose sound could be
    // read. The break below adds at most one to the second tally for each track.
    ++counted;
    // The track's sound as it could be carried over: the first clip with sound that opens
    // as an MPEG file (or a nested project).
    AudioFormat record = profile.audio;
    for (const ProjectEntry& e : track.entries) {
      if (!entryHasAudio(e) || !e.file[0]) continue;
      if (entryAudioFormat(e.file, e.audioStream, &record, nullptr, true)) {
        ++queried;
        if (!trackAudioFound) {
          trackAudio = record;
          trackAudioFound = true;
        }
        break;
      }
    }
  }
  if (haveTrack0) {
    AudioFormat ignored;
    // The return value is what counts here; the record it fills is discarded.
    profile.audioTrackCount = pickAudioStream(track0, 2, &ignored);
  }

  // The capability bits.
  int32_t caps = 1;
  bool applied = false;
  // Carrying sound over takes exactly one audible track with readable sound; with two tracks they
  // would have to be mixed, so the audio of step 8 stays.
  if (counted == 1 && queried == 1) {
    if (trackAudio.formatCode() == kFormatAc3) {
      // The base bit 1 stays in each case: 5 is 1 + 4, 3 is 1 + 2 and 9 is 1 + 8. MPEG audio of
      // other layers matches no case, leaving caps at 1 and applied false.
      caps = 5;
      applied = true;
    } else if (trackAudio.formatCode() == kFormatMpegAudio && trackAudio.mpegLayer == 3) {
      caps = 3;
      applied = true;
    } else if (trackAudio.formatCode() == kFormatLpcm) {
      caps = 9;
      applied = true;
    }
    if (applied) {
      trackAudio.duration = profile.duration;
      profile.audio = trackAudio;
      if (profile.audioSourceSet && profile.audioSourcePath[0]) profile.audio.setExternalFile(profile.audioSourcePath);
    }
  }
  // Audio that is still invalid becomes the default, and the direct source is dropped because it
  // would no longer match. The duration is carried across by hand, as the fresh record loses it.
  if (!applied && !profile.audio.valid()) {
    profile.setAudioSourcePath(nullptr);
    profile.audioSourceSet = 0;
    const double d = profile.audio.duration;
    profile.audio = AudioFormat();
    profile.audio.resetToDefaultMpegAudio();
    profile.audio.duration = d;
  }
  if (profile.audio.bitRate == 0) profile.audio.bitRate = 224000;
  // Step 10 chose the mode from the audio of step 8, which the track's own sound has just
  // replaced, so AC-3 and LPCM have to be checked against the mode once more.
  if (applied && video) {
    int32_t m = profile.streamMode;
    if (caps & kCapAc3) {
      if (m != kModeMpeg2Program && m != kModeMultiAudio) m = kModeMpeg2Program;
    } else if ((caps & kCapLpcm) && m != kModeMpeg2Program) {
      m = kModeMpeg2Program;
    }
    if (m != profile.streamMode) profile.setStreamMode(m);
  }
  // This follows the mode correction, which applies only to titles with video; a title without
  // video gets the LPCM bit whatever its sound.
  if (!video) caps |= kCapLpcm;
  profile.setCapabilities(caps);
  profile.hostFlag = static_cast<int32_t>(host_settings::value(524));
  return 0;
}

void readRange(MediaProfile& profile, const char* path, int set) {
  if (!set) {
    profile.setRangeStart(0);
    profile.setRangeEnd(0);
    profile.rangeSet = 0;
    return;
  }
  ProbeCacheScope probeCache;
  ProjectSource source;
  int64_t first, second;
  // Any failure up to the range setters returns with the previous range and selection intact; only
  // a zero set clears the range.
  if (!path || !isProjectFile(path) || !openProjectSource(path, &source) || !source.hasRangeText ||
      !project_text::parseRange(source.rangeText, &first, &second))
    return;
  // Unlike the marks in analyseProject, these times keep the project offset, and a negative start
  // rejects the range instead of being moved to 0.
  const double start = static_cast<double>(first) * project_text::kProjectUnit;
  const double end = static_cast<double>(second) * project_text::kProjectUnit;
  if (!(end > start) || start < 0) return;
  if (!profile.setRangeStart(start) || !profile.setRangeEnd(end)) return;
  profile.rangeSet = 1;
  profile.selectionStart = start;
  // The fallback keeps the division below from running with a zero rate. Only the selection's end
  // is shifted: at a rate of 25 it lies a twenty-fifth of the offset before the range's end.
  const double rate = profile.sourceFrameRate > 0 ? profile.sourceFrameRate : kNtscRate;
  profile.selectionEnd = end - project_text::kProjectTimeOffset / rate;
}

// ---- the profile's operations that the analysis serves

int MediaProfile::openSource(const char* path) { return analyseProject(*this, path) == 0 ? 1 : 0; }

void MediaProfile::collectExtraAudio() {
  if (audioTrackCount <= 0 || !sourcePath[0]) return;
  ProbeCacheScope probeCache;
  ProjectSource source;
  TrackData track;
  if (!openProjectSource(sourcePath, &source) || loadTrack(&track, source, 0) <= 0) return;
  std::vector<AudioFormat> list;
  // The main audio goes first, and each record gets its stream id right after being added, because
  // the id must differ from those already in the list.
  list.push_back(audio);
  assignStreamId(list.data(), 1);
  // Streams count from 1 and the main one is already in, so the loop starts at 2. A count of 3
  // tries streams 2 and 3; the list stops at 8 records.
  for (int32_t i = 2; audioTrackCount > 1 && i <= audioTrackCount && list.size() < 8; ++i) {
    AudioFormat format = audio;
    TrackData copy = track;
    // A result below i means the track has no such stream, and the number is skipped. Both the
    // record and the track are fresh copies, so one pass can't affect the next.
    if (pickAudioStream(copy, i, &format) >= i) {
      list.push_back(format);
      assignStreamId(list.data(), static_cast<int32_t>(list.size()));
    }
  }
  // A list holding just the main stream isn't stored; extraAudioList then answers with the
  // profile's own audio record, and repeats the collection on its next call.
  if (list.size() > 1) setExtraAudio(list.data(), static_cast<int32_t>(list.size()));
}

const AudioFormat* MediaProfile::extraAudioList(int32_t* count) {
  int32_t stored = 0;
  storedExtraAudio(&stored);
  if (stored <= 0) collectExtraAudio();
  const AudioFormat* list = storedExtraAudio(&stored);
  if (stored > 0) {
    if (count) *count = stored;
    return list;
  }
  if (audioStreamCount > 0) {
    if (count) *count = 1;
    // This points into the profile itself, so later changes to the audio record show through it,
    // and the caller must not free it.
    return &audio;
  }
  if (count) *count = 0;
  return nullptr;
}
