/*
 * Checks and repairs the settings of one audio stream. The setters test a value before writing it,
 * but most fields can also be written directly, so `valid()` judges the whole combination again.
 * The reset and the AC-3 step turn a mixed record into a consistent one, settling the layer or
 * layout first because the bit rate table depends on it.
 */
#include "editor/media/core/AudioFormat.h"

#include <cstring>

#include "editor/media/core/BitRateTables.h"
#include "editor/media/core/TextCopy.h"

using namespace media;

namespace {

// The upper end is exclusive: base 0xC0 takes 0xC0 to 0xC7.
bool InFamily(int32_t id, int32_t base) { return id >= base && id < base + kIdsPerFamily; }

}  // namespace

AudioFormat::AudioFormat() = default;

bool AudioFormat::setFormatCode(int32_t code) {
  if (code != kFormatMpegAudio && code != kFormatAc3 && code != kFormatLpcm) return false;
  formatCode_ = code;
  return true;
}

bool AudioFormat::setChannels(int32_t value) {
  if (value != 1 && value != 2) return false;
  channels = value;
  return true;
}

bool AudioFormat::setSampleRate(int32_t value) {
  if (!SupportedSampleRate(value)) return false;
  sampleRate = value;
  return true;
}

bool AudioFormat::setBitRate(int64_t value) {
  // The test runs on the 64-bit value, so the cast below cannot lose bits.
  if (value < kMinAudioBitRate || value > kMaxAudioBitRate) return false;
  bitRate = static_cast<int32_t>(value);
  return true;
}

bool AudioFormat::setAc3Layout(int32_t layout) {
  if (layout != 2 && layout != 6) return false;
  ac3Channels = layout;
  channels = 2;
  return true;
}

bool AudioFormat::setExternalFile(const char* path) {
  return CopyText(externalFile, sizeof externalFile, path ? path : "");
}

void AudioFormat::resetToDefaultMpegAudio() {
  formatCode_ = kFormatMpegAudio;
  if (mpegLayer != 1 && mpegLayer != 2) mpegLayer = 2;
  if (channels != 1 && channels != 2) channels = 2;
  if (!SupportedSampleRate(sampleRate)) sampleRate = 44100;
  int32_t count = 0;
  // The layer is settled by now, so the table is never null. 48,000 bit/s stays in Layer II but
  // becomes 224,000 in Layer I, which has no such entry.
  const int32_t* table = MpegAudioBitRates(mpegLayer, &count);
  if (!TableHolds(table, count, bitRate)) bitRate = 224000;
  if (!InFamily(streamId, kMpegAudioIdBase)) streamId = kMpegAudioIdBase;
  ac3Channels = 0;
}

void AudioFormat::ac3DefaultStep() {
  // Must be read before the code is overwritten: `channels` hints at the layout only if the record
  // was not AC-3 yet.
  bool wasAc3 = formatCode_ == kFormatAc3;
  formatCode_ = kFormatAc3;
  mpegLayer = 0;
  sampleRate = 48000;
  // Has to precede `channels = 2`, which erases the hint. Six channels of another format give
  // layout 6, as does a stored layout of 5.
  if (ac3Channels != 2 && ac3Channels != 6)
    ac3Channels = (!wasAc3 && channels > 2) || ac3Channels > 2 ? 6 : 2;
  channels = 2;
  int32_t count = 0;
  const int32_t* table = Ac3BitRates(ac3Channels, &count);
  // With layout 6, 224,000 moves to 384,000, while 0 takes the last entry, 448,000.
  if (!TableHolds(table, count, bitRate))
    bitRate = bitRate > 0 ? NearestInTable(table, count, bitRate) : table[count - 1];
  if (!InFamily(streamId, kAc3IdBase)) streamId = kAc3IdBase;
}

bool AudioFormat::valid() const {
  if (!SupportedSampleRate(sampleRate)) return false;
  int32_t count = 0;
  const int32_t* table = nullptr;
  switch (formatCode_) {
    case kFormatMpegAudio:
      if (mpegLayer < 1 || mpegLayer > 3 || (channels != 1 && channels != 2)) return false;
      if (mpegLayer == 3) return bitRate >= kMinAudioBitRate && bitRate <= 320000;
      table = MpegAudioBitRates(mpegLayer, &count);
      return TableHolds(table, count, bitRate);
    case kFormatAc3:
      if (sampleRate != 48000 || channels != 2) return false;
      // A layout other than 2 or 6 yields a null table, which `TableHolds` answers with false.
      table = Ac3BitRates(ac3Channels, &count);
      return TableHolds(table, count, bitRate);
    case kFormatLpcm:
      return sampleRate == 48000 && channels == 2 && bitRate == kLpcmBitRate;
    default:
      return false;
  }
}

bool AudioFormat::operator==(const AudioFormat& other) const {
  return formatCode_ == other.formatCode_ && mpegLayer == other.mpegLayer &&
         channels == other.channels && sampleRate == other.sampleRate &&
         bitRate == other.bitRate && streamId == other.streamId &&
         idPending == other.idPending && ac3Channels == other.ac3Channels &&
         audioValueA == other.audioValueA && audioValueB == other.audioValueB &&
         std::strcmp(externalFile, other.externalFile) == 0;
}

int32_t AudioFormat::ClosestSampleRate(int32_t hz) {
  // The limits are midpoints: (32,000 + 44,100) / 2 = 38,050 and (44,100 + 48,000) / 2 = 46,050. A
  // tie goes to the lower rate.
  if (hz <= 38050) return 32000;
  if (hz <= 46050) return 44100;
  return 48000;
}
