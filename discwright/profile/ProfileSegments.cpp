// The profile's meters: which shares of the title are passed through, made by the edit
// lists' analysis and kept in the profile.
#include <vector>

#include "discwright/profile/EditLists.h"
#include "discwright/profile/MediaProfile.h"

using namespace media;

namespace {

bool reencodesEverything(const MediaProfile& p) {
  return p.gopOverride[0] > 0 || (p.encoderOptions[3] & 8) != 0;
}

}  // namespace

// The list is copied into the profile, so the local vector may go. The returned pointer belongs to
// the profile and holds only until the stored list is next replaced or freed. The analysis also
// receives the profile's duration by address.
const Segment* MediaProfile::recomputeSegmentsVideo(int32_t* count) {
  if (count) *count = 0;
  if (streamMode == kModeAudioOnly) {
    setVideoSegments(nullptr, 0);
    return nullptr;
  }
  std::vector<Segment> list = reencodesEverything(*this)
                                  ? placeholderMeter()
                                  : meterSegmentsVideo(sourcePath, video, &duration);
  setVideoSegments(list.data(), static_cast<int32_t>(list.size()));
  if (count) *count = videoSegmentCount_;
  return videoSegments_;
}

const Segment* MediaProfile::recomputeSegmentsAudio(int32_t* count) {
  if (count) *count = 0;
  if (streamMode == kModeMpeg1Video || streamMode == kModeMpeg2Video) {
    setAudioSegments(nullptr, 0);
    return nullptr;
  }
  std::vector<Segment> list = meterSegmentsAudio(sourcePath, audio, &duration);
  setAudioSegments(list.data(), static_cast<int32_t>(list.size()));
  if (count) *count = audioSegmentCount_;
  return audioSegments_;
}

const Segment* MediaProfile::segmentsVideo(int32_t* count) {
  if (streamMode == kModeAudioOnly) {
    if (count) *count = 0;
    return nullptr;
  }
  // A stored list is returned without checking whether the options behind it have changed; a
  // caller that changes them must have the list freed or made anew. An empty result isn't
  // remembered, so the next call analyses again.
  if (videoSegmentCount_ > 0) {
    if (count) *count = videoSegmentCount_;
    return videoSegments_;
  }
  return recomputeSegmentsVideo(count);
}

const Segment* MediaProfile::segmentsAudio(int32_t* count) {
  if (streamMode == kModeMpeg1Video || streamMode == kModeMpeg2Video) {
    if (count) *count = 0;
    return nullptr;
  }
  if (audioSegmentCount_ > 0) {
    if (count) *count = audioSegmentCount_;
    return audioSegments_;
  }
  return recomputeSegmentsAudio(count);
}

bool MediaProfile::allAudioPassedThrough() {
  if (streamMode == kModeMpeg1Video || streamMode == kModeMpeg2Video) return true;
  int32_t count = 0;
  // This is more than a query: without a stored audio meter it runs the analysis and keeps the
  // result. One segment of kind 0 is enough to make the answer false.
  const Segment* list = segmentsAudio(&count);
  if (!list || count <= 0) return true;
  for (int32_t i = 0; i < count; ++i)
    if (list[i].kind == 0) return false;
  return true;
}
