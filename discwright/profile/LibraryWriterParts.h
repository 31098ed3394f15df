#pragma once
// The write engine's parts as a real writer has them: DiscWright's edit-list builders and
// track loading (EditLists.h), whose lists and tracks are handed to the media library as its
// own EditList and Track objects, the library's containers and sources, and its multiplexer.

#include <cstdint>

#include "discwright/profile/WriteJob.h"

struct EditListData;
struct TrackData;

class LibraryWriterParts final : public writejob::WriterParts {
 public:
  EditList* buildVideoList(const char* project, const VideoFormat& video) override;
  EditList* buildAudioList(const char* project, const AudioFormat& audio) override;
  EditList* buildExtraAudioList(const char* project, int32_t n, AudioFormat* record) override;
  bool loadTrack(const char* project, int32_t n, Track* track) override;
  int32_t pickAudioStream(Track* track, int32_t n, AudioFormat* out) override;
  double projectLength(const char* project) override;
  TrackContainer* createContainer() override;
  VideoSource* createVideoSource(TrackContainer* container, const VideoFormat& video) override;
  AudioSource* createAudioSource(TrackContainer* container, int32_t slot) override;
  void destroyVideoSource(VideoSource* source) override;
  void destroyAudioSource(AudioSource* source) override;
  Multiplexer* createMultiplexer() override;

  // Test seam of the multiplexers made from now on: writes beyond `bytes` fail as on a
  // full disk (negative: no limit).
  void setWriteLimit(int64_t bytes) { writeLimit_ = bytes; }

  // The library's edit list for one of DiscWright's lists (null for none or no segments).
  static EditList* ToHostList(const EditListData* list);
  // A loaded track into the library's track object and back.
  static bool ToHostTrack(const TrackData& data, Track* track);
  static void FromHostTrack(const Track& track, TrackData* data);

 private:
  int64_t writeLimit_ = -1;
};
