/*
 * Opens a single clip, or a project or MPEG file as a whole, and answers questions about the
 * streams inside. ClipReader probes one file and keeps a selected video and audio stream.
 * ProjectFileReader sends a path either to OpenProject, which walks the entries and opens nested
 * projects with further readers, or to OpenMpegFile, which presents the file as a project of one
 * entry. Both fill one ContentSummary, from which the stream mode and then the extension are
 * derived, in that order. A failed Open leaves the reader closed and empty.
 */
#include "editor/media/ffmpeg/Readers.h"

#include <cmath>
#include <cstring>
#include <new>

#include "editor/media/ffmpeg/CanonicalPath.h"

MediaReader* MediaReader::Create() { return new (std::nothrow) media::ClipReader(); }
ProjectReader* ProjectReader::Create() { return new (std::nothrow) media::ProjectFileReader(); }

namespace media {

namespace {

// The buffer must also hold the terminating zero, so "mpg" needs a cap of 4. With a cap of 3 the
// caller gets an empty string and false, not a cut-off name.
bool CopyText(const std::string& text, char* buffer, size_t cap) {
  if (!buffer || cap == 0) return false;
  if (text.size() >= cap) {
    buffer[0] = '\0';
    return false;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

template <class Stream>
int32_t SelectStream(const std::vector<Stream>& streams, bool programStream, int32_t which) {
  // Ordinals from 1 are tried before stream ids. With streams of ids 0xC0 and 0xC1 in a program
  // stream, 2 and 0xC1 both give 2, while 3 gives 0, which callers take as no match.
  if (which >= 1 && which <= static_cast<int32_t>(streams.size())) return which;
  if (programStream && which >= 0x80 && which <= 0xEF) {
    for (size_t i = 0; i < streams.size(); ++i) {
      if (streams[i].streamId == which) return static_cast<int32_t>(i) + 1;
    }
  }
  return 0;
}

bool NeedsVideo(int32_t mode) { return mode == kEntryVideo || mode == kEntryPicture || mode == kEntryPictureAlt; }
bool NeedsAudio(int32_t mode) { return mode == kEntrySound || mode == kEntrySoundAlt; }

// Program-stream ids for streams that carry none (elementary files, other containers),
// numbered within each family in order: 0xC0 MPEG audio, 0x80 AC-3, 0xA0 LPCM.
void NumberAudioStreams(std::vector<AudioStreamInfo>* streams) {
  int32_t mpeg = 0, ac3 = 0, lpcm = 0;
  for (AudioStreamInfo& a : *streams) {
    if (a.codec == AudioCodec::kAc3) {
      // The mask keeps each family inside its own id range by wrapping, so a ninth AC-3 stream
      // gets 0x80 again. AC-3, MPEG, AC-3 in that order become 0x80, 0xC0, 0x81.
      a.streamId = 0x80 + (ac3++ & 7);
    } else if (a.codec == AudioCodec::kPcm) {
      a.streamId = 0xA0 + (lpcm++ & 7);
    } else {
      a.streamId = 0xC0 + (mpeg++ & 31);
    }
  }
}

int64_t Milliseconds(double seconds) {
  // Written as a negated test so that NaN also gives 0. Other values round to the nearest
  // millisecond, 1.2346 s to 1235, and the limit is applied while still a double, because casting
  // a too large double to int64_t is undefined.
  if (!(seconds > 0)) return 0;
  const double ms = std::floor(seconds * 1000.0 + 0.5);
  return ms > static_cast<double>(kMaxProjectTimeMs) ? kMaxProjectTimeMs : static_cast<int64_t>(ms);
}

std::string OwnExtension(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t separator = path.find_last_of("/\\");
  // A dot before the last separator belongs to a directory: "a.b/clip" has no extension. An empty
  // result makes Open fall back to the extension of the stream mode, as does one longer than 8
  // characters.
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return std::string();
  std::string ext = path.substr(dot + 1);
  return ext.size() <= 8 ? ext : std::string();
}

}  // namespace

// ---- ClipReader

bool ClipReader::Open(const char* file, int32_t mode) {
  Close();
  if (mode < kOpenAny || mode > kEntryPictureAlt) return false;
  // Probed into a local, so that clip_ stays empty if the probe fails or the mode needs a stream
  // the file lacks.
  ClipInfo clip;
  // Nothing thrown leaves the library: running out of memory reads as a missing clip.
  try {
    if (!ProbeClip(file, &clip)) return false;
  } catch (...) {
    return false;
  }
  if ((NeedsVideo(mode) && clip.video.empty()) || (NeedsAudio(mode) && clip.audio.empty())) return false;
  clip_ = std::move(clip);
  open_ = true;
  // Stream numbers count from 1 and 0 means none; selectedVideo and selectedAudio subtract 1 to
  // index the vectors.
  video_ = clip_.video.empty() ? 0 : 1;
  audio_ = clip_.audio.empty() ? 0 : 1;
  return true;
}

void ClipReader::Close() {
  clip_ = ClipInfo();
  open_ = false;
  video_ = audio_ = 0;
}

bool ClipReader::selectVideoStream(int32_t which) {
  // A number that matches nothing leaves the earlier selection in place. On a closed reader the
  // list is empty, so the call fails.
  const int32_t n = SelectStream(clip_.video, clip_.kind == kKindMpegProgram, which);
  if (!n) return false;
  video_ = n;
  return true;
}

bool ClipReader::selectAudioStream(int32_t which) {
  const int32_t n = SelectStream(clip_.audio, clip_.kind == kKindMpegProgram, which);
  if (!n) return false;
  audio_ = n;
  return true;
}

// ---- stream modes

int32_t StreamModeOf(const ContentSummary& s) {
  const bool audio = !s.audio.empty();
  const AudioCodec first = audio ? s.audio[0].codec : AudioCodec::kOther;
  if (s.hasVideo && audio) {
    // The first audio stream decides, and its codec is tested before the video's. MPEG-2 with two
    // AC-3 streams is therefore 6, with two MPEG audio streams 8, and MPEG-1 with MPEG audio 4.
    if (first == AudioCodec::kPcm || first == AudioCodec::kAc3) return 6;
    if (!s.mpeg2) return 4;
    return s.audio.size() > 1 ? 8 : 6;
  }
  if (s.hasVideo) return s.mpeg2 ? 3 : 2;
  if (audio) {
    if (first == AudioCodec::kAc3) return 9;
    if (first == AudioCodec::kPcm) return 10;
    return 1;
  }
  return 0;
}

const char* ExtensionOfMode(int32_t mode, const ContentSummary& s) {
  switch (mode) {
    case 1: return !s.audio.empty() && s.audio[0].codec == AudioCodec::kMp3 ? "mp3" : "mp2";
    case 2: return "m1v";
    case 3: return "m2v";
    // StreamModeOf returns neither 5 nor 7, but a caller passing them gets an answer too.
    case 4: case 5: case 6: case 7: case 8: return "mpg";
    case 9: return "ac3";
    case 10: return "wav";
    default: return "";
  }
}

// ---- ProjectFileReader

bool ProjectFileReader::Open(const char* path) {
  Close();
  // Close does not touch this flag, so it is reset here; otherwise a refusal from an earlier Open
  // would be reported for this one.
  refusedNesting_ = false;
  if (!path || !*path || std::strlen(path) >= kProjectPathCapacity) return false;
  try {
    open_ = IsProjectPath(path) ? OpenProject(path) : OpenMpegFile(path);
  } catch (...) {
    open_ = false;  // nothing thrown leaves the library
  }
  if (!open_) {
    const bool refused = refusedNesting_;
    Close();
    refusedNesting_ = refused;
    return false;
  }
  mode_ = StreamModeOf(summary_);
  // Only OpenMpegFile sets an extension, the file's own. A project always takes the one of its
  // mode, so the mode must be known first.
  if (extension_.empty()) extension_ = ExtensionOfMode(mode_, summary_);
  return true;
}

void ProjectFileReader::Close() {
  // Several getters, such as length and missingCount, read these members without testing open_, so
  // a half-filled summary must be wiped after a failed Open too.
  project_ = ProjectFile();
  summary_ = ContentSummary();
  extension_.clear();
  mode_ = 0;
  length_ = 0;
  open_ = false;
}

void ProjectFileReader::AddClip(const ProjectEntry& entry, const ClipInfo& clip) {
  if (NeedsVideo(entry.kind) && !clip.video.empty()) {
    int32_t n = SelectStream(clip.video, clip.kind == kKindMpegProgram, entry.videoStream);
    // A stream number that matches nothing falls back to the first stream.
    const VideoStreamInfo& v = clip.video[n ? n - 1 : 0];
    if (!summary_.hasVideo) {
      // The first video clip settles codec and stream id. mpegVideo starts true here and a single
      // later clip of another kind clears it for good.
      summary_.hasVideo = true;
      summary_.mpegVideo = true;
      summary_.mpeg2 = v.codec != VideoCodec::kMpeg1;
      summary_.videoStreamId = v.streamId ? v.streamId : 0xE0;
    }
    if (!IsMpegKind(clip.kind)) summary_.mpegVideo = false;
  }
  // Indexed without a test, so entry.track must lie within the project's tracks.
  const ProjectTrack& track = project_.tracks[entry.track];
  const bool trackMuted = track.present && (track.flags & kTrackFlagMuted);
  const bool wantsAudio = entry.kind == kEntryVideo ? entry.hasAudio != 0 : NeedsAudio(entry.kind);
  if (wantsAudio && !trackMuted && !entry.muted() && !entry.exclude) {
    // Stream i of the project is stream i of the first clip that has i streams.
    for (size_t i = summary_.audio.size(); i < clip.audio.size(); ++i) {
      summary_.audio.push_back(clip.audio[i]);
    }
  }
}

bool ProjectFileReader::OpenProject(const std::string& path) {
  if (LoadProjectFile(path.c_str(), &project_) != ProjectStatus::kOk) return false;
  // Held until this function returns, so it is in place while nested readers open their own
  // projects further down.
  ProjectChainGuard guard(CanonicalPath(path));
  if (!guard.entered()) {
    refusedNesting_ = true;
    return false;
  }
  int64_t endMs = 0;
  for (int32_t n = 0; n < project_.entryCount; ++n) {
    const ProjectEntry* e = project_.entry(n);
    if (!e || e->disabled()) continue;
    const ProjectTrack& track = project_.tracks[e->track];
    if (track.present && (track.flags & kTrackFlagOff)) continue;
    // Counted before the file test, so an entry without a file still lengthens the project.
    if (e->endMs > endMs) endMs = e->endMs;
    if (!e->file[0]) continue;
    const std::string file = ResolveProjectPath(e->file, path);
    // A file used by several entries is listed once.
    auto noteMissing = [&](const std::string& name) {
      for (const std::string& m : summary_.missing) {
        if (m == name) return;
      }
      summary_.missing.push_back(name);
    };
    if (IsProjectPath(file.c_str())) {
      ProjectFileReader nested;
      if (!nested.Open(file.c_str())) {
        // A project within itself fails the whole walk; a missing one is only missing.
        if (nested.refusedNesting()) {
          // Each outer reader sees the flag on its nested reader and fails in turn, so the refusal
          // travels up to the outermost Open.
          refusedNesting_ = true;
          return false;
        }
        noteMissing(file);
        continue;
      }
      for (const std::string& m : nested.summary_.missing) noteMissing(m);
      // The nested project's summary is dressed up as a clip, so that AddClip applies the same
      // stream choice and mute rules to it.
      ClipInfo asClip;
      asClip.kind = nested.summary_.mpegVideo ? kKindMpegProgram : kKindOtherVideo;
      if (nested.summary_.hasVideo) {
        VideoStreamInfo v;
        v.codec = nested.summary_.mpeg2 ? VideoCodec::kMpeg2 : VideoCodec::kMpeg1;
        v.streamId = nested.summary_.videoStreamId;
        asClip.video.push_back(v);
      }
      asClip.audio = nested.summary_.audio;
      AddClip(*e, asClip);
      continue;
    }
    ClipInfo clip;
    if (!ProbeClip(file.c_str(), &clip)) {
      noteMissing(file);
      continue;
    }
    AddClip(*e, clip);
  }
  // Ids gathered from different clips can collide, say two streams of 0xC0, so they are all given
  // anew once the list is complete.
  NumberAudioStreams(&summary_.audio);
  // A length stored in the project wins over the latest entry end. With none stored and a last end
  // of 90500 ms the length is 90.5 s.
  length_ = (project_.lengthMs > 0 ? project_.lengthMs : endMs) * 0.001;
  return true;
}

bool ProjectFileReader::OpenMpegFile(const std::string& path) {
  ClipInfo clip;
  if (!ProbeClip(path.c_str(), &clip) || !IsMpegKind(clip.kind)) return false;
  summary_.hasVideo = !clip.video.empty();
  summary_.mpegVideo = summary_.hasVideo;
  if (summary_.hasVideo) {
    summary_.mpeg2 = clip.video[0].codec != VideoCodec::kMpeg1;
    summary_.videoStreamId = clip.video[0].streamId ? clip.video[0].streamId : 0xE0;
  }
  summary_.audio = clip.audio;
  // Streams of a program stream keep the ids they were read with.
  if (clip.kind != kKindMpegProgram) NumberAudioStreams(&summary_.audio);

  // A made-up entry covering the whole file lets entryCount and loadEntry serve it like a project.
  ProjectEntry e;
  e.kind = summary_.hasVideo ? kEntryVideo : kEntrySound;
  e.hasAudio = clip.audio.empty() ? 0 : 1;
  e.endMs = Milliseconds(clip.length);
  std::memcpy(e.file, path.c_str(), path.size() + 1);  // shorter than the capacity (Open)
  project_.entryCount = 1;
  project_.lengthMs = e.endMs;
  project_.entries.assign(1, e);
  project_.entryState.assign(1, 1);
  // The length keeps the probe's precision, while the entry's end is rounded to milliseconds.
  length_ = clip.length;
  extension_ = OwnExtension(path);
  return true;
}

bool ProjectFileReader::loadEntry(int32_t n, ProjectEntry* out) const {
  const ProjectEntry* e = open_ ? project_.entry(n) : nullptr;
  if (!e || !out) return false;
  *out = *e;
  return true;
}

bool ProjectFileReader::ownExtension(char* buffer, size_t cap) const {
  return open_ && CopyText(extension_, buffer, cap);
}

bool ProjectFileReader::missingFile(int32_t i, char* buffer, size_t cap) const {
  if (i < 0 || i >= missingCount()) return false;
  return CopyText(summary_.missing[i], buffer, cap);
}

}  // namespace media
