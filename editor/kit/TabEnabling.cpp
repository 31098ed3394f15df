/*
 * Keeps one flag per tab in a vector whose index is the tab's index, so an insert or delete in the
 * control must be mirrored here or later flags fall on the wrong tabs. Target walks those flags
 * from the selection and does not wrap round.
 */
#include "editor/kit/TabEnabling.h"

namespace rskit::tabs {

Enabling::Enabling(int count) : enabled_(count > 0 ? static_cast<size_t>(count) : 0, true) {}

bool Enabling::Enabled(int index) const {
  return index >= 0 && index < Count() && enabled_[static_cast<size_t>(index)];
}

bool Enabling::Set(int index, bool enabled) {
  if (index < 0 || index >= Count()) return false;
  enabled_[static_cast<size_t>(index)] = enabled;
  return true;
}

void Enabling::Inserted(int index) {
  if (index < 0) index = 0;
  if (index > Count()) index = Count();
  enabled_.insert(enabled_.begin() + index, true);
}

void Enabling::Deleted(int index) {
  if (index < 0 || index >= Count()) return;
  enabled_.erase(enabled_.begin() + index);
}

void Enabling::Cleared() { enabled_.clear(); }

void Enabling::Resize(int count) { enabled_.resize(count > 0 ? static_cast<size_t>(count) : 0, true); }

int Enabling::Target(int current, Move move) const {
  const int count = Count();
  int from = current, step = 0;
  switch (move) {
    case Move::kBack: step = -1; break;
    case Move::kForward: step = 1; break;
    case Move::kFirst: from = -1; step = 1; break;
    case Move::kLast: from = count; step = -1; break;
    case Move::kNone: return -1;
  }
  // With no selection, back and forward both start from the nearest end.
  if (from < 0 && step < 0) from = count;
  if (from >= count && step > 0) from = -1;
  // With flags on, off, on and current 0, kForward skips 1 and returns 2. With current 2, kLast
  // starts at 3, meets 2 first and returns -1.
  for (int i = from + step; i >= 0 && i < count; i += step)
    if (enabled_[static_cast<size_t>(i)]) return i == current ? -1 : i;
  return -1;
}

}  // namespace rskit::tabs
