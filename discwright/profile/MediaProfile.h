#pragma once
// The record every part of DiscWright passes around for a title: the source and what it
// holds, the selected part, and the target (video, audio, stream mode, group of pictures,
// output file). The host part is the media library's MediaDescription; the own part below
// holds the source's stream counts and rate, the stream-mode names those streams allow,
// the segment lists and the extra audio streams, all owned and copied deeply.

#include <cstddef>
#include <cstdint>
#include <string>

#include "discwright/host/MediaFormat.h"

class MediaProfile : public MediaDescription {
 public:
  MediaProfile();
  MediaProfile(const MediaProfile& other);
  MediaProfile& operator=(const MediaProfile& other);
  ~MediaProfile() override;

  // The host part's assignment, then every own field; the owned arrays are copied.
  // Nothing happens for the profile itself.
  void assign(const MediaProfile& other);

  // ---- own part, in record order
  int32_t audioTrackCount = 0;  // audio streams the source offers (largest over its clips)
  double selectionStart = 0;
  double selectionEnd = 0;
  int32_t videoStreamCount = 0;
  int32_t audioStreamCount = 0;
  double sourceFrameRate = media::kNtscRate;
  int32_t rateOption = 0;
  static constexpr int kModeNameSlots = 11;
  const char* modeNames[kModeNameSlots] = {};  // static texts; null after the last
  double duration = 0;
  double markStart = 0;
  double markEnd = 0;
  double fullSizeEstimate = 0;
  double selectionSizeEstimate = 0;
  int32_t gopOverride[2] = {};

  // ---- comparisons
  // 0 for the same object; otherwise the host comparison with the differences of
  // rateOption (bit 32), audioStreamCount (64) and videoStreamCount (128) ORed in; −1 when
  // this source rate is lower than the other's by more than ε, bit 0 set when higher.
  int differs(const MediaProfile& other) const;
  // 1 when the same object, or equal as targets with the same rateOption, stream counts
  // and a source rate within ε.
  int sameAs(const MediaProfile& other) const;
  // Whether a title of the list has changed: sameAs, and the range mark, the encoder
  // options, the group of pictures, bitRateCopy and the rate control.
  int differsForList(const MediaProfile& other) const;

  // ---- operations
  void setSelection(double start, double end);
  // 0 < length ≤ 1024 and 0 ≤ distance ≤ length: stored (and remembered as the override);
  // (0, 0) clears all four values; anything else changes nothing. True when it changed.
  bool setGop(int32_t length, int32_t distance);
  void useLpcmAudio();
  void useAc3Audio();
  // The output path behind the output page and the dialogs: see MediaProfile.cpp.
  void changeOutputPath(const char* path, int32_t flag);
  // The extension (without the dot) a title's output file takes by default, or "".
  std::string defaultExtension() const;
  void applyMarkedRange();
  void setPresetKind(int32_t value, int32_t force);
  void clearEstimates();

  // Extra audio streams: every audio stream the title carries, the main one first.
  // extraAudioList fills the list through collectExtraAudio (project analysis) when empty.
  const AudioFormat* extraAudioList(int32_t* count);
  void collectExtraAudio();
  const AudioFormat* storedExtraAudio(int32_t* count) const;
  // Stores count records (safe when they are this profile's own); none or count ≤ 0
  // frees the list. An array with room is reused.
  void setExtraAudio(const AudioFormat* records, int32_t count);
  // Gives the last record a stream id of its family that no earlier record of its format
  // uses; clears its idPending.
  static void assignStreamId(AudioFormat* records, int32_t count);

  // ---- stream-mode names
  static const char* nameOfMode(int32_t mode);  // "" for modes outside 1..8
  static int32_t modeOfName(const char* name);  // exact; 0 for none
  static const char* audioOnlyModeName();
  void rebuildModeNames();

  // Analyses path as the title's source (project analysis); non-zero when it holds a
  // stream.
  int openSource(const char* path) override;

  // ---- segment lists (what they hold is the edit lists' business)
  // The meters of the title, kept once made: none for a title without that stream; the
  // two-record placeholder when everything is re-encoded (a group-of-pictures override or
  // bit 3 of encoder option 4); else the pass-through meter of the source.
  const Segment* segmentsVideo(int32_t* count);
  const Segment* segmentsAudio(int32_t* count);
  // The same, made anew.
  const Segment* recomputeSegmentsVideo(int32_t* count);
  const Segment* recomputeSegmentsAudio(int32_t* count);
  // True for a title without video-only modes' audio, without an audio meter, or whose
  // audio meter is passed through whole.
  bool allAudioPassedThrough();
  void setVideoSegments(const Segment* array, int32_t count);  // copied
  void setAudioSegments(const Segment* array, int32_t count);  // copied
  int32_t storedVideoSegmentCount() const { return videoSegmentCount_; }
  int32_t storedAudioSegmentCount() const { return audioSegmentCount_; }
  // Frees both lists and the estimates made from them; duration and marks stay.
  void forgetSegments();
  // Frees both lists and clears duration, marks and estimates.
  void freeSegments();

  // ---- size estimates (the write job's business)
  double sizeEstimate(int32_t selectionOnly);
  double selectionStartForEstimate() const;
  double selectionEndForEstimate() const;

  // The host part's description, then the profile's own lines.
  void writeDescription(TextSink* sink, int32_t option) const;

  // How defaultExtension learns a single source file's stream mode and own extension
  // (the media library's project reader, registered at start-up). Without it, a single
  // source gives no extension.
  using ProjectProbe = bool (*)(const char* path, int32_t* streamMode, char* ownExtension,
                                size_t cap);
  static void setProjectProbe(ProjectProbe probe);

  // Texts of the extensions and of the special audio extension (with its dot).
  static constexpr const char* kDefaultExtension = "mpg";
  static constexpr const char* kProjectExtension = "rsp";
  static constexpr const char* kMpegAudioExtension = "mp2";
  static constexpr const char* kLayer3Extension = "mp3";
  static constexpr const char* kAc3Extension = "ac3";
  static constexpr const char* kWavExtension = "wav";
  static constexpr const char* kSpecialAudioSuffix = ".pcm";

 private:
  void resetOwnPart();
  void freeExtraAudio();

  Segment* videoSegments_ = nullptr;
  int32_t videoSegmentCount_ = 0;
  Segment* audioSegments_ = nullptr;
  int32_t audioSegmentCount_ = 0;
  AudioFormat* extraAudio_ = nullptr;
  int32_t extraAudioCount_ = 0;
  int32_t extraAudioCapacity_ = 0;
};
