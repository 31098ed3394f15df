// The size estimate of a title: the media library's estimate of each edit list, over the
// whole title and over the part the selection (or the marks) pick.

#include <cstdint>

#include "discwright/profile/MediaProfile.h"
#include "discwright/profile/WriteJob.h"

namespace writejob {

namespace {

// Both are borrowed, not owned: they must outlive each sizeEstimate call that may use them.
WriterParts* gEstimateParts = nullptr;
WriteHost* gEstimateHost = nullptr;

int64_t listEstimate(const EditList* list, double from, double to, const VideoFormat* video,
                     const AudioFormat* audio, int32_t mode) {
  // A list that the mode does not need, or that could not be built, arrives as null and adds
  // nothing. A negative estimate also counts as 0, so it cannot reduce the sum of the other lists.
  if (!list || !(to > from)) return 0;
  const int64_t bytes = list->sizeEstimate(from, to, video, audio, mode);
  return bytes > 0 ? bytes : 0;
}

}  // namespace

void SetEstimateServices(WriterParts* parts, WriteHost* host) {
  gEstimateParts = parts;
  gEstimateHost = host;
}

void estimateRange(const MediaProfile& profile, double* from, double* to) {
  double start = 0;
  double end = profile.duration;
  if (profile.duration > 0) {
    constexpr double eps = media::kRateTolerance;
    if (profile.selectionEnd - profile.selectionStart > eps &&
        profile.selectionEnd < profile.duration - eps) {
      start = profile.selectionStart;
      end = profile.selectionEnd;
    }
    // The marks are tested last and so win over the selection. In a title of 100 s with a
    // selection of 10 to 40 and marks of 20 to 120, the range is 20 to 100.
    if (profile.markEnd > profile.markStart && profile.duration > profile.markStart) {
      start = profile.markStart;
      end = profile.markEnd < profile.duration ? profile.markEnd : profile.duration;
    }
  }
  *from = start;
  *to = end;
}

void computeEstimates(MediaProfile& profile, WriterParts& parts, WriteHost& host) {
  if (!profile.sourcePath[0]) return;
  const int32_t mode = profile.streamMode;
  EditListPtr audioList(modeHasAudio(mode) ? parts.buildAudioList(profile.sourcePath, profile.audio)
                                           : nullptr);
  EditListPtr videoList(modeHasVideo(mode) ? parts.buildVideoList(profile.sourcePath, profile.video)
                                           : nullptr);
  double from = 0, to = 0;
  estimateRange(profile, &from, &to);
  const double duration = profile.duration;

  int64_t full = listEstimate(videoList.get(), 0, duration, &profile.video, nullptr, mode) +
                 listEstimate(audioList.get(), 0, duration, nullptr, &profile.audio, mode);
  int64_t sel = listEstimate(videoList.get(), from, to, &profile.video, nullptr, mode) +
                listEstimate(audioList.get(), from, to, nullptr, &profile.audio, mode);

  // The extra audio streams the writer adds (every one of them: streams 2 to the count).
  if (profile.audioTrackCount > 1 && host.setting(kSettingExtraAudio) && videoList && audioList &&
      (mode == media::kModeMpeg2Program || mode == media::kModeMultiAudio)) {
    // Stream 1 is already counted through audioList, so with three streams the loop adds 2 and 3.
    const int32_t last = profile.audioTrackCount < media::kMaxMuxAudioStreams
                             ? profile.audioTrackCount
                             : media::kMaxMuxAudioStreams;
    for (int32_t u = 2; u <= last; ++u) {
      // Each stream starts from a fresh copy, because the builder gets a pointer to the record;
      // the profile's own format and the next stream stay unaffected.
      AudioFormat record = profile.audio;
      EditListPtr extra(parts.buildExtraAudioList(profile.sourcePath, u, &record));
      // The first stream that cannot be built ends the count, and later ones are not tried.
      if (!extra) break;
      full += listEstimate(extra.get(), 0, duration, nullptr, &record, mode);
      sel += listEstimate(extra.get(), from, to, nullptr, &record, mode);
    }
  }
  // Only the full estimate is scaled, so the two results are not directly comparable unless the
  // factor is 1.
  profile.fullSizeEstimate = static_cast<double>(full) * kFullEstimateFactor;
  profile.selectionSizeEstimate = static_cast<double>(sel);
}

}  // namespace writejob

// Estimates are computed on first demand and then kept, with a full estimate of 0 or less meaning
// not yet computed. Code that changes the range, the mode or the source must reset
// fullSizeEstimate, or the old numbers are returned. Without services the stored values come back
// as they are.
double MediaProfile::sizeEstimate(int32_t selectionOnly) {
  if (fullSizeEstimate <= 0 && writejob::gEstimateParts && writejob::gEstimateHost) {
    writejob::computeEstimates(*this, *writejob::gEstimateParts, *writejob::gEstimateHost);
  }
  return selectionOnly ? selectionSizeEstimate : fullSizeEstimate;
}

// Goes through estimateRange, as computeEstimates does, so the reported start and end match the
// range behind selectionSizeEstimate as long as the profile has not changed since.
double MediaProfile::selectionStartForEstimate() const {
  double from = 0, to = 0;
  writejob::estimateRange(*this, &from, &to);
  return from;
}

double MediaProfile::selectionEndForEstimate() const {
  double from = 0, to = 0;
  writejob::estimateRange(*this, &from, &to);
  return to;
}
