// The write engine's parts over DiscWright's builders and the media library.

#include "discwright/profile/LibraryWriterParts.h"

#include "discwright/host/MediaReader.h"
#include "discwright/profile/HostEditLists.h"

EditList* LibraryWriterParts::buildVideoList(const char* project, const VideoFormat& video) {
  return buildVideoEditList(project, video);
}

EditList* LibraryWriterParts::buildAudioList(const char* project, const AudioFormat& audio) {
  return buildAudioEditList(project, audio);
}

// Passes true for writerBound, so the format left in record is one that a writer takes.
EditList* LibraryWriterParts::buildExtraAudioList(const char* project, int32_t n,
                                                  AudioFormat* record) {
  return buildExtraAudioEditList(project, n, record, true);
}

// The "::" is needed because the member name hides the global function. The clip count becomes a
// yes or no: 3 clips give true, while a track that is off, missing or empty gives false.
bool LibraryWriterParts::loadTrack(const char* project, int32_t n, Track* track) {
  return track && ::loadTrack(track, project, n) > 0;
}

// Without a track the result is 0 and out is not touched.
int32_t LibraryWriterParts::pickAudioStream(Track* track, int32_t n, AudioFormat* out) {
  return track ? ::pickAudioStream(*track, n, out) : 0;
}

// Without the "::" this would call itself without end.
double LibraryWriterParts::projectLength(const char* project) { return ::projectLength(project); }

int32_t LibraryWriterParts::missingClips(const char* project) {
  // Projects (and MPEG files, which have no clips to miss) open in the project reader;
  // other single clips were read by the analysis already.
  ProjectReaderPtr reader(ProjectReader::Create());
  // A project that does not open counts as 0 missing clips, so 0 alone does not say that the
  // project was read.
  if (!reader || !reader->Open(project)) return 0;
  return reader->missingCount();
}

TrackContainer* LibraryWriterParts::createContainer() { return TrackContainer::Create(); }

// The source comes from new and has to go back through destroyVideoSource.
VideoSource* LibraryWriterParts::createVideoSource(TrackContainer* container,
                                                   const VideoFormat& video) {
  return new DiscWrightVideoSource(container, video.width, video.height, video.frameRate);
}

AudioSource* LibraryWriterParts::createAudioSource(TrackContainer* container, int32_t slot) {
  return new DiscWrightAudioSource(container, slot);
}

void LibraryWriterParts::destroyVideoSource(VideoSource* source) { delete source; }

void LibraryWriterParts::destroyAudioSource(AudioSource* source) { delete source; }

Multiplexer* LibraryWriterParts::createMultiplexer() {
  Multiplexer* mux = Multiplexer::Create();
  // 0 is a real limit, under which no byte may be written; only a negative value leaves the
  // multiplexer without one.
  if (mux && writeLimit_ >= 0) mux->setWriteLimit(writeLimit_);
  return mux;
}
