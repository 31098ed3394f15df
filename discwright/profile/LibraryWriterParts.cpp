// The write engine's parts over DiscWright's builders and the media library.

#include "discwright/profile/LibraryWriterParts.h"

#include <cstring>

#include "discwright/profile/EditLists.h"

EditList* LibraryWriterParts::ToHostList(const EditListData* data) {
  if (!data || data->segments.empty()) return nullptr;
  EditListPtr list(EditList::Create());
  if (!list) return nullptr;
  if (data->frameLength > 0) list->setFrameLength(data->frameLength);
  for (const TimelineSegment& s : data->segments) {
    media::EditSegment e;
    e.kind = s.kind;
    e.videoStream = s.videoStream;
    e.audioStream = s.audioStream;
    e.value = s.value;
    e.nested = s.nested ? 1 : 0;
    e.inPoint = s.in;
    e.length = s.length;
    e.transIn = s.transIn;
    e.transOut = s.transOut;
    if (s.file.size() >= sizeof e.file) return nullptr;
    std::memcpy(e.file, s.file.c_str(), s.file.size() + 1);
    if (!list->append(e)) return nullptr;
  }
  if (data->mix) list->markMix();
  list->finish();
  return list.release();
}

bool LibraryWriterParts::ToHostTrack(const TrackData& data, Track* track) {
  track->clear();
  track->setNumber(data.number);
  track->setType(data.type);
  track->setFlags(data.flags);
  track->setRate(data.rate);
  for (size_t i = 0; i < data.entries.size(); ++i) {
    const double rate = i < data.entryRates.size() ? data.entryRates[i] : data.rate;
    if (!track->addEntry(data.entries[i], rate)) return false;
  }
  track->setAudioMark(data.audioMark);
  return true;
}

void LibraryWriterParts::FromHostTrack(const Track& track, TrackData* data) {
  *data = TrackData();
  data->number = track.number();
  data->type = track.type();
  data->flags = track.flags();
  data->rate = track.rate();
  data->audioMark = track.audioMark();
  for (int32_t i = 0; i < track.entryCount(); ++i) {
    media::ProjectEntry e;
    if (!track.entry(i, &e)) continue;
    data->entries.push_back(e);
    data->entryRates.push_back(track.entryRate(i));
  }
}

EditList* LibraryWriterParts::buildVideoList(const char* project, const VideoFormat& video) {
  return ToHostList(buildVideoEditList(project, video).get());
}

EditList* LibraryWriterParts::buildAudioList(const char* project, const AudioFormat& audio) {
  return ToHostList(buildAudioEditList(project, audio).get());
}

EditList* LibraryWriterParts::buildExtraAudioList(const char* project, int32_t n,
                                                  AudioFormat* record) {
  return ToHostList(buildExtraAudioEditList(project, n, record, true).get());
}

bool LibraryWriterParts::loadTrack(const char* project, int32_t n, Track* track) {
  TrackData data;
  if (::loadTrack(&data, project, n) <= 0) return false;
  return ToHostTrack(data, track);
}

int32_t LibraryWriterParts::pickAudioStream(Track* track, int32_t n, AudioFormat* out) {
  TrackData data;
  FromHostTrack(*track, &data);
  const int32_t offered = ::pickAudioStream(data, n, out);
  // The clips without stream n are marked muted in the track the source reads.
  for (size_t i = 0; i < data.entries.size(); ++i) {
    track->setEntry(static_cast<int32_t>(i), data.entries[i]);
  }
  return offered;
}

double LibraryWriterParts::projectLength(const char* project) { return ::projectLength(project); }

TrackContainer* LibraryWriterParts::createContainer() { return TrackContainer::Create(); }

// The library's own sources: the writer hands each its edit list through the multiplexer,
// so nothing of DiscWright's needs to run inside them.
VideoSource* LibraryWriterParts::createVideoSource(TrackContainer* container,
                                                   const VideoFormat& video) {
  return new VideoSource(container, video.width, video.height, video.frameRate);
}

AudioSource* LibraryWriterParts::createAudioSource(TrackContainer* container, int32_t slot) {
  return new AudioSource(container, slot);
}

void LibraryWriterParts::destroyVideoSource(VideoSource* source) { delete source; }

void LibraryWriterParts::destroyAudioSource(AudioSource* source) { delete source; }

Multiplexer* LibraryWriterParts::createMultiplexer() {
  Multiplexer* mux = Multiplexer::Create();
  if (mux && writeLimit_ >= 0) mux->setWriteLimit(writeLimit_);
  return mux;
}
