/*
 * Turns the sounding tracks of a container into one stream of samples. FromContainer lays each
 * track out as segments and gives it a renderer of its own; start sets them all to the same time,
 * and render advances them together by the same count, which keeps the tracks in step.
 */
#include "editor/media/ffmpeg/AudioMixer.h"

#include <algorithm>
#include <cstring>

#include "discwright/host/Track.h"
#include "editor/media/ffmpeg/TrackTimeline.h"

namespace media {

std::vector<EditSegment> AudioMixer::TrackSegments(const Track& track) {
  if (track.flags() & (kTrackFlagOff | kTrackFlagMuted)) return {};
  const auto sounds = [&track](int32_t i, const ProjectEntry& e) {
    return track.entryHasAudio(i) && !track.entryDisabled(i) && !track.entryExcluded(i) && !e.muted() &&
           e.file[0] != 0;
  };
  const auto fill = [](const ProjectEntry& e, EditSegment* s) {
    s->audioStream = e.audioStream;
    s->volume = std::max(0, std::min(EditSegment::kVolumeMax, e.volume));
  };
  return LayTrackEntries(track, sounds, fill);
}

std::unique_ptr<AudioMixer> AudioMixer::FromContainer(const TrackContainer& container, int32_t sampleRate,
                                                      int32_t channels) {
  std::unique_ptr<AudioMixer> mixer(new AudioMixer(channels));
  for (int32_t type = 1; type <= kTrackTypeCount; ++type) {
    const Track* track = container.slot(type);
    if (!track) continue;
    std::vector<EditSegment> segments = TrackSegments(*track);
    if (segments.empty()) continue;
    mixer->tracks_.emplace_back(new AudioRenderer(sampleRate, channels, segments));
  }
  // A null result is no error: the caller has to handle fewer than two sounding tracks itself.
  if (mixer->tracks_.size() < 2) return nullptr;
  return mixer;
}

void AudioMixer::start(double seconds) {
  for (auto& t : tracks_) t->start(seconds);
}

int AudioMixer::render(float* out, int count) {
  const size_t n = static_cast<size_t>(count) * static_cast<size_t>(channels_);
  std::fill(out, out + n, 0.0f);
  scratch_.resize(n);
  for (auto& t : tracks_) {
    const int rc = t->render(scratch_.data(), count);
    // On an error, out holds the unclipped sum of the tracks before the failing one.
    if (rc < 0) return rc;
    for (size_t i = 0; i < n; ++i) out[i] += scratch_[i];
  }
  // Clipping waits for the full sum: 0.8 + 0.7 - 0.6 gives 0.9, whereas clipping after each track
  // would give 0.4.
  for (size_t i = 0; i < n; ++i) out[i] = std::max(-1.0f, std::min(1.0f, out[i]));
  return 0;
}

}  // namespace media
