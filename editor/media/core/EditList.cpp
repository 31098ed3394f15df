// Edit lists: the segments of one stream's timeline, their marks and size estimates.

#include "discwright/host/EditList.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "editor/media/core/EditListImpl.h"
#include "editor/media/core/MediaConstants.h"

namespace media {

namespace {

bool Terminated(const char* text, size_t cap) { return std::memchr(text, 0, cap) != nullptr; }

bool ValidSegmentValues(const EditSegment& s) {
  if (s.kind < EditSegment::kReencode || s.kind > EditSegment::kPassThrough) return false;
  if (!Terminated(s.file, sizeof s.file)) return false;
  if (!std::isfinite(s.inPoint) || s.inPoint < 0) return false;
  if (!std::isfinite(s.transIn) || s.transIn < 0) return false;
  if (!std::isfinite(s.transOut) || s.transOut < 0) return false;
  if (s.kind != EditSegment::kGap && s.file[0] == 0) return false;
  if (s.volume < 0 || s.volume > EditSegment::kVolumeMax) return false;
  return true;
}

}  // namespace

EditListImpl::EditListImpl(const EditListImpl& other) = default;

EditList* EditListImpl::clone() const { return new EditListImpl(*this); }

bool EditListImpl::setFrameLength(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return false;
  frameLength_ = seconds;
  return true;
}

bool EditListImpl::append(const EditSegment& segment) {
  if (finished_ || segments_.size() >= static_cast<size_t>(kMaxSegments)) return false;
  if (!std::isfinite(segment.length) || segment.length <= 0) return false;
  if (!ValidSegmentValues(segment)) return false;
  EditSegment s = segment;
  s.start = total_;
  if (reencode_ && s.kind == EditSegment::kPassThrough) s.kind = EditSegment::kReencode;
  segments_.push_back(s);
  total_ = s.start + s.length;
  return true;
}

bool EditListImpl::segment(int32_t i, EditSegment* out) const {
  if (!out || i < 0 || static_cast<size_t>(i) >= segments_.size()) return false;
  *out = segments_[static_cast<size_t>(i)];
  return true;
}

bool EditListImpl::replace(int32_t i, const EditSegment& segment) {
  if (i < 0 || static_cast<size_t>(i) >= segments_.size()) return false;
  if (!ValidSegmentValues(segment)) return false;
  EditSegment& s = segments_[static_cast<size_t>(i)];
  const double start = s.start;
  const double length = s.length;
  s = segment;
  s.start = start;
  s.length = length;
  if (reencode_ && s.kind == EditSegment::kPassThrough) s.kind = EditSegment::kReencode;
  return true;
}

void EditListImpl::finish() {
  std::vector<EditSegment> joined;
  joined.reserve(segments_.size());
  for (const EditSegment& s : segments_) {
    if (!joined.empty() && s.kind == EditSegment::kGap && joined.back().kind == EditSegment::kGap) {
      joined.back().length = s.end() - joined.back().start;
      continue;
    }
    joined.push_back(s);
  }
  segments_.swap(joined);
  finished_ = true;
}

void EditListImpl::markReencode() {
  reencode_ = true;
  for (EditSegment& s : segments_) {
    if (s.kind == EditSegment::kPassThrough) s.kind = EditSegment::kReencode;
  }
}

int64_t EditListImpl::sizeEstimate(double from, double to, const VideoFormat* video,
                                   const AudioFormat* audio, int32_t streamMode) const {
  if ((video == nullptr) == (audio == nullptr)) return 0;
  if (!std::isfinite(from) || !std::isfinite(to)) return 0;
  if (from < 0) from = 0;
  if (to > total_) to = total_;
  if (to <= from) return 0;
  const double bytesPerSecond = StreamBytesPerSecond(video, audio, streamMode);
  if (bytesPerSecond <= 0) return 0;
  // Every segment is written for its whole length (gaps as black pictures or silence), so
  // the part covered by the list is what counts.
  double covered = 0;
  for (const EditSegment& s : segments_) {
    const double a = s.start > from ? s.start : from;
    const double b = s.end() < to ? s.end() : to;
    if (b > a) covered += b - a;
  }
  double payload = covered * bytesPerSecond;
  // A constant-rate encoder starts with its buffer three quarters full and ends with it
  // full: a quarter of the buffer less than the rate gives, once per file.
  if (video && (video->rateControl == 0 || streamMode == kModeVcd)) {
    payload -= VideoBufferBits(streamMode, *video) / 32.0;
  }
  const double bytes = payload * ContainerOverhead(streamMode);
  if (!(bytes > 0)) return 0;
  if (bytes >= 9.0e18) return INT64_MAX;
  return static_cast<int64_t>(std::llround(bytes));
}

double StreamBytesPerSecond(const VideoFormat* video, const AudioFormat* audio, int32_t streamMode) {
  // The encoders run at the record's rate within the disc formats' caps; LPCM at its
  // sample rate.
  if (video) {
    if (video->bitRate <= 0) return 0;
    double rate = video->bitRate;
    if (streamMode == kModeVcd) rate = 1150000;
    if (streamMode == kModeSvcd && rate > 2600000) rate = 2600000;
    if ((streamMode == kModeMpeg2Program || streamMode == kModeMultiAudio) && rate > 9800000) rate = 9800000;
    return rate / 8.0;
  }
  if (!audio) return 0;
  if (audio->formatCode() == kFormatLpcm) {
    if (!AudioFormat::SupportedSampleRate(audio->sampleRate)) return 0;
    if (audio->channels != 1 && audio->channels != 2) return 0;
    return audio->sampleRate * 2.0 * audio->channels;
  }
  if (streamMode == kModeVcd && audio->formatCode() == kFormatMpegAudio) return 224000 / 8.0;
  return audio->bitRate > 0 ? audio->bitRate / 8.0 : 0;
}

double ContainerOverhead(int32_t streamMode) {
  // Pack and packet headers (and, on the VCD, the padding that keeps the mux rate), as
  // measured on FFmpeg's muxers.
  switch (streamMode) {
    case kModeAudioOnly:
    case kModeAc3Only:
    case kModeLpcmOnly:
      return 1.0;
    case kModeVcd:
      return 1.022;
    case kModeSvcd:
      return 1.016;
    case kModeMpeg2Program:
    case kModeMultiAudio:
      return 1.020;
    default:
      return 1.010;  // MPEG-1 system and other program streams
  }
}

int64_t VideoBufferBits(int32_t streamMode, const VideoFormat&) {
  return streamMode == kModeVcd ? 327680 : 1835008;
}

}  // namespace media

EditList* EditList::Create() { return new media::EditListImpl(); }
