#pragma once
// The media description: what a title's source is and what it is to be encoded and
// multiplexed into. DiscWright's MediaProfile derives from it across the library boundary,
// so the class holds no library objects, only fixed-size records and texts; copies go
// through its assignment, never through raw memory.

#include <cstdint>

#include "editor/media/core/AudioFormat.h"
#include "editor/media/core/MediaApi.h"
#include "editor/media/core/MediaConstants.h"
#include "editor/media/core/VideoFormat.h"

// Receives the plain-text lines of a description.
class MEDIA_API TextSink {
 public:
  virtual void line(const char* text) = 0;

 protected:
  ~TextSink() = default;
};

class MEDIA_API MediaDescription {
 public:
  MediaDescription();
  MediaDescription(const MediaDescription& other);
  MediaDescription& operator=(const MediaDescription& other);

  // Virtual operations, in slot order.
  virtual ~MediaDescription();
  // Records path as the source; a derived class analyses it. Non-zero when stored.
  virtual int openSource(const char* path);
  // Stores the output path, and the second output path when one is given.
  virtual int setOutputPath(const char* path, const char* secondPath);
  // Follows preset kind 0 to 5; apply = 1 loads the values of kinds 1 to 4, apply = 0
  // changes only the label. Zero for an unknown kind.
  virtual int selectPreset(int32_t kind, int32_t apply);

  // ---- fields, in record order
  VideoFormat video;
  int32_t bitRateCopy = 6000000;    // the video bit rate used with rateControl 1
  int32_t gopLength = 12;
  int32_t bDistance = 2;
  int32_t encoderOptions[4] = {};   // bit 3 of the fourth forces re-encoding
  int32_t singleSource = 0;
  char singleSourcePath[media::kPathCapacity] = {};
  int32_t encoderOption5 = 0;
  AudioFormat audio;
  int32_t audioSourceSet = 0;
  char audioSourcePath[media::kPathCapacity] = {};
  int32_t streamMode = media::kModeMpeg2Program;
  int32_t sourceMode = 0;
  int32_t presetKind = media::kPresetNone;
  int32_t hostFlag = 0;
  double markIn = 0;
  double markOut = 0;
  int32_t rangeSet = 0;
  double hostDuration = 0;
  char sourcePath[media::kPathCapacity] = {};
  char outputPath[media::kPathCapacity] = {};
  char secondOutputPath[media::kPathCapacity] = {};

  // ---- comparison: 0 when equal as targets, else a mask of kDiffer* bits
  static constexpr int kDifferVideo = 2;      // type, size, rate (within ε), bit rate, aspect
  static constexpr int kDifferAudio = 4;      // format, layer, channels, layout, rate, bit rate, id
  static constexpr int kDifferStreamMode = 8;
  static constexpr int kDifferMode8 = 16;     // the three values of stream mode 8
  int compare(const MediaDescription& other) const;

  // ---- setters (false and no change for a refused value)
  int32_t audioFormatCode() const { return audio.formatCode(); }
  bool setAudioFormatCode(int32_t code) { return audio.setFormatCode(code); }
  bool setStreamMode(int32_t mode);
  bool setRangeStart(double seconds);
  bool setRangeEnd(double seconds);
  bool setHostDuration(double seconds);
  bool setSourcePath(const char* path);        // null or "" clears
  bool setSingleSourcePath(const char* path);  // null or "" clears
  bool setAudioSourcePath(const char* path);   // null or "" clears
  // The output path behind a profile's output-path change: stores path (unless null) and
  // the "output fixed" mark.
  bool storeOutputPath(const char* path, int32_t fixed);
  int32_t outputFixed() const { return outputFixed_; }

  // ---- capability bits (kCap*: what the source allows beyond Layer I/II)
  int32_t capabilities() const { return capabilities_; }
  void setCapabilities(int32_t bits) { capabilities_ = bits & media::kCapAll; }
  void addCapabilities(int32_t bits) { capabilities_ |= bits & media::kCapAll; }

  // ---- the three values of stream mode 8 (0 to 8191; 0 = the library's choice)
  int32_t mode8First() const { return mode8_[0]; }
  int32_t mode8Second() const { return mode8_[1]; }
  int32_t mode8Third() const { return mode8_[2]; }
  bool setMode8First(int32_t value) { return setMode8(0, value); }
  bool setMode8Second(int32_t value) { return setMode8(1, value); }
  bool setMode8Third(int32_t value) { return setMode8(2, value); }

  // ---- validators
  // Stream mode 5 (the MPEG-1 disc): MPEG-1 352×240 at 30000/1001 or 352×288 at 25,
  // at most 1,150,000 bit/s; MPEG audio Layer II, 224 kbit/s, 44,100 Hz, stereo.
  bool acceptsMode5() const;
  // Stream mode 7 (the MPEG-2 disc): MPEG-2 480×480 at 30000/1001 or 480×576 at 25,
  // at most 2,600,000 bit/s; MPEG audio Layer II of its table at 44,100 Hz.
  bool acceptsMode7() const;
  // A DVD title: MPEG-2 720×480 at 30000/1001 or 720×576 at 25, at most 9,802,000 bit/s,
  // audio at 48,000 Hz.
  bool acceptsDvd() const;

  // Writes the description's own lines (source, target video and audio, stream mode).
  void writeHostDescription(TextSink* sink, int32_t option) const;

 private:
  bool setMode8(int index, int32_t value);
  void loadBuiltInPreset(int32_t kind);

  int32_t capabilities_ = 0;
  int32_t outputFixed_ = 0;
  int32_t mode8_[3] = {};
};
