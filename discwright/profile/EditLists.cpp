/*
 * Works out, for each stretch of a project's picture or sound, whether the source stream can be
 * copied, must be re-encoded or is a gap. loadTrack picks the entries of one track, trackEditList
 * lays them out on the frame grid, and videoTrackList and audioTrackList test the pieces against
 * the target format. The builders that take a project path run these steps per track and join the
 * lists with mergeEditLists; the meters turn a list into shares of the title's length. List times
 * are in seconds from 0. A null list stands for nothing usable, a failed open included.
 */
#include "discwright/profile/EditLists.h"

#include <algorithm>
#include <cmath>

#include "discwright/host/MediaReader.h"
#include "discwright/profile/MediaProfile.h"
#include "discwright/profile/ProjectAnalysis.h"
#include "discwright/profile/ProjectSource.h"
#include "discwright/profile/ProjectText.h"

using namespace media;

namespace {

constexpr double kEpsilon = kRateTolerance;

bool isSound(int32_t kind) { return kind == kEntrySound || kind == kEntrySoundAlt; }

// The rate a track loads with: 30000/1001 or 25 when within ε, else the rate as stored.
double snapLoadRate(double rate) {
  if (SameRate(rate, kNtscRate)) return kNtscRate;
  if (SameRate(rate, kPalRate)) return kPalRate;
  return rate;
}

bool acceptedByTrack(int32_t type, int32_t kind) {
  switch (type) {
    case kTrackMainVideo: return kind == kEntryVideo || kind == kEntryPicture || kind == kEntryPictureAlt;
    case kTrackOverlay: return kind >= kEntryPicture && kind <= kEntryPictureAlt;
    default: return kind == kEntryVideo || isSound(kind);
  }
}

// Whether the source file behind a segment opens as sound and how long it is.
bool audioLength(const std::string& file, int32_t stream, double* length) {
  AudioFormat format;
  return entryAudioFormat(file.c_str(), stream, &format, length);
}

// The chain of nested projects walked on this thread: entered around every walk into a
// nested project, so a project that contains itself ends instead of recursing.
class NestedWalk {
 public:
  explicit NestedWalk(const std::string& project) : guard_(chainPath(project)) {}
  bool entered() const { return guard_.entered(); }

 private:
  ProjectChainGuard guard_;
};

}  // namespace

// ---- records

bool TrackData::passesCheck() const {
  if (type < 1 || type > 5 || number < 0 || number > 3 || !(rate > 0) || rate > kMaxFrameRate) return false;
  int64_t lastStart = 0;
  for (const ProjectEntry& e : entries) {
    // Starts must not go backwards, and the first must not lie below 0. Overlaps are allowed, as a
    // transition needs them: entries at 0 to 5000 and 4000 to 9000 ms pass.
    if (e.track != number || e.endMs < e.startMs || e.startMs < lastStart) return false;
    if (!acceptedByTrack(type, e.kind)) return false;
    lastStart = e.startMs;
  }
  return true;
}

double EditListData::totalLength() const {
  if (segments.empty()) return 0;
  const TimelineSegment& last = segments.back();
  return last.start + last.length;
}

void EditListData::append(TimelineSegment s) {
  // Whatever start the caller set is overwritten with the current end, so appended segments join
  // without a hole.
  s.start = totalLength();
  segments.push_back(std::move(s));
}

double wholeFrames(double t, double frameLength) {
  if (!(frameLength > 0)) return t;
  // Rounds to the nearest frame: 1.03 s at 0.04 s per frame is 25.75 frames, which gives 26 and so
  // 1.04 s.
  return std::floor(t / frameLength + 0.5) * frameLength;
}

double audioFrameLength(const AudioFormat& audio) {
  const double fs = audio.sampleRate > 0 ? audio.sampleRate : 48000;
  switch (audio.formatCode()) {
    case kFormatAc3: return 1536.0 / fs;
    case kFormatLpcm: return 1.0 / 600.0;
    default: return (audio.mpegLayer == 1 ? 384.0 : 1152.0) / fs;
  }
}

// ---- tracks

int32_t loadTrack(TrackData* track, const ProjectSource& source, int n) {
  *track = TrackData();
  if (n < 0 || n > 3 || !source.trackPresent[n]) return 0;
  const project_text::TrackHeader& header = source.tracks[n];
  if (header.flags & kTrackFlagOff) return 0;
  const bool muted = (header.flags & kTrackFlagMuted) != 0;
  // A muted track is of use only for its picture, so a muted track of another type is dropped. The
  // main track stays and its entries are flagged muted below, which turns their sound into gaps.
  if (muted && header.type != kTrackMainVideo) return 0;
  const double rate = snapLoadRate(project_text::storedFrameRate(source.storedRate));

  std::vector<ProjectEntry> taken;
  std::vector<double> rates;
  // header.clips limits the entries taken, not those looked at, so skipped entries do not use it
  // up.
  for (size_t i = 0; i < source.entries.size() && static_cast<int32_t>(taken.size()) < header.clips; ++i) {
    if (!source.loaded[i]) continue;
    ProjectEntry e = source.entries[i];
    if (e.track != n || e.disabled()) continue;
    if (e.file[0] && !fileExists(e.file)) continue;
    if (!acceptedByTrack(header.type, e.kind)) continue;
    double entryRate = rate;
    if (header.type == kTrackMainVideo && e.file[0] && !isProjectFile(e.file)) {
      MediaReaderPtr reader(MediaReader::Create());
      VideoFormat format;
      if (reader && reader->Open(e.file, e.kind) && reader->videoFormat(&format) && format.frameRate > 0)
        entryRate = format.frameRate;
    }
    if (muted) e.flags |= kEntryFlagMuted;
    taken.push_back(e);
    rates.push_back(entryRate);
  }
  if (taken.empty()) return 0;
  track->number = n;
  track->type = header.type;
  track->flags = header.flags;
  track->rate = rate;
  track->entries = std::move(taken);
  track->entryRates = std::move(rates);
  for (const ProjectEntry& e : track->entries) {
    if (!entryHasAudio(e) || !e.file[0]) continue;
    AudioFormat format;
    if (entryAudioFormat(e.file, e.audioStream, &format, nullptr)) {
      track->audioMark = true;
      break;
    }
  }
  return static_cast<int32_t>(track->entries.size());
}

int32_t loadTrack(TrackData* track, const char* projectPath, int n) {
  ProjectSource source;
  if (!openProjectSource(projectPath, &source)) {
    *track = TrackData();
    return 0;
  }
  return loadTrack(track, source, n);
}

double trackEnd(const TrackData& track) {
  // The last entry in order that counts decides, not the greatest end. Muted or excluded sound
  // does not lengthen the track; a muted video clip still does.
  for (size_t i = track.entries.size(); i-- > 0;) {
    const ProjectEntry& e = track.entries[i];
    if (e.disabled()) continue;
    if (isSound(e.kind) && (e.exclude || e.muted())) continue;
    return e.end();
  }
  return 0;
}

double projectLength(const char* projectPath) {
  ProjectSource source;
  if (!openProjectSource(projectPath, &source)) return 0;
  double length = 0;
  for (int n = 0; n < 4; ++n) {
    TrackData track;
    if (loadTrack(&track, source, n) > 0) length = std::max(length, trackEnd(track));
  }
  return length;
}

// ---- segments of one track

namespace {

// The kind an entry's own segment takes.
int32_t entryKind(const ProjectEntry& e, bool forAudio) {
  if (!forAudio) return e.needsReencode() ? Segment::kReencode : Segment::kPassThrough;
  // A muted clip gives silence.
  if (e.muted()) return Segment::kGap;
  bool qualifies;
  if (!e.separateAudio) {
    qualifies = true;
  } else if (e.transition <= 0) {
    // Without a transition, sound kept apart from the picture can be copied only when its stream
    // id lies in the LPCM range; other ids are re-encoded.
    qualifies = e.audioStream >= kLpcmIdBase && e.audioStream < kLpcmIdBase + kIdsPerFamily;
  } else {
    // With its transition cleared the entry still takes its sound from elsewhere.
    qualifies = false;
  }
  // A changed volume is a change of the sound: it is re-encoded.
  if (qualifies && e.volume != 100) qualifies = false;
  if (!qualifies) return Segment::kReencode;
  return entryHasAudio(e) ? Segment::kPassThrough : Segment::kGap;
}

TimelineSegment segmentOf(const ProjectEntry& e, int32_t kind, double in, double length) {
  // start and nested are not set here: append() sets the start, and videoTrackList or
  // audioTrackList marks nested projects.
  TimelineSegment s;
  s.kind = kind;
  s.in = in;
  s.length = length;
  s.file = e.file;
  s.videoStream = e.videoStream;
  s.audioStream = e.audioStream;
  s.value = e.channelFlag;
  s.volume = e.volume;
  return s;
}

}  // namespace

// Walks the entries in order with p as the end of the list so far. Holes become gaps, overlaps are
// cut from the later entry, and an entry with a transition gives two pieces: its own part up to
// the next entry's start, then the overlap. With entries at 0 to 10 and 8 to 20 s and a transition
// on the first, the list is 0 to 8, the transition 8 to 10, then 10 to 20, where the second entry
// starts 2 s further into its clip.
EditListDataPtr trackEditList(const TrackData& track, double frameLength, bool forAudio) {
  // 1. The entries that take part; removing one clears the transition into the next.
  std::vector<ProjectEntry> entries = track.entries;
  int32_t trackFlags = track.flags;
  bool removed = false;
  // Runs backwards so that an erase does not shift entries still to be visited; the next entry,
  // whose mark is cleared, has then already been judged.
  for (size_t i = entries.size(); i-- > 0;) {
    const ProjectEntry& e = entries[i];
    bool drop = e.disabled() || (forAudio && !entryHasAudio(e)) || (!forAudio && isSound(e.kind));
    if (!drop) continue;
    if (i + 1 < entries.size()) entries[i + 1].flags &= ~kTransitionInMark;
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
    removed = true;
  }
  if (entries.empty()) return nullptr;
  if (removed || entries.front().startMs != 0) trackFlags &= ~kLeadInMark;

  auto list = std::make_unique<EditListData>();
  // Without a usable frame length the list keeps its own default, and fl follows it. If that is
  // not above zero, times are not rounded and kEpsilon stands in for both half a frame and one.
  if (frameLength > 0) list->frameLength = frameLength;
  const double fl = list->frameLength;
  const double half = fl > 0 ? fl / 2 : kEpsilon;
  const double one = fl > 0 ? fl : kEpsilon;
  auto frames = [&](double t) { return wholeFrames(t, fl); };
  auto atLeastOne = [&](double t) { return std::max(frames(t), one); };

  double p = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    ProjectEntry& e = entries[i];
    const ProjectEntry* next = i + 1 < entries.size() ? &entries[i + 1] : nullptr;
    double in = frames(e.inPoint());
    double start = frames(e.start());
    double end = frames(e.end());
    double transIn = e.transInMs * 0.001;
    double transOut = e.transOutMs * 0.001;
    if (i > 0 && end <= p + kEpsilon) continue;
    if (std::fabs(end - start) < half) end = start + one;

    if (start - p >= half) {
      // A joined entry leaves no gap: its start moves back to p, and its segment grows by the
      // hole. With p at 4 and an entry at 4.2 to 10 s, a joined entry gives one segment of 6 s, an
      // unjoined one a 0.2 s gap and 5.8 s of clip. The first entry gets the gap whatever its
      // marks.
      const bool joins = (trackFlags & kLeadInMark) || (e.flags & kTransitionInMark);
      if (i == 0 || !joins) {
        TimelineSegment gap;
        gap.kind = Segment::kGap;
        gap.length = atLeastOne(start - p);
        list->append(gap);
        p += gap.length;
      }
      start = p;
    } else if (p - start > fl * kOverlapFrames) {
      // The part already covered is cut from the front. With p at 10, a start of 9.6 and an in
      // point of 2, the clip goes on from 2.4, and transIn loses the same 0.4 s.
      const double d = frames(p - start);
      in += d;
      transIn = std::max(0.0, transIn - d);
      start = p;
    }

    double segmentEnd = end;
    const bool intoNext = e.transition > 0 && next != nullptr;
    if (intoNext) {
      // The entry's own part stops where the next begins, and the overlap becomes the transition
      // piece. transOut loses the overlap: an end of 10, a next start of 8 and a transOut of 3
      // leave 1.
      segmentEnd = frames(next->start());
      transOut = std::max(0.0, transOut - std::max(0.0, end - segmentEnd));
    }
    if (segmentEnd - p >= half) {
      TimelineSegment s = segmentOf(e, entryKind(e, forAudio), in, atLeastOne(segmentEnd - p));
      if (transIn > 0 || transOut > 0) {
        s.transIn = transIn;
        s.transOut = transOut;
      }
      list->append(s);
      p += s.length;
      in += s.length;
    }
    if (!intoNext) continue;

    // The transition into the next entry.
    const double length = frames(end - segmentEnd);
    if (length < half) continue;
    if (!forAudio) {
      list->append(segmentOf(e, Segment::kReencode, in, length));
    } else if (!entryHasAudio(e) && !entryHasAudio(*next)) {
      TimelineSegment gap = segmentOf(e, Segment::kGap, in, length);
      list->append(gap);
    } else if (e.separateAudio) {
      list->append(segmentOf(e, Segment::kReencode, in, length));
    } else {
      // Value 1 gives silence, 4 copies this entry's sound, 5 copies the next entry's sound from
      // its in point, 3 changes over halfway, and other values re-encode.
      switch (e.audioTransition) {
        case 1: list->append(segmentOf(e, Segment::kGap, in, length)); break;
        case 4: list->append(segmentOf(e, Segment::kPassThrough, in, length)); break;
        case 5: list->append(segmentOf(*next, Segment::kPassThrough, frames(next->inPoint()), length)); break;
        case 3: {
          // The first half (rounded up) from this entry, the rest from the next one, which
          // continues where its first frames would have played.
          const long n = fl > 0 ? std::lround(length / fl) : 1;
          // For a transition of 5 frames the first part takes (5 + 1) / 2 = 3 frames and the
          // second 2. The second starts 3 frames past the next entry's in point.
          const double first = fl > 0 ? static_cast<double>((n + 1) / 2) * fl : length;
          const double second = length - first;
          list->append(segmentOf(e, Segment::kPassThrough, in, first));
          if (second >= half)
            list->append(segmentOf(*next, Segment::kPassThrough, frames(next->inPoint()) + first, second));
          break;
        }
        default: list->append(segmentOf(e, Segment::kReencode, in, length)); break;
      }
    }
    // Read back from the list so that the position matches the pieces really appended. It now lies
    // past the next entry's start, and the overlap branch above cuts that entry's front once the
    // difference exceeds kOverlapFrames frames.
    p = list->totalLength();
  }
  if (list->segments.empty()) return nullptr;
  return list;
}

EditListDataPtr videoTrackList(const TrackData& track, const VideoFormat& video) {
  if (track.type != kTrackMainVideo && track.type != kTrackOverlay) return nullptr;
  if (!(video.frameRate > 0)) return nullptr;
  EditListDataPtr list = trackEditList(track, 1.0 / video.frameRate, false);
  if (!list) return nullptr;
  for (TimelineSegment& s : list->segments) {
    if (s.kind != Segment::kPassThrough) continue;
    if (!videoClipFits(s.file.c_str(), video, s.videoStream)) {
      s.kind = Segment::kReencode;
    } else if (isProjectFile(s.file.c_str())) {
      // meter() looks inside pieces marked nested to see how much of them is really a copy.
      s.nested = true;
    }
  }
  list->finish();
  return list;
}

EditListDataPtr audioTrackList(const TrackData& track, const AudioFormat& audio) {
  const double fl = audioFrameLength(audio);
  EditListDataPtr list = trackEditList(track, fl, true);
  if (!list) return nullptr;
  for (TimelineSegment& s : list->segments) {
    if (s.kind == Segment::kGap) continue;
    double length = 0;
    // Runs for re-encoded pieces as well as copies: sound that cannot be opened gives silence
    // either way.
    if (!audioLength(s.file, s.audioStream, &length)) {
      s.kind = Segment::kGap;
      continue;
    }
    // Makes a gap of a piece that starts after the sound has ended and runs at least a frame
    // beyond it. With 60 s of sound, a 5 s piece from 61 becomes a gap; one from 58 stays, though
    // its last 3 s have no sound.
    if (s.in + s.length >= length + fl && s.in > length) {
      s.kind = Segment::kGap;
      continue;
    }
    if (s.kind != Segment::kPassThrough) continue;
    if (!audioClipFits(s.file.c_str(), audio, s.audioStream)) {
      s.kind = Segment::kReencode;
    } else if (isProjectFile(s.file.c_str())) {
      s.nested = true;
    }
  }
  list->finish();
  return list;
}

// ---- pass-through tests

namespace {

// The video format a nested project is written with, when it analyses.
bool nestedVideoFormat(const char* file, VideoFormat* out) {
  MediaProfile nested;
  if (analyseProject(nested, file) != 0 || nested.videoStreamCount <= 0) return false;
  *out = nested.video;
  return true;
}

}  // namespace

// True when the clip's video can be copied into the target as it is: same frame rate within
// tolerance, same shape, size and MPEG version, and a rate control and bit rate that the target
// allows. A null or empty path, or a plain file that does not open as MPEG video, gives false.
bool videoClipFits(const char* file, const VideoFormat& video, int32_t streamIndex) {
  if (!file || !*file) return false;
  VideoFormat clip;
  if (isProjectFile(file)) {
    // A project that contains itself fails here: its analysis refuses it.
    if (!nestedVideoFormat(file, &clip)) return false;
    // Only a project made of MPEG clips of one format carries a stream to copy.
    if (!clip.valid()) return false;
  } else {
    MediaReaderPtr reader(MediaReader::Create());
    if (!reader || !reader->Open(file, kOpenVideo) || !IsMpegKind(reader->mediaKind())) return false;
    if (streamIndex > 0 && streamIndex != reader->videoStream() && !reader->selectVideoStream(streamIndex))
      return false;
    if (!reader->videoFormat(&clip)) return false;
  }
  if (!SameRate(clip.frameRate, video.frameRate)) return false;
  if (clip.shape != video.shape || clip.height != video.height || clip.width != video.width ||
      clip.mpeg2 != video.mpeg2)
    return false;
  // This refuses one case: an MPEG-2 target whose rateControl is 0 with a clip whose rateControl
  // is not.
  if (!(clip.rateControl == video.rateControl || video.mpeg2 == 0 || video.rateControl != 0)) return false;
  // The target's bit rate must reach the clip's. Host setting 528 waives that when both sides have
  // a non-zero rateControl.
  return video.bitRate >= clip.bitRate ||
         (host_settings::value(528) != 0 && clip.rateControl != 0 && video.rateControl != 0);
}

bool audioClipFits(const char* file, const AudioFormat& audio, int32_t streamIndex) {
  if (!file || !*file) return false;
  AudioFormat clip;
  if (isProjectFile(file)) {
    if (!entryAudioFormat(file, 0, &clip, nullptr)) return false;
  } else {
    MediaReaderPtr reader(MediaReader::Create());
    if (!reader || !reader->Open(file, kOpenAudio) || !IsMpegKind(reader->mediaKind())) return false;
    if (streamIndex > 0 && streamIndex != reader->audioStream() && !reader->selectAudioStream(streamIndex))
      return false;
    if (!reader->audioFormat(&clip)) return false;
  }
  // These fields are copied from the target so that the comparison at the end cannot fail on them;
  // the rest of the format still decides.
  clip.streamId = audio.streamId;
  clip.idPending = audio.idPending;
  // Which file the sound is kept in, and the stream's number, are no part of the format.
  clip.setExternalFile(audio.externalFile[0] ? audio.externalFile : nullptr);
  clip.audioValueA = audio.audioValueA;
  clip.audioValueB = audio.audioValueB;
  return clip == audio;
}

// ---- merges

namespace {

// Whether a pass-through piece's file still fits the target.
bool pieceFits(const TimelineSegment& s, bool forAudio, const VideoFormat* video, const AudioFormat* audio) {
  if (forAudio) return audio && audioClipFits(s.file.c_str(), *audio, s.audioStream);
  return video && videoClipFits(s.file.c_str(), *video, s.videoStream);
}

// The segment of `list` that covers time t (null past its end).
const TimelineSegment* segmentAt(const EditListData& list, double t) {
  // Both bounds are moved back by kEpsilon, so a time on a boundary belongs to the later segment
  // despite rounding.
  for (const TimelineSegment& s : list.segments)
    if (t >= s.start - kEpsilon && t < s.start + s.length - kEpsilon) return &s;
  return nullptr;
}

TimelineSegment piece(const TimelineSegment& from, int32_t kind, double at, double length) {
  TimelineSegment s = from;
  s.kind = kind;
  // Moves the source position by as much as the piece starts into its segment: a segment starting
  // at 10 with in 3, cut at 12, goes on from 5.
  s.in = from.in + (at - from.start);
  s.length = length;
  s.transIn = s.transOut = 0;
  return s;
}

}  // namespace

// Lays two lists over each other. The longer one leads and sets the length; on a tie a leads. Lead
// segments are cut at the other list's boundaries, so that a piece faces one segment of the other
// list at most. A piece can be copied where one list has a copy and the other a gap or nothing;
// elsewhere it is re-encoded, even where both have gaps. A copied lead over 0 to 10 with another
// copy at 4 to 6 gives a copy, a re-encoded piece from 4 to 6, and a copy.
EditListDataPtr mergeEditLists(const EditListData& a, const EditListData& b, double frameLength,
                           bool forAudio, const VideoFormat* video, const AudioFormat* audio) {
  const bool aLeads = a.totalLength() >= b.totalLength();
  const EditListData& lead = aLeads ? a : b;
  const EditListData& other = aLeads ? b : a;
  auto merged = std::make_unique<EditListData>();
  merged->frameLength = frameLength > 0 ? frameLength : 0;
  merged->mix = a.mix || b.mix;
  const double fl = merged->frameLength;
  const double half = fl > 0 ? fl / 2 : kEpsilon;

  double position = 0;  // where the merged list has got to
  for (const TimelineSegment& s : lead.segments) {
    const double segmentEnd = wholeFrames(s.start + s.length, fl);
    // The cuts: the other list's boundaries inside this segment.
    std::vector<double> cuts;
    for (const TimelineSegment& o : other.segments) {
      for (double t : {o.start, o.start + o.length}) {
        const double c = wholeFrames(t, fl);
        // Boundaries within half a frame of either end are left out, for they would give pieces
        // too short to hold a frame.
        if (c > position + half && c < segmentEnd - half) cuts.push_back(c);
      }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.push_back(segmentEnd);
    for (double cut : cuts) {
      if (cut - position < half) continue;
      const double length = cut - position;
      // The middle is looked up because a time on the boundary could fall to a neighbour through
      // rounding.
      const double middle = position + length / 2;
      const TimelineSegment* o = segmentAt(other, middle);
      int32_t kind = Segment::kReencode;
      const TimelineSegment* from = &s;
      if (s.kind == Segment::kPassThrough && (!o || o->kind == Segment::kGap)) {
        kind = Segment::kPassThrough;
      } else if (o && o->kind == Segment::kPassThrough && s.kind == Segment::kGap) {
        kind = Segment::kPassThrough;
        from = o;
      } else if (s.kind == Segment::kGap && o) {
        from = o;
      }
      TimelineSegment p = piece(*from, kind, position, length);
      // A copied piece must lie within the file it is copied from.
      if (kind == Segment::kPassThrough) {
        double fileLength = 0;
        bool known = forAudio ? audioLength(p.file, p.audioStream, &fileLength) : false;
        if (!forAudio && !p.nested) {
          MediaReaderPtr reader(MediaReader::Create());
          if (reader && reader->Open(p.file.c_str(), kOpenVideo)) {
            fileLength = reader->length();
            known = true;
          }
        }
        if (known && p.in + p.length > fileLength + half) p.kind = Segment::kReencode;
      }
      p.start = position;
      merged->segments.push_back(p);
      position = cut;
    }
    // A remainder the rounding left over.
    const double rawEnd = s.start + s.length;
    // At 0.04 s per frame a segment ending at 10.01 was cut at 10.00, which leaves 0.01 s. It gets
    // a piece of its own so that the lead's length is kept in full; the other list is not
    // consulted for it.
    if (rawEnd - position > kEpsilon) {
      TimelineSegment rest = piece(s, Segment::kReencode, position, rawEnd - position);
      if (s.kind == Segment::kPassThrough && pieceFits(s, forAudio, video, audio))
        rest.kind = Segment::kPassThrough;
      rest.start = position;
      merged->segments.push_back(rest);
      position = rawEnd;
    }
  }
  if (merged->segments.empty()) return nullptr;
  return merged;
}

// ---- builders

namespace {

// The merge of the main track with the overlay track says which pieces can be copied; what
// is shown under the overlay is the main track's picture, which the library draws the
// overlay track over. So every piece takes its source from the main track, and a piece
// where the main track has nothing takes none (the library shows black under the overlay).
void showMainTrack(EditListData& merged, const EditListData& main) {
  for (TimelineSegment& p : merged.segments) {
    const TimelineSegment* m = segmentAt(main, p.start + p.length / 2);
    if (!m || m->kind == Segment::kGap) {
      p.file.clear();
      p.nested = false;
      p.transIn = p.transOut = 0;
      continue;
    }
    p.file = m->file;
    // Worked out anew from the main segment, because the piece may have been taken from the
    // overlay. The kind found by the merge stays.
    p.in = m->in + (p.start - m->start);
    p.videoStream = m->videoStream;
    p.audioStream = m->audioStream;
    p.value = m->value;
    p.nested = m->nested;
    p.volume = m->volume;
    // The main track's cross-fades stay where a piece ends (or starts) with its segment.
    p.transOut = std::fabs(p.start + p.length - (m->start + m->length)) < kEpsilon ? m->transOut : 0;
    p.transIn = std::fabs(p.start - m->start) < kEpsilon ? m->transIn : 0;
  }
}

}  // namespace

EditListDataPtr videoEditListData(const char* projectPath, const VideoFormat& video) {
  ProjectSource source;
  if (!openProjectSource(projectPath, &source)) return nullptr;
  EditListDataPtr main, overlay;
  for (int n = 0; n < 4; ++n) {
    TrackData track;
    if (loadTrack(&track, source, n) <= 0 || track.off()) continue;
    if (track.type == kTrackMainVideo && !main) {
      main = videoTrackList(track, video);
    } else if (track.type == kTrackOverlay && !overlay) {
      overlay = videoTrackList(track, video);
    }
  }
  if (main && overlay) {
    EditListDataPtr merged = mergeEditLists(*main, *overlay, 1.0 / video.frameRate, false, &video, nullptr);
    if (merged) {
      showMainTrack(*merged, *main);
      merged->finish();
    }
    return merged;
  }
  return main ? std::move(main) : std::move(overlay);
}

namespace {

EditListDataPtr mergeInOrder(std::vector<EditListDataPtr>& lists, const AudioFormat& audio) {
  EditListDataPtr result;
  for (EditListDataPtr& list : lists) {
    if (!list) continue;
    if (!result) {
      result = std::move(list);
      continue;
    }
    // Three lists are joined as (1 + 2) + 3, so a stretch stays a copy only when one list alone
    // has sound there.
    EditListDataPtr merged = mergeEditLists(*result, *list, audioFrameLength(audio), true, nullptr, &audio);
    result = std::move(merged);
    list.reset();
  }
  if (result) result->finish();
  return result;
}

}  // namespace

EditListDataPtr audioEditListData(const char* projectPath, const AudioFormat& audio) {
  ProjectSource source;
  if (!openProjectSource(projectPath, &source)) return nullptr;
  std::vector<EditListDataPtr> lists;
  const bool mix = host_settings::value(525) != 0;
  for (int n = 0; n < 4; ++n) {
    TrackData track;
    if (loadTrack(&track, source, n) <= 0 || !track.usable() || track.off()) continue;
    EditListDataPtr list = audioTrackList(track, audio);
    if (!list) continue;
    // Set on each list because the merge passes the flag on, while a single list does not go
    // through a merge.
    list->mix = mix;
    lists.push_back(std::move(list));
  }
  return mergeInOrder(lists, audio);
}

namespace {

// The format a writer takes for an extra audio stream.
void makeWritable(AudioFormat* a) {
  if (a->sampleRate != 48000) a->sampleRate = 48000;
  if (a->formatCode() == kFormatMpegAudio && a->mpegLayer != 3 && a->valid()) return;
  if (a->formatCode() == kFormatMpegAudio && a->mpegLayer == 3) {
    a->resetToDefaultMpegAudio();
    a->sampleRate = 48000;
  } else if (a->formatCode() == kFormatAc3) {
    a->ac3DefaultStep();
  } else if (a->formatCode() == kFormatLpcm) {
    a->channels = 2;
    a->bitRate = kLpcmBitRate;
  } else {
    a->setFormatCode(kFormatAc3);
    a->mpegLayer = 0;
    a->ac3DefaultStep();
  }
}

}  // namespace

EditListDataPtr extraAudioEditListData(const char* projectPath, int32_t n, AudioFormat* audio,
                                    bool writerBound) {
  if (n < 2 || !audio) return nullptr;
  ProjectSource source;
  if (!openProjectSource(projectPath, &source)) return nullptr;
  std::vector<EditListDataPtr> lists;
  bool haveFormat = false;
  AudioFormat result;
  for (int t = 0; t < 4; ++t) {
    TrackData track;
    if (loadTrack(&track, source, t) <= 0 || !track.usable() || track.off()) continue;
    AudioFormat record = *audio;
    // The pick also rewrites the track's entries, setting their stream or muting them, so it must
    // run before audioTrackList.
    if (pickAudioStream(track, n, &record) < n) continue;
    if (writerBound) makeWritable(&record);
    // The clips' own stream n: the entries take the stream the pick chose.
    EditListDataPtr list = audioTrackList(track, record);
    if (!list) continue;
    if (!haveFormat) {
      result = record;
      haveFormat = true;
    }
    lists.push_back(std::move(list));
  }
  if (!haveFormat) return nullptr;
  EditListDataPtr merged = mergeInOrder(lists, result);
  if (!merged) return nullptr;
  bool allPassed = true;
  for (const TimelineSegment& s : merged->segments) allPassed = allPassed && s.kind == Segment::kPassThrough;
  // An AC-3 stream copied in full keeps its format; as soon as one piece is not a copy, the format
  // goes through ac3DefaultStep().
  if (result.formatCode() == kFormatAc3 && !allPassed) result.ac3DefaultStep();
  if (result.formatCode() == kFormatMpegAudio && result.mpegLayer == 3) result.resetToDefaultMpegAudio();
  *audio = result;
  return merged;
}

namespace {

struct Candidate {
  AudioFormat format;
  double length;
};

}  // namespace

// Looks for stream n in each entry with sound, stores the one found in the entry, then chooses one
// format for the whole track. Returns the largest stream count seen, or 0 when no entry could
// supply stream n. The track is changed even then, while *audio is written on success only.
int32_t pickAudioStream(TrackData& track, int32_t n, AudioFormat* audio) {
  if (n <= 1 || track.entries.empty() || !audio) return 0;
  std::vector<Candidate> found;
  std::vector<size_t> cleanup;
  int32_t largest = 0;
  for (size_t i = 0; i < track.entries.size(); ++i) {
    ProjectEntry& e = track.entries[i];
    if (!entryHasAudio(e) || e.exclude) continue;
    if (!isProjectFile(e.file)) {
      MediaReaderPtr reader(MediaReader::Create());
      if (!reader || !e.file[0] || !reader->Open(e.file, kOpenAudio) || reader->audioStreamCount() < 1) {
        e.flags |= kEntryFlagMuted;
        continue;
      }
      const int32_t count = reader->audioStreamCount();
      largest = std::max(largest, count);
      if (count < n) {
        // A clip without stream n is silent in that stream.
        e.flags |= kEntryFlagMuted;
        continue;
      }
      // Stream n counted from the entry's own (main) stream, passing over it.
      int32_t main = 1;
      if (e.audioStream > 0 && reader->selectAudioStream(e.audioStream)) main = reader->audioStream();
      int32_t seen = 0;
      bool taken = false;
      for (int32_t k = 1; k <= count && !taken; ++k) {
        if (k == main) continue;
        // With three streams and stream 2 as the main one, n = 2 takes stream 1 and n = 3 takes
        // stream 3. The counter equals n - 1 just once, so a chosen stream that cannot be read is
        // not replaced by another, and the entry is muted.
        if (++seen == n - 1) {
          AudioFormat format;
          if (reader->selectAudioStream(k) && reader->audioFormat(&format)) {
            e.audioStream = k;
            found.push_back({format, e.length()});
            taken = true;
          }
        }
      }
      if (!taken) e.flags |= kEntryFlagMuted;
      continue;
    }
    ProjectReaderPtr reader(ProjectReader::Create());
    if (!reader || !reader->Open(e.file) || reader->audioFormatCount() < 1) {
      e.flags |= kEntryFlagMuted;
      continue;
    }
    const int32_t count = reader->audioFormatCount();
    largest = std::max(largest, count);
    if (count < n) {
      cleanup.push_back(i);
      continue;
    }
    AudioFormat first;
    reader->audioFormat(0, &first);
    // Streams of a nested project are told apart by stream id, not by number; an entry without one
    // has the first format as its main stream.
    const int32_t mainId = e.audioStream > 0 ? e.audioStream : first.streamId;
    int32_t seen = 0;
    bool taken = false;
    for (int32_t k = 0; k < count && !taken; ++k) {
      AudioFormat format;
      if (!reader->audioFormat(k, &format) || format.streamId == mainId) continue;
      if (++seen == n - 1) {
        e.audioStream = format.streamId;
        found.push_back({format, e.length()});
        taken = true;
      }
    }
    if (!taken) e.flags |= kEntryFlagMuted;
  }
  if (found.empty()) return 0;
  AudioFormat chosen = found.front().format;
  bool allEqual = true;
  for (const Candidate& c : found) allEqual = allEqual && c.format == found.front().format;
  if (found.size() > 1 && !allEqual) {
    // Equal formats add their lengths; invalid ones take no part; the longest wins.
    std::vector<Candidate> merged;
    // Lengths of 30 s in format A, 50 in B and 40 in A give A 70 and B 50, so A is chosen. On a
    // tie the format found first stays. When no format is valid, the first one found is used.
    for (const Candidate& c : found) {
      if (!c.format.valid()) continue;
      auto same = std::find_if(merged.begin(), merged.end(),
                               [&](const Candidate& m) { return m.format == c.format; });
      if (same != merged.end()) {
        same->length += c.length;
      } else {
        merged.push_back(c);
      }
    }
    if (merged.empty()) {
      chosen = found.front().format;
    } else {
      const Candidate* best = &merged.front();
      for (const Candidate& m : merged)
        if (m.length > best->length) best = &m;
      chosen = best->format;
    }
    if (!chosen.valid()) {
      for (size_t i = 0; i < track.entries.size(); ++i) {
        const bool marked = std::find(cleanup.begin(), cleanup.end(), i) != cleanup.end();
        if (marked) {
          track.entries[i].flags |= kEntryFlagMuted;
        } else {
          track.entries[i].flags &= ~kEntryFlagMuted;
        }
      }
    }
  }
  *audio = chosen;
  return largest >= n ? largest : 0;
}

// ---- meters

std::vector<Segment> placeholderMeter() { return {{0.0, 0}, {1.0, 0}}; }

namespace {

// Adds a nested list's records scaled into the share `share` of the title, taking only
// the part [from, from + used) of the nested title's length.
void addScaled(std::vector<Segment>* out, const std::vector<Segment>& nested, double nestedLength,
               double from, double used, double share) {
  if (nested.empty() || !(nestedLength > 0) || !(used > 0)) {
    out->push_back({share, 0});
    return;
  }
  // The nested records as spans of the nested title's time.
  double position = 0;
  const double to = from + used;
  double given = 0;
  for (const Segment& r : nested) {
    // Record values are fractions of the nested length. With 100 s, records of 0.5 copied and 0.5
    // re-encoded, a piece from 40 s using 20 s and a share of 0.1, the spans cut to 40 to 50 and
    // 50 to 60 give 0.05 of each kind.
    const double a = position, b = position + r.value * nestedLength;
    position = b;
    const double lo = std::max(a, from), hi = std::min(b, to);
    if (hi <= lo) continue;
    const double value = (hi - lo) / used * share;
    out->push_back({value, r.kind});
    given += value;
  }
  // Whatever the nested title does not cover is re-encoded (filled).
  if (share - given > 1e-12) out->push_back({share - given, 0});
}

// Exactly one of video and audio must be set; it chooses the builder. The duration goes in as the
// title's length and is raised when the list is longer, so the shares are fractions of its final
// value and add up to 1. An empty result means no list or no length.
std::vector<Segment> meter(const char* projectPath, const VideoFormat* video, const AudioFormat* audio,
                           double* duration) {
  std::vector<Segment> out;
  if (!duration) return out;
  EditListDataPtr list = video ? videoEditListData(projectPath, *video) : audioEditListData(projectPath, *audio);
  if (!list) return out;
  const double total = list->totalLength();
  if (total > *duration) *duration = total;
  if (!(*duration > 0)) return out;
  const double frame = video ? (video->frameRate > 0 ? 1.0 / video->frameRate : 0) : audioFrameLength(*audio);
  // A title of 100 s with a list of 90 gets a final record of 0.1, re-encoded, when 10 s is more
  // than kTailFrames frames; a shorter rest is added to the last record.
  const bool tail = *duration - total > frame * kTailFrames;

  for (const TimelineSegment& s : list->segments) {
    const double share = s.length / *duration;
    if (s.kind == Segment::kPassThrough && s.nested) {
      std::vector<Segment> nested;
      double nestedLength = 0;
      bool contributes = true;
      {
        // Held while the nested project is opened and measured. When it cannot be entered, nested
        // stays empty and the share counts as re-encoded.
        NestedWalk walk(projectPath);
        if (walk.entered()) {
          MediaProfile profile;
          if (profile.openSource(s.file.c_str())) {
            nestedLength = profile.duration;
            if (video) {
              profile.video = *video;
              if (profile.streamMode == kModeAudioOnly) {
                contributes = false;
              } else if (profile.gopOverride[0] > 0 || (profile.encoderOptions[3] & 8)) {
                // Nothing counts as copied when gopOverride[0] is above zero or the bit of value 8
                // in encoderOptions[3] is set: the placeholder is all kind 0.
                nested = placeholderMeter();
              } else {
                double d = profile.duration;
                // Recurses with the duration in a local, and the length is taken back from it,
                // since the records are fractions of the raised value.
                nested = meter(profile.sourcePath, &profile.video, nullptr, &d);
                nestedLength = d;
              }
            } else {
              profile.audio = *audio;
              if (profile.streamMode == kModeMpeg1Video || profile.streamMode == kModeMpeg2Video) {
                contributes = false;
              } else {
                double d = profile.duration;
                nested = meter(profile.sourcePath, nullptr, &profile.audio, &d);
                nestedLength = d;
              }
            }
          }
        }
      }
      // A nested title that gives nothing still fills its share, re-encoded.
      if (!contributes || nested.empty()) {
        out.push_back({share, 0});
        continue;
      }
      addScaled(&out, nested, nestedLength, s.in, s.length, share);
      continue;
    }
    out.push_back({share, s.kind == Segment::kPassThrough ? 1 : 0});
  }
  if (tail) {
    out.push_back({(*duration - total) / *duration, 0});
  } else if (*duration > total) {
    // A missing tail shorter than the threshold goes to the last record, so the shares
    // still add up to the whole title.
    out.back().value += (*duration - total) / *duration;
  }
  return out;
}

}  // namespace

std::vector<Segment> meterSegmentsVideo(const char* projectPath, const VideoFormat& video, double* duration) {
  return meter(projectPath, &video, nullptr, duration);
}

std::vector<Segment> meterSegmentsAudio(const char* projectPath, const AudioFormat& audio, double* duration) {
  return meter(projectPath, nullptr, &audio, duration);
}
