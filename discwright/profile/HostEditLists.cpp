/*
 * Turns DiscWright's own edit lists and tracks into the media library's EditList and Track
 * objects, and back for tracks. The build functions run a data-side builder on a project path and
 * pass a non-null result through toHostEditList, so null means that either step gave nothing.
 * Track functions copy a Track into a TrackData, run the overload of the same name on it and
 * return its result. The source classes and the hook functions at the end are thin callers of
 * these builders. A list leaves here with one reference that its receiver has to release.
 */
#include "discwright/profile/HostEditLists.h"

#include <algorithm>
#include <cstring>

#include "discwright/profile/MediaProfile.h"

using namespace media;

// Flags are handed to and from the library as raw bits with no translation, so differing values
// would silently change their meaning; this stops the build instead.
static_assert(kLeadInMark == media::kTrackFlagLeadIn && kTransitionInMark == media::kEntryFlagTransitionIn,
              "the builders' marks are the library's");

// ---- conversions

EditList* toHostEditList(const EditListData& list) {
  // The pointer owns the list until release() at the end, so each early return gives the
  // unfinished list back.
  EditListPtr host(EditList::Create());
  if (!host) return nullptr;
  if (list.frameLength > 0) host->setFrameLength(list.frameLength);
  for (const TimelineSegment& s : list.segments) {
    media::EditSegment segment;
    segment.kind = s.kind;
    segment.videoStream = s.videoStream;
    segment.audioStream = s.audioStream;
    segment.value = s.value;
    segment.nested = s.nested ? 1 : 0;
    // Clamped at both ends: -5 becomes 0, and a value above kVolumeMax becomes kVolumeMax.
    segment.volume = std::max(0, std::min(media::EditSegment::kVolumeMax, s.volume));
    segment.inPoint = s.in;
    segment.length = s.length;
    segment.transIn = s.transIn;
    segment.transOut = s.transOut;
    // The strict comparison leaves room for the terminating NUL, which the size() + 1 copies
    // along. A longer path is not copied at all rather than cut, since a cut path would name
    // another file.
    if (s.file.size() < sizeof segment.file) {
      std::memcpy(segment.file, s.file.c_str(), s.file.size() + 1);
    }
    if (segment.kind != media::EditSegment::kGap && !segment.file[0]) {
      // Nothing to read: black picture or silence.
      segment.kind = media::EditSegment::kGap;
      // A gap has no project to open, so the nested mark goes too. Length and in point stay, so
      // that the gap takes up the time of the segment it replaces.
      segment.nested = 0;
    }
    // One refused segment abandons the whole list: a list with a hole would shift what follows it.
    if (!host->append(segment)) return nullptr;
  }
  if (host->count() == 0) return nullptr;
  if (list.mix) host->markMix();
  // Finishing comes after the last segment and the mix mark; keep it the final step before the
  // list is handed over.
  if (list.finished) host->finish();
  return host.release();
}

// Clears the track first and again when an entry is refused, so a caller that gets false never
// sees a half-filled track.
bool toHostTrack(const TrackData& data, Track* track) {
  if (!track) return false;
  track->clear();
  // A negative number and a type or rate of 0 or less count as not set, and the track keeps what
  // clear() left there.
  if (data.number >= 0) track->setNumber(data.number);
  if (data.type > 0) track->setType(data.type);
  track->setFlags(data.flags);
  if (data.rate > 0) track->setRate(data.rate);
  for (size_t i = 0; i < data.entries.size(); ++i) {
    // entryRates may be shorter than entries or hold 0 for unknown; the track's rate stands in.
    // With a track rate of 29.97, three entries and entryRates {25, 0}, the entries get 25, 29.97
    // and 29.97.
    const double rate = i < data.entryRates.size() && data.entryRates[i] > 0 ? data.entryRates[i] : data.rate;
    if (!track->addEntry(data.entries[i], rate)) {
      track->clear();
      return false;
    }
  }
  track->setAudioMark(data.audioMark);
  return true;
}

// Replaces all of data, which must not be null. Each entry is pushed together with its rate, so
// entries and entryRates have equal length and share indexes.
void fromHostTrack(const Track& track, TrackData* data) {
  *data = TrackData();
  data->number = track.number();
  data->type = track.type();
  data->flags = track.flags();
  data->rate = track.rate();
  data->audioMark = track.audioMark();
  const int32_t n = track.entryCount();
  for (int32_t i = 0; i < n; ++i) {
    ProjectEntry e;
    if (!track.entry(i, &e)) continue;
    data->entries.push_back(e);
    data->entryRates.push_back(track.entryRate(i));
  }
}

// ---- builders

int32_t loadTrack(Track* track, const char* projectPath, int n) {
  if (!track) return 0;
  TrackData data;
  // The TrackData argument selects the data-side overload, so this is not a recursive call.
  const int32_t count = loadTrack(&data, projectPath, n);
  if (count <= 0 || !toHostTrack(data, track)) {
    track->clear();
    return 0;
  }
  return count;
}

EditList* buildVideoEditList(const char* projectPath, const VideoFormat& video) {
  EditListDataPtr list = videoEditListData(projectPath, video);
  return list ? toHostEditList(*list) : nullptr;
}

EditList* buildAudioEditList(const char* projectPath, const AudioFormat& audio) {
  EditListDataPtr list = audioEditListData(projectPath, audio);
  return list ? toHostEditList(*list) : nullptr;
}

EditList* buildExtraAudioEditList(const char* projectPath, int32_t n, AudioFormat* audio, bool writerBound) {
  EditListDataPtr list = extraAudioEditListData(projectPath, n, audio, writerBound);
  return list ? toHostEditList(*list) : nullptr;
}

int32_t pickAudioStream(Track& track, int32_t n, AudioFormat* audio) {
  TrackData data;
  fromHostTrack(track, &data);
  const int32_t result = pickAudioStream(data, n, audio);
  for (size_t i = 0; i < data.entries.size(); ++i) track.setEntry(static_cast<int32_t>(i), data.entries[i]);
  return result;
}

// Measures a temporary copy; the library's track is left unchanged.
double trackEnd(const Track& track) {
  TrackData data;
  fromHostTrack(track, &data);
  return trackEnd(data);
}

// ---- sources

EditList* DiscWrightVideoSource::fetchEditList(const char* path, const VideoFormat& target) {
  return path ? buildVideoEditList(path, target) : nullptr;
}

// Counterpart of fetchEditList: lists are reference counted, so they go back through Release() and
// not through delete.
void DiscWrightVideoSource::releaseEditList(EditList* list) {
  if (list) list->Release();
}

EditList* DiscWrightAudioSource::fetchEditList(const char* path, const AudioFormat& target) {
  return path ? buildAudioEditList(path, target) : nullptr;
}

void DiscWrightAudioSource::releaseEditList(EditList* list) {
  if (list) list->Release();
}

bool hasProjectExtension(const char* path) {
  if (!path) return false;
  const char* dot = std::strrchr(path, '.');
  // Refuses a name that ends in its dot, and a last dot that belongs to a folder, as in
  // "a.b/clip", where a separator follows it.
  if (!dot || !dot[1] || std::strpbrk(dot, "/\\")) return false;
  const char* extension = MediaProfile::kProjectExtension;
  // The constant may be written with or without its dot; the text in a starts after the dot.
  if (*extension == '.') ++extension;
  const char* a = dot + 1;
  for (; *a && *extension; ++a, ++extension) {
    // Only A to Z are folded, by hand, so the result does not depend on the C locale.
    const char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
    const char y = (*extension >= 'A' && *extension <= 'Z') ? static_cast<char>(*extension - 'A' + 'a') : *extension;
    if (x != y) return false;
  }
  // Both texts must end together, otherwise a mere prefix of the extension, or a longer one, would
  // pass.
  return *a == '\0' && *extension == '\0';
}

namespace {

// Returns null for other extensions, a null target, a failed open or an exception, so no exception
// crosses into the library. A source that opened belongs to the caller and ends in destroyVideo.
VideoSource* openVideo(const char* path, const VideoFormat* target) {
  if (!hasProjectExtension(path) || !target) return nullptr;
  try {
    auto* source = new DiscWrightVideoSource(nullptr, target->width, target->height, target->frameRate);
    if (source->open(path)) return source;
    delete source;
  } catch (...) {
  }
  return nullptr;
}

// Checks no extension, unlike openVideo; whatever the builder throws becomes null.
EditList* videoBuilder(const char* path, const VideoFormat* target) {
  if (!path || !target) return nullptr;
  try {
    return buildVideoEditList(path, *target);
  } catch (...) {
    return nullptr;
  }
}

// Deletes through the base pointer, which relies on a virtual destructor in VideoSource. The
// source goes before the list, and either may be null.
void destroyVideo(VideoSource* source, EditList* list) {
  delete source;
  if (list) list->Release();
}

AudioSource* openAudio(const char* path, const AudioFormat* target) {
  if (!hasProjectExtension(path) || !target) return nullptr;
  try {
    auto* source = new DiscWrightAudioSource(nullptr, 0);
    // Rate and channel count are set before open, which takes nothing but the path.
    source->setSampleRate(target->sampleRate);
    source->setChannels(target->channels);
    if (source->open(path)) return source;
    delete source;
  } catch (...) {
  }
  return nullptr;
}

EditList* audioBuilder(const char* path, const AudioFormat* target) {
  if (!path || !target) return nullptr;
  try {
    return buildAudioEditList(path, *target);
  } catch (...) {
    return nullptr;
  }
}

void destroyAudio(AudioSource* source, EditList* list) {
  delete source;
  if (list) list->Release();
}

}  // namespace

// Openers allocate with new and the destroyers delete, so the two hooks of a kind have to be
// replaced together.
void registerSourceHooks() {
  SetVideoSourceOpener(openVideo);
  SetVideoListBuilder(videoBuilder);
  SetVideoSourceDestroyer(destroyVideo);
  SetAudioSourceOpener(openAudio);
  SetAudioListBuilder(audioBuilder);
  SetAudioSourceDestroyer(destroyAudio);
}

void removeSourceHooks() { ClearSourceHooks(); }
