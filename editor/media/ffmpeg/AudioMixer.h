#pragma once
// Mixes the sound of several tracks: each track's sounding entries laid on its own
// timeline (gaps between them silent), rendered by its own AudioRenderer and summed with
// clipping. Used for an audio edit list marked for mixing whose source carries the
// project's tracks in its container.

#include <memory>
#include <vector>

#include "editor/media/ffmpeg/AudioRenderer.h"

class Track;
class TrackContainer;

namespace media {

class AudioMixer {
 public:
  // The segments of one track's sound: entries with sound that are neither disabled,
  // excluded nor muted, in timeline order, with silence between them. Empty for an off or
  // muted track.
  static std::vector<EditSegment> TrackSegments(const Track& track);

  // A mixer over the typed slots 1-4 of `container`; null when fewer than two tracks sound.
  static std::unique_ptr<AudioMixer> FromContainer(const TrackContainer& container, int32_t sampleRate,
                                                   int32_t channels);

  void start(double seconds);
  int render(float* out, int count);

 private:
  AudioMixer(int32_t channels) : channels_(channels) {}
  int32_t channels_;
  std::vector<std::unique_ptr<AudioRenderer>> tracks_;
  std::vector<float> scratch_;
};

}  // namespace media
