#pragma once
// The write engine's parts as a real writer has them: DiscWright's edit-list builders over
// the media library's objects (HostEditLists.h), DiscWright's sources, the library's
// containers and its multiplexer.

#include <cstdint>

#include "discwright/profile/WriteJob.h"

class LibraryWriterParts final : public writejob::WriterParts {
 public:
  EditList* buildVideoList(const char* project, const VideoFormat& video) override;
  EditList* buildAudioList(const char* project, const AudioFormat& audio) override;
  EditList* buildExtraAudioList(const char* project, int32_t n, AudioFormat* record) override;
  bool loadTrack(const char* project, int32_t n, Track* track) override;
  int32_t pickAudioStream(Track* track, int32_t n, AudioFormat* out) override;
  double projectLength(const char* project) override;
  int32_t missingClips(const char* project) override;
  TrackContainer* createContainer() override;
  VideoSource* createVideoSource(TrackContainer* container, const VideoFormat& video) override;
  AudioSource* createAudioSource(TrackContainer* container, int32_t slot) override;
  void destroyVideoSource(VideoSource* source) override;
  void destroyAudioSource(AudioSource* source) override;
  Multiplexer* createMultiplexer() override;

  // Test seam of the multiplexers made from now on: writes beyond `bytes` fail as on a
  // full disk (negative: no limit).
  void setWriteLimit(int64_t bytes) { writeLimit_ = bytes; }

 private:
  int64_t writeLimit_ = -1;
};
