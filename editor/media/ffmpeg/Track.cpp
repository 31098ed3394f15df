// A project track as loaded for writing: its entries in timeline order, their queries, the
// audio mark (through the library's reader); the track container.

#include "editor/media/ffmpeg/TrackImpl.h"

#include <cmath>
#include <cstring>

#include "discwright/host/MediaReader.h"

namespace media {

namespace {

// The finiteness test turns away NaN and infinities; 120 itself is allowed.
bool ValidRate(double rate) { return std::isfinite(rate) && rate > 0 && rate <= 120; }

bool ValidEntry(const ProjectEntry& e) {
  // The name must end within its array, because it is later read as a C string.
  if (std::memchr(e.file, 0, sizeof e.file) == nullptr) return false;
  if (e.startMs < 0 || e.inMs < 0 || e.endMs < e.startMs) return false;
  // Bounding the end bounds the start as well, since the line above has made sure that the start
  // is not later.
  if (e.endMs > kMaxProjectTimeMs || e.inMs > kMaxProjectTimeMs) return false;
  if (e.transInMs < 0 || e.transOutMs < 0) return false;
  return true;
}

bool TypeTakesKind(int32_t type, int32_t kind) {
  switch (type) {
    case 1:
      return kind == kEntryVideo || kind == kEntryPicture || kind == kEntryPictureAlt;
    case 2:
      // A range test, so it also takes any kind numbered between the two picture kinds.
      return kind >= kEntryPicture && kind <= kEntryPictureAlt;
    case 3:
    case 4:
    case 5:
      // Types 3 to 5 take video entries besides the two sound kinds, but no pictures.
      return kind == kEntryVideo || kind == kEntrySound || kind == kEntrySoundAlt;
    default:
      return false;
  }
}

}  // namespace

// Leaves type and rate at 0, which check() refuses until setType and setRate have been called
// again.
void TrackImpl::clear() {
  entries_.clear();
  rates_.clear();
  number_ = 0;
  type_ = 0;
  flags_ = 0;
  rate_ = 0;
  audioMark_ = false;
}

void TrackImpl::copyFrom(const Track& other) {
  // Without this test, clear() would empty the source before it is read.
  if (&other == this) return;
  clear();
  number_ = other.number();
  type_ = other.type();
  flags_ = other.flags();
  rate_ = other.rate();
  audioMark_ = other.audioMark();
  const int32_t n = other.entryCount();
  entries_.reserve(static_cast<size_t>(n));
  rates_.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    ProjectEntry e;
    // Entry and rate are added together or not at all, which keeps both vectors the same length.
    // Only the public interface of the source is used, so any Track can be copied.
    if (other.entry(i, &e)) {
      entries_.push_back(e);
      rates_.push_back(other.entryRate(i));
    }
  }
}

bool TrackImpl::setType(int32_t type) {
  if (type < 1 || type > 5) return false;
  type_ = type;
  return true;
}

bool TrackImpl::setRate(double rate) {
  if (!ValidRate(rate)) return false;
  rate_ = rate;
  return true;
}

// Looks at the entry alone. Whether its kind suits the track and its start follows the others is
// left to check(), so entries can be added before the type is set.
bool TrackImpl::addEntry(const ProjectEntry& entry, double rate) {
  if (!ValidRate(rate) || !ValidEntry(entry)) return false;
  if (entries_.size() >= static_cast<size_t>(kMaxProjectEntries)) return false;
  entries_.push_back(entry);
  rates_.push_back(rate);
  return true;
}

// The one bounds test behind the per-entry queries. The pointer is good only until entries_
// changes.
const ProjectEntry* TrackImpl::at(int32_t i) const {
  if (i < 0 || static_cast<size_t>(i) >= entries_.size()) return nullptr;
  return &entries_[static_cast<size_t>(i)];
}

bool TrackImpl::entry(int32_t i, ProjectEntry* out) const {
  const ProjectEntry* e = at(i);
  if (!e || !out) return false;
  *out = *e;
  return true;
}

double TrackImpl::entryRate(int32_t i) const {
  // Testing entries_ is enough, because rates_ has an element for each entry.
  return at(i) ? rates_[static_cast<size_t>(i)] : 0;
}

bool TrackImpl::setEntry(int32_t i, const ProjectEntry& entry) {
  if (!at(i) || !ValidEntry(entry)) return false;
  // The entry's rate stays as it was given to addEntry.
  entries_[static_cast<size_t>(i)] = entry;
  return true;
}

bool TrackImpl::removeEntry(int32_t i) {
  if (!at(i)) return false;
  entries_.erase(entries_.begin() + i);
  // Erased in step with the entry; otherwise every later entry would take its neighbour's rate.
  rates_.erase(rates_.begin() + i);
  return true;
}

bool TrackImpl::entryDisabled(int32_t i) const {
  const ProjectEntry* e = at(i);
  return e && e->disabled();
}

bool TrackImpl::entryExcluded(int32_t i) const {
  const ProjectEntry* e = at(i);
  if (!e) return false;
  const bool sound = e->kind == kEntrySound || e->kind == kEntrySoundAlt;
  // Applies to sound entries only: a muted video entry is not reported as excluded.
  return sound && (e->exclude != 0 || e->muted());
}

int32_t TrackImpl::entryTransition(int32_t i) const {
  const ProjectEntry* e = at(i);
  return e && e->transition > 0 ? e->transition : 0;
}

bool TrackImpl::entryReencode(int32_t i) const {
  const ProjectEntry* e = at(i);
  return e && e->needsReencode();
}

int32_t TrackImpl::entryTransitionAudioMode(int32_t i) const {
  const ProjectEntry* e = at(i);
  return e ? e->audioTransition : 0;
}

bool TrackImpl::entrySeparateAudio(int32_t i) const {
  const ProjectEntry* e = at(i);
  return e && e->separateAudio != 0;
}

bool TrackImpl::entryHasAudio(int32_t i) const {
  const ProjectEntry* e = at(i);
  if (!e) return false;
  // Sound entries count whatever their hasAudio says; the field is read for video entries alone.
  if (e->kind == kEntrySound || e->kind == kEntrySoundAlt) return true;
  return e->kind == kEntryVideo && e->hasAudio != 0;
}

int32_t TrackImpl::entryValue(int32_t i) const {
  const ProjectEntry* e = at(i);
  return e ? e->channelFlag : 0;
}

// Starts may repeat but not go back: 0, 5000, 5000 passes and 0, 5000, 4000 fails. Overlapping
// entries are allowed.
bool TrackImpl::check() const {
  if (type_ < 1 || type_ > 5 || !ValidRate(rate_) || entries_.empty()) return false;
  int64_t lastStart = 0;
  for (const ProjectEntry& e : entries_) {
    if (!TypeTakesKind(type_, e.kind)) return false;
    if (e.endMs < e.startMs || e.startMs < lastStart) return false;
    lastStart = e.startMs;
  }
  return true;
}

bool TrackImpl::markAudio(const char* file, int32_t audioStream) {
  if (!file || !*file) return false;
  MediaReaderPtr reader(MediaReader::Create());
  if (!reader || !reader->Open(file, kOpenAudio)) return false;
  // Zero or less keeps the stream the reader chose on opening.
  if (audioStream > 0 && !reader->selectAudioStream(audioStream)) return false;
  // Set only after the file and stream have been accepted, so a failure leaves the earlier mark as
  // it was.
  audioMark_ = true;
  return true;
}

// ---- the container

void TrackContainerImpl::setUp() {
  for (int t = 0; t < kTrackTypeCount; ++t) {
    // Existing tracks are emptied, not replaced, so pointers handed out by slot() stay valid
    // across another setUp.
    if (!typed_[t]) typed_[t].reset(new TrackImpl());
    typed_[t]->clear();
    // clear() sets the type to 0, so the type is set after it; array index t holds type t + 1.
    typed_[t]->setType(t + 1);
  }
  for (auto& extra : extra_) {
    if (extra) extra->clear();
  }
}

// One slot speaks for all, as setUp makes them together and clear() removes none.
bool TrackContainerImpl::isSetUp() const { return typed_[0] != nullptr; }

// Null before setUp as well as for a type out of range.
Track* TrackContainerImpl::slot(int32_t type) {
  if (type < 1 || type > kTrackTypeCount) return nullptr;
  return typed_[type - 1].get();
}

const Track* TrackContainerImpl::slot(int32_t type) const {
  if (type < 1 || type > kTrackTypeCount) return nullptr;
  return typed_[type - 1].get();
}

Track* TrackContainerImpl::extraSlot(int32_t n) {
  if (n < 1 || n > kExtraTrackSlots) return nullptr;
  auto& extra = extra_[n - 1];
  // Extra tracks are made on first request, with type 0 until the caller sets one.
  if (!extra) extra.reset(new TrackImpl());
  return extra.get();
}

// Cannot create a track, so it gives null for a slot the other overload was never asked for.
const Track* TrackContainerImpl::extraSlot(int32_t n) const {
  if (n < 1 || n > kExtraTrackSlots) return nullptr;
  return extra_[n - 1].get();
}

// Unlike setUp this makes no tracks: a container that was not set up stays that way.
void TrackContainerImpl::clear() {
  for (int t = 0; t < kTrackTypeCount; ++t) {
    if (typed_[t]) {
      typed_[t]->clear();
      typed_[t]->setType(t + 1);
    }
  }
  for (auto& extra : extra_) {
    if (extra) extra->clear();
  }
}

}  // namespace media

Track* Track::Create() { return new media::TrackImpl(); }
TrackContainer* TrackContainer::Create() { return new media::TrackContainerImpl(); }
