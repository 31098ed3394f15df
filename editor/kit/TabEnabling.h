// Which tabs of a skin tab control may be chosen, kept in step with the control's items
// as they are inserted and deleted, and where a key press moves the selection when the
// tabs that are switched off are stepped over. No Windows here.
#pragma once

#include <cstddef>
#include <vector>

namespace rskit::tabs {

// Selection moves of the keyboard.
enum class Move : int { kNone, kBack, kForward, kFirst, kLast };

class Enabling {
public:
  // A control that already has `count` items, all enabled.
  explicit Enabling(int count = 0);

  int Count() const { return static_cast<int>(enabled_.size()); }
  // False for an index that is not an item.
  bool Enabled(int index) const;
  // False (and nothing changed) for an index that is not an item.
  bool Set(int index, bool enabled);

  // An item was inserted at `index` (enabled; an index past the end appends); one was
  // deleted; all were deleted.
  void Inserted(int index);
  void Deleted(int index);
  void Cleared();
  // The control's count disagrees with ours (items added behind our back): extra items
  // are enabled, missing ones dropped.
  void Resize(int count);

  // The tab a move from `current` selects: the nearest enabled tab in the move's
  // direction (kFirst / kLast: the first / last enabled tab), or -1 when there is none
  // other than `current`.
  int Target(int current, Move move) const;

private:
  std::vector<bool> enabled_;
};

}  // namespace rskit::tabs
