/*
 * Range checks for a record whose fields are also written directly. Each setter tests its value
 * before storing it, while valid() applies the same ranges to the whole record to catch direct
 * writes. The aspect code's upper limit follows mpeg2, so when both change, call setMpeg2 before
 * setAspectCode.
 */
#include "editor/media/core/VideoFormat.h"

#include <cmath>

using namespace media;

bool VideoFormat::setWidth(int32_t value) {
  if (value < 1 || value > kMaxFrameSide) return false;
  width = value;
  return true;
}

bool VideoFormat::setHeight(int32_t value) {
  if (value < 1 || value > kMaxFrameSide) return false;
  height = value;
  return true;
}

bool VideoFormat::setSize(int32_t w, int32_t h) {
  // Both sides are tested before either is stored, so a bad height cannot leave a new width
  // behind.
  if (w < 1 || w > kMaxFrameSide || h < 1 || h > kMaxFrameSide) return false;
  width = w;
  height = h;
  return true;
}

bool VideoFormat::setFrameRate(double value) {
  // NaN compares false with everything and would pass both range tests, hence isfinite.
  if (!std::isfinite(value) || value <= 0 || value > kMaxFrameRate) return false;
  frameRate = value;
  return true;
}

bool VideoFormat::setBitRate(int64_t value) {
  if (value < 1 || value > kMaxVideoBitRate) return false;
  // The limit is tested in 64 bits, so the narrowing cannot overflow.
  bitRate = static_cast<int32_t>(value);
  return true;
}

bool VideoFormat::setAspectCode(int32_t value) {
  if (value < 1 || value > maxAspectCode()) return false;
  aspectCode = value;
  return true;
}

// Going from MPEG-1 to MPEG-2, code 12 becomes 1 while code 3 stays 3.
bool VideoFormat::setMpeg2(int32_t value) {
  if (value != 0 && value != 1) return false;
  mpeg2 = value;
  // A code of the other video type may be out of range: fall back to code 1 (square).
  if (aspectCode < 1 || aspectCode > maxAspectCode()) aspectCode = 1;
  return true;
}

bool VideoFormat::valid() const {
  return (mpeg2 == 0 || mpeg2 == 1) && (rateControl == 0 || rateControl == 1) &&
         bitRate >= 1 && bitRate <= kMaxVideoBitRate && std::isfinite(frameRate) &&
         frameRate > 0 && frameRate <= kMaxFrameRate && width >= 1 && width <= kMaxFrameSide &&
         height >= 1 && height <= kMaxFrameSide && aspectCode >= 1 &&
         aspectCode <= maxAspectCode();
}

bool VideoFormat::sameFrame(const VideoFormat& other) const {
  return width == other.width && height == other.height && shape == other.shape;
}

bool VideoFormat::operator==(const VideoFormat& other) const {
  return mpeg2 == other.mpeg2 && rateControl == other.rateControl && bitRate == other.bitRate &&
         SameRate(frameRate, other.frameRate) && rateOption == other.rateOption &&
         sameFrame(other) && aspectCode == other.aspectCode && variant == other.variant &&
         streamId == other.streamId && subStream == other.subStream;
}
