#pragma once
// Edit lists and the pass-through analysis: a project's tracks cut into segments, each
// taken unchanged from a source file (pass-through), re-encoded, or an empty gap; the
// merges of several tracks; the tests whether a clip can be passed through; and the
// meters that say which share of a title is passed through.
//
// The lists here are DiscWright's own values (TrackData, EditListData); the media
// library's Track and EditList objects are filled from them (HostEditLists.h). Every
// function is reentrant: nothing is shared between calls but the per-thread chain of
// nested projects being walked.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "discwright/host/MediaFormat.h"
#include "editor/media/core/ProjectFile.h"

struct ProjectSource;

// Track flag: the track starts with a lead-in (its first clip may join the start).
constexpr int32_t kLeadInMark = 0x1000;
// Entry flag: the entry is entered by a transition from the entry before.
constexpr int32_t kTransitionInMark = 0x2000;

// One track of a project as loaded: its clips in timeline order, each with its frame rate.
struct TrackData {
  int32_t number = -1;
  int32_t type = 0;   // 1 main video, 2 overlay, 3-5 audio
  int32_t flags = 0;  // 4 off, 16 muted, 0x1000 lead-in
  double rate = 0;
  std::vector<media::ProjectEntry> entries;
  std::vector<double> entryRates;
  bool audioMark = false;  // a clip's sound opens

  bool muted() const { return (flags & media::kTrackFlagMuted) != 0; }
  bool off() const { return (flags & media::kTrackFlagOff) != 0; }
  // The track's own check: a known type and rate, every clip of a kind the type takes, on
  // this track, with a time span, in timeline order.
  bool passesCheck() const;
  // Holds clips, is not muted, passes its check and carries the audio mark.
  bool usable() const { return !entries.empty() && !muted() && passesCheck() && audioMark; }
};

// One stretch of an edit list.
struct TimelineSegment {
  int32_t kind = 0;  // Segment::kReencode, kGap, kPassThrough
  double in = 0;     // in the source, seconds
  double start = 0;  // on the timeline, seconds
  double length = 0; // seconds
  std::string file;
  int32_t videoStream = 0;
  int32_t audioStream = 0;
  int32_t value = 0;    // the entry's channel choice (0-2)
  double transIn = 0;   // seconds
  double transOut = 0;
  bool nested = false;  // the file is itself a project
  int32_t volume = 100; // the entry's sound level, per cent
};

struct EditListData {
  double frameLength = 0;  // seconds; 0 = no rounding
  std::vector<TimelineSegment> segments;
  bool mix = false;        // the audio tracks are mixed
  bool finished = false;

  double totalLength() const;
  // The segments are laid end to end from 0.
  void finish() { finished = true; }
  void append(TimelineSegment s);
};
using EditListDataPtr = std::unique_ptr<EditListData>;

// Times in whole frames: round(t / frameLength) × frameLength (t itself without a frame
// length).
double wholeFrames(double t, double frameLength);
// One frame of sound: 1152 / fs (Layer II/III), 384 / fs (Layer I), 1536 / fs (AC-3),
// 1/600 s (LPCM).
double audioFrameLength(const AudioFormat& audio);

// ---- tracks
// Fills `track` with track n (0 to 3) of the project or clip at projectPath; the number of
// clips taken (0 when the track is off, missing or empty).
int32_t loadTrack(TrackData* track, const char* projectPath, int n);
int32_t loadTrack(TrackData* track, const ProjectSource& source, int n);
// End (seconds) of the last clip that is not disabled and not an excluded sound clip.
double trackEnd(const TrackData& track);
// The largest trackEnd over the four tracks.
double projectLength(const char* projectPath);

// ---- per-track lists
EditListDataPtr trackEditList(const TrackData& track, double frameLength, bool forAudio);
EditListDataPtr videoTrackList(const TrackData& track, const VideoFormat& video);
EditListDataPtr audioTrackList(const TrackData& track, const AudioFormat& audio);
// Two lists on one timeline; the inputs stay as they are.
EditListDataPtr mergeEditLists(const EditListData& a, const EditListData& b, double frameLength,
                           bool forAudio, const VideoFormat* video, const AudioFormat* audio);

// ---- the builders
EditListDataPtr videoEditListData(const char* projectPath, const VideoFormat& video);
EditListDataPtr audioEditListData(const char* projectPath, const AudioFormat& audio);
// Audio stream n (n ≥ 2) and its format. A writer-bound call makes the format one a
// writer takes (48 kHz; MPEG audio Layer II, AC-3 or LPCM).
EditListDataPtr extraAudioEditListData(const char* projectPath, int32_t n, AudioFormat* audio,
                                    bool writerBound);
// The format of audio stream n of the track's clips; the largest number of audio streams
// a clip offers (0 when n ≤ 1 or no clip offers n). Marks clips without such a stream
// muted.
int32_t pickAudioStream(TrackData& track, int32_t n, AudioFormat* audio);

// ---- pass-through tests
bool videoClipFits(const char* file, const VideoFormat& video, int32_t streamIndex);
bool audioClipFits(const char* file, const AudioFormat& audio, int32_t streamIndex);

// ---- meters: shares of the title (value) and whether each is passed through (kind 1)
// or re-encoded (0). Empty when there is no list.
std::vector<Segment> meterSegmentsVideo(const char* projectPath, const VideoFormat& video,
                                        double* duration);
std::vector<Segment> meterSegmentsAudio(const char* projectPath, const AudioFormat& audio,
                                        double* duration);
// The meter of a title that is re-encoded whole.
std::vector<Segment> placeholderMeter();

// Stored constants: the overlap a clip may have with the one before without being trimmed,
// and the missing tail a meter leaves unshown, both in frames.
constexpr double kOverlapFrames = 0.5;
constexpr double kTailFrames = 1.0;
