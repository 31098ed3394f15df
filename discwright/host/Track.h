#pragma once
// Tracks and track containers: one track of an editor project (its clips as project
// entries, in timeline order) as DiscWright loads it for writing, and the container of
// tracks a writer's sources read from.
//
// Both live in RsMedia.dll: created by `Create()`, destroyed by `Release()`; entries cross
// as `media::ProjectEntry` records. A track or container is used by one thread at a time;
// every writer (and every source a hook opens) owns its own container.

#include <cstdint>
#include <memory>

#include "editor/media/core/MediaApi.h"
#include "editor/media/core/ProjectFile.h"

namespace media {

// The audio transition modes of an entry (`ProjectEntry::audioTransition`).
constexpr int32_t kAudioTransitionSilence = 1;    // silence over the transition
constexpr int32_t kAudioTransitionSplit = 3;      // first half this entry, then the next
constexpr int32_t kAudioTransitionThis = 4;       // this entry's sound throughout
constexpr int32_t kAudioTransitionNext = 5;       // the next entry's sound throughout

// Marks DiscWright's builders keep on tracks and entries.
constexpr int32_t kTrackFlagLeadIn = 0x1000;
constexpr int32_t kEntryFlagTransitionIn = 0x2000;

constexpr int32_t kTrackTypeCount = 4;      // typed container slots 1-4
constexpr int32_t kExtraTrackSlots = 8;     // extra container slots 1-8

}  // namespace media

class Track {
 public:
  static MEDIA_API Track* Create();
  virtual void Release() = 0;

  // Empties the track: no entries, number, type, flags and rate 0, no audio mark.
  virtual void clear() = 0;
  // Makes this track a copy of `other` (entries, values, audio mark).
  virtual void copyFrom(const Track& other) = 0;

  virtual void setNumber(int32_t n) = 0;  // the project's track number 0-3
  virtual int32_t number() const = 0;
  virtual bool setType(int32_t type) = 0;  // 1 main video, 2 overlay, 3-5 audio; else false
  virtual int32_t type() const = 0;
  virtual void setFlags(int32_t flags) = 0;  // media::kTrackFlag* bits
  virtual int32_t flags() const = 0;
  // Frames per second; false (unchanged) unless finite in (0, 120].
  virtual bool setRate(double rate) = 0;
  virtual double rate() const = 0;

  // Appends an entry with its frame rate (the project's, or the clip's own); false (nothing
  // added) for a rate outside (0, 120], times that are negative or out of order (end before
  // start), an unterminated file name, or a track already holding kMaxProjectEntries.
  virtual bool addEntry(const media::ProjectEntry& entry, double rate) = 0;
  virtual int32_t entryCount() const = 0;
  virtual bool entry(int32_t i, media::ProjectEntry* out) const = 0;
  virtual double entryRate(int32_t i) const = 0;  // 0 for i out of range
  // Replaces entry i (the same checks as addEntry; its rate stays); false for i out of range.
  virtual bool setEntry(int32_t i, const media::ProjectEntry& entry) = 0;
  virtual bool removeEntry(int32_t i) = 0;

  // The audio mark: the first entry with sound and a file opened as audio (its file and
  // stream) when the track was loaded. `markAudio` opens the file with the library's audio
  // reader and sets the mark when it opens; `setAudioMark` sets or clears it as given.
  virtual bool markAudio(const char* file, int32_t audioStream) = 0;
  virtual void setAudioMark(bool on) = 0;
  virtual bool audioMark() const = 0;

  // Per-entry queries (false or 0 for i out of range).
  virtual bool entryDisabled(int32_t i) const = 0;      // entry flag 4
  // A sound entry (kind 3 or 4) left out of the title: Exclude=1, or muted.
  virtual bool entryExcluded(int32_t i) const = 0;
  // The entry's Transition value: positive when it runs into the next entry with a
  // transition (of TransOut milliseconds); 0 for none.
  virtual int32_t entryTransition(int32_t i) const = 0;
  virtual bool entryReencode(int32_t i) const = 0;      // volume not 100, or Reencode=1
  virtual int32_t entryTransitionAudioMode(int32_t i) const = 0;  // media::kAudioTransition*
  virtual bool entrySeparateAudio(int32_t i) const = 0;
  // Sound entries always; video entries with HasAudio=1; pictures never.
  virtual bool entryHasAudio(int32_t i) const = 0;
  // The further value an entry passes to its segments (its channel choice, 0-2).
  virtual int32_t entryValue(int32_t i) const = 0;

  // The track's own check: a type 1-5, a rate in (0, 120], at least one entry, every entry
  // of a kind the type takes (1: 1, 2, 5; 2: 2-5; 3-5: 1, 3, 4) with start ≤ end, entries
  // in timeline order (starts not decreasing).
  virtual bool check() const = 0;

 protected:
  virtual ~Track() {}
};

class TrackContainer {
 public:
  static MEDIA_API TrackContainer* Create();
  virtual void Release() = 0;

  // Readies the four typed slots: empties them when they exist, else creates them with
  // types 1 to 4. The extra slots are emptied too.
  virtual void setUp() = 0;
  virtual bool isSetUp() const = 0;
  // The typed slot for `type` 1-4 (after setUp), or null. Owned by the container.
  virtual Track* slot(int32_t type) = 0;
  virtual const Track* slot(int32_t type) const = 0;
  // Extra slot n (1-8), created on first use, or null for n out of range. Owned by the
  // container.
  virtual Track* extraSlot(int32_t n) = 0;
  virtual const Track* extraSlot(int32_t n) const = 0;
  // Empties every slot (the slots and their types stay).
  virtual void clear() = 0;

 protected:
  virtual ~TrackContainer() {}
};

struct TrackReleaser {
  template <class T>
  void operator()(T* p) const {
    if (p) p->Release();
  }
};
using TrackPtr = std::unique_ptr<Track, TrackReleaser>;
using TrackContainerPtr = std::unique_ptr<TrackContainer, TrackReleaser>;
