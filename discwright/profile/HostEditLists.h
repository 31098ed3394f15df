#pragma once
// The edit lists and tracks as the media library takes them: DiscWright's builders
// (EditLists.h) run and their results fill the library's Track and EditList objects. What
// the write job and the library's sources use.
//
// Every EditList returned here is the caller's and is released with `Release()` (or held
// in an EditListPtr); none is returned for a list without segments.

#include <cstdint>

#include "discwright/host/EditList.h"
#include "discwright/host/MediaFormat.h"
#include "discwright/host/MediaSources.h"
#include "discwright/host/Track.h"
#include "discwright/profile/EditLists.h"

// ---- conversions
// A new library list with the same segments and marks, finished when the list is; null
// when nothing could be appended. Source segments without a file (a generated picture)
// become gaps.
EditList* toHostEditList(const EditListData& list);
// Fills the library's track (cleared first); false when an entry is refused.
bool toHostTrack(const TrackData& data, Track* track);
// DiscWright's copy of a library track.
void fromHostTrack(const Track& track, TrackData* data);

// ---- the builders over the library's objects
// Fills `track` with track n of the project (or clip) at projectPath: the number of clips
// taken (0 when the track is off, missing or empty; the track is cleared then).
int32_t loadTrack(Track* track, const char* projectPath, int n);
EditList* buildVideoEditList(const char* projectPath, const VideoFormat& video);
EditList* buildAudioEditList(const char* projectPath, const AudioFormat& audio);
// Audio stream n (n ≥ 2) of the project and its format (in `audio`). Made for a writer
// (the default), the format is one a writer takes: 48 kHz; MPEG audio Layer II, AC-3 or LPCM.
EditList* buildExtraAudioEditList(const char* projectPath, int32_t n, AudioFormat* audio,
                                  bool writerBound = true);
// Audio stream n of a loaded library track (see EditLists.h); the entries' muted marks and
// chosen streams are written back into the track.
int32_t pickAudioStream(Track& track, int32_t n, AudioFormat* audio);
double trackEnd(const Track& track);

// ---- sources
// The library's sources with DiscWright's builders behind `fetchEditList`.
class DiscWrightVideoSource : public VideoSource {
 public:
  using VideoSource::VideoSource;
  EditList* fetchEditList(const char* path, const VideoFormat& target) override;
  void releaseEditList(EditList* list) override;
};

class DiscWrightAudioSource : public AudioSource {
 public:
  using AudioSource::AudioSource;
  EditList* fetchEditList(const char* path, const AudioFormat& target) override;
  void releaseEditList(EditList* list) override;
};

// Whether a path names a project by its extension: the text after the last dot, compared
// with the project extension without case.
bool hasProjectExtension(const char* path);

// Registers, in this order, the video-source opener, the video edit-list builder, the
// destroyer, the audio-source opener, the audio edit-list builder and the destroyer; and
// removes them again (library start-up and shutdown).
void registerSourceHooks();
void removeSourceHooks();
