/*
 * Stores a track's entries and frame rates in memory, and groups tracks in a container with one
 * slot per type and some numbered extras. The container owns its tracks and lends out plain
 * pointers; a track made by itself belongs to whoever created it and ends with Release.
 */
#pragma once
// The media library's track and track container (internal; callers use Create()).

#include <memory>
#include <vector>

#include "discwright/host/Track.h"

namespace media {

class TrackImpl final : public Track {
 public:
  // Only for tracks from Track::Create. A track lent by a container is deleted by its unique_ptr,
  // so calling this on it would delete it twice.
  void Release() override { delete this; }
  void clear() override;
  void copyFrom(const Track& other) override;
  void setNumber(int32_t n) override { number_ = n; }
  int32_t number() const override { return number_; }
  bool setType(int32_t type) override;
  int32_t type() const override { return type_; }
  void setFlags(int32_t flags) override { flags_ = flags; }
  int32_t flags() const override { return flags_; }
  bool setRate(double rate) override;
  double rate() const override { return rate_; }

  bool addEntry(const ProjectEntry& entry, double rate) override;
  int32_t entryCount() const override { return static_cast<int32_t>(entries_.size()); }
  bool entry(int32_t i, ProjectEntry* out) const override;
  double entryRate(int32_t i) const override;
  bool setEntry(int32_t i, const ProjectEntry& entry) override;
  bool removeEntry(int32_t i) override;

  bool markAudio(const char* file, int32_t audioStream) override;
  void setAudioMark(bool on) override { audioMark_ = on; }
  bool audioMark() const override { return audioMark_; }

  bool entryDisabled(int32_t i) const override;
  bool entryExcluded(int32_t i) const override;
  int32_t entryTransition(int32_t i) const override;
  bool entryReencode(int32_t i) const override;
  int32_t entryTransitionAudioMode(int32_t i) const override;
  bool entrySeparateAudio(int32_t i) const override;
  bool entryHasAudio(int32_t i) const override;
  int32_t entryValue(int32_t i) const override;
  bool check() const override;

  // The reference shows later changes; pointers into it break when entries are added or removed.
  const std::vector<ProjectEntry>& entries() const { return entries_; }

 private:
  // Lets the container's unique_ptr reach the private destructor, which keeps other code to
  // Release().
  friend struct std::default_delete<TrackImpl>;
  ~TrackImpl() override = default;
  const ProjectEntry* at(int32_t i) const;

  std::vector<ProjectEntry> entries_;
  // Parallel to entries_: element i is the rate of entry i, so both must grow and shrink together.
  std::vector<double> rates_;
  int32_t number_ = 0;
  int32_t type_ = 0;
  int32_t flags_ = 0;
  double rate_ = 0;
  bool audioMark_ = false;
};

class TrackContainerImpl final : public TrackContainer {
 public:
  void Release() override { delete this; }
  void setUp() override;
  bool isSetUp() const override;
  Track* slot(int32_t type) override;
  const Track* slot(int32_t type) const override;
  Track* extraSlot(int32_t n) override;
  const Track* extraSlot(int32_t n) const override;
  void clear() override;

 private:
  // Frees the tracks too, so pointers from slot() and extraSlot() end with the container.
  ~TrackContainerImpl() override = default;

  std::unique_ptr<TrackImpl> typed_[kTrackTypeCount];
  // Null until extraSlot first asks for one.
  std::unique_ptr<TrackImpl> extra_[kExtraTrackSlots];
};

}  // namespace media
