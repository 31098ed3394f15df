/*
 * Works out what title-list actions should do, without carrying out the list operations itself.
 * The planning functions take row indices, counts and a pane state, and return a plan, an enabled
 * state, a key action or menu items for the caller to act on; they keep no state between calls.
 * The path functions build, compare and adjust output file names purely as text and never look at
 * the disk. Only the settings functions at the end change objects passed to them:
 * ApplyProfileToEntry copies a profile into an entry and then uses the path functions to bring the
 * output extension into line.
 */
#include "discwright/titles/TitlePlans.h"

#include <algorithm>
#include <cctype>

namespace titles {

SelectionBlock BlockOf(const std::vector<int32_t>& selected) {
  SelectionBlock b;
  if (selected.empty()) return b;
  b.any = true;
  b.first = *std::min_element(selected.begin(), selected.end());
  b.last = *std::max_element(selected.begin(), selected.end());
  // One block when the sum of the indices is that of every index from first to last
  // (the rows are distinct and not negative, so no gap can keep the sum).
  int64_t sum = 0;
  // The selection may come in any order, since only its minimum, maximum and sum count. Rows 4, 2,
  // 3 sum to 9 and (2 + 4) * 3 / 2 is 9, so they form a block; rows 2 and 4 sum to 6 and do not.
  for (int32_t row : selected) sum += row;
  int64_t span = static_cast<int64_t>(b.last) - b.first + 1;
  // The halving is exact: when first + last is odd, span is even.
  b.contiguous = sum == (static_cast<int64_t>(b.first) + b.last) * span / 2;
  return b;
}

// Moves a block by moving the one row next to it to the block's other side, so the selected rows
// need not be touched. With rows 2 to 3 going up, row 1 is taken out, the block slides to 1 to 2,
// and the row goes back in at 3. Going down, row 4 is taken out and put back at 2.
MovePlan PlanMove(int32_t rowCount, const std::vector<int32_t>& selected, int32_t currentRow,
                  bool up) {
  MovePlan plan;
  plan.currentRow = currentRow;
  SelectionBlock b = BlockOf(selected);
  if (!b.contiguous || b.first < 0 || b.last >= rowCount) return plan;
  // A block already at the edge has no neighbour to swap with.
  if (up ? b.first == 0 : b.last == rowCount - 1) return plan;
  plan.move = true;
  plan.neighbour = up ? b.first - 1 : b.last + 1;
  // Up: the neighbour goes below the block (the block's last index once the neighbour
  // row is gone); down: above it.
  plan.insertAt = up ? b.last : b.first;
  // This is the block's first row after the move, in either direction.
  plan.scrollTo = up ? b.first - 1 : b.first + 1;
  // The current row follows its content: it shifts with the block, or jumps to insertAt when it
  // was the neighbour.
  if (currentRow >= b.first && currentRow <= b.last) {
    plan.currentRow = currentRow + (up ? -1 : 1);
  } else if (currentRow == plan.neighbour) {
    plan.currentRow = plan.insertAt;
    plan.markNeighbour = true;
  }
  return plan;
}

RemovePlan PlanRemove(int32_t rowCount, const std::vector<int32_t>& selected) {
  RemovePlan plan;
  std::vector<int32_t> rows;
  for (int32_t row : selected)
    if (row >= 0 && row < rowCount) rows.push_back(row);
  std::sort(rows.begin(), rows.end());
  // Sorted, distinct rows are what make the offset k below right. Of 6 rows, removing 1, 3 and 4
  // gives the deletions 1, 2, 2, which must be carried out in that order.
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  // Each deletion moves the rows after it up by one; the search for the next selected row
  // goes on from the row before the deleted one, so it finds them in order.
  for (size_t k = 0; k < rows.size(); ++k) plan.deleteAt.push_back(rows[k] - static_cast<int32_t>(k));
  if (plan.deleteAt.empty()) return plan;
  int32_t remaining = rowCount - static_cast<int32_t>(rows.size());
  // The last deletion index is where the row after the last removed one ends up. If nothing
  // followed it, the choice goes back to row 0: removing 4 and 5 of 6 leaves 4 rows, and index 4
  // is past the end.
  int32_t b = plan.deleteAt.back();
  if (b >= remaining) b = 0;
  // With no row left, row 0 is still named current (nothing is selected).
  plan.selectRow = remaining > 0 ? b : -1;
  plan.currentRow = b;
  return plan;
}

int32_t CurrentRowAfterDeletion(int32_t currentRow, int32_t deletedRow) {
  return deletedRow == currentRow ? -1 : currentRow;
}

CommandStates PlanCommandStates(int32_t rowCount, const std::vector<int32_t>& selected,
                                int32_t checkedCount) {
  CommandStates s;
  SelectionBlock b = BlockOf(selected);
  s.remove = b.any;
  s.setOutputFormat = rowCount > 0;
  s.convertChecked = checkedCount > 0;
  s.outputFile = selected.size() == 1;
  s.saveList = rowCount > 0;
  // The same edge tests as in PlanMove, so a command is not enabled for a move that would be
  // refused.
  s.moveUp = b.contiguous && b.first > 0;
  s.moveDown = b.contiguous && b.last < rowCount - 1;
  return s;
}

// Pending changes belong to one row, so the sole selected row must also be the current one. The
// test for >= 0 keeps two "no row" values of -1 from counting as a match.
bool CanApplyPending(const PaneState& s) {
  return s.pendingChanges && s.selectedCount == 1 && s.singleSelected == s.currentRow &&
         s.currentRow >= 0;
}

KeyAction PlanKey(const PaneState& s, uint32_t vk, bool ctrl, bool shift) {
  constexpr uint32_t kReturn = 0x0D, kDelete = 0x2E, kF11 = 0x7A;
  if (s.busy) return KeyAction::Swallow;
  // Return, Delete and F11 are decided before the Ctrl test, so holding Ctrl does not alter them.
  if (vk == kReturn) return s.selectedCount == 1 ? KeyAction::Open : KeyAction::None;
  if (vk == kDelete) return KeyAction::RemoveSelected;
  if (vk == kF11) return shift ? KeyAction::PostCommand3019 : KeyAction::None;
  if (!ctrl) return KeyAction::None;
  switch (vk) {
    case 'A': return s.selectedCount < s.rowCount ? KeyAction::SelectAll : KeyAction::None;
    case 'U':
      if (s.selectedCount == 1) return KeyAction::ChooseOutputFile;
      return s.selectedCount > 1 ? KeyAction::ChooseOutputFolder : KeyAction::None;
    case 'V': return CanApplyPending(s) ? KeyAction::ApplyPending : KeyAction::None;
    case 'W': return s.selectedCount > 1 ? KeyAction::ApplyToSelected : KeyAction::None;
    default: return KeyAction::None;
  }
}

std::vector<MenuItem> PlanContextMenu(const PaneState& s) {
  std::vector<MenuItem> menu;
  if (s.busy || s.selectedCount < 1) return menu;
  bool one = s.selectedCount == 1;
  menu.push_back({one ? 5000 : 5001, one ? 46000 : 45021, true});
  menu.push_back({});
  // Uses the same condition as Ctrl+V in PlanKey; keep the two in step, as with select all below
  // and Ctrl+A.
  menu.push_back({5006, 50068, CanApplyPending(s)});
  menu.push_back({5007, 50069, s.rowCount >= 2 && s.multiCommandAllowed});
  menu.push_back({});
  menu.push_back({5008, 50070, s.selectedCount < s.rowCount});
  return menu;
}

// ---- output paths

namespace {

// Accepts both slash kinds. A path ending in a separator yields its own length, so FileNameOf
// returns an empty string.
size_t NameStart(const std::string& path) {
  size_t at = path.find_last_of("\\/");
  return at == std::string::npos ? 0 : at + 1;
}

// Position of the dot of the file name's extension, or npos (a leading dot is no
// extension separator).
size_t ExtensionDot(const std::string& path) {
  size_t name = NameStart(path);
  // The search covers the whole path, so a dot in a folder name can turn up; the comparison with
  // the name's start rejects it, as in "a.b\file".
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot <= name || dot == 0) return std::string::npos;
  return dot;
}

constexpr size_t kMaxPath = 259;
// Counted without the dot, hence the + 1 where it is compared.
constexpr size_t kMaxSuffixedExtension = 31;

}  // namespace

std::string FileNameOf(const std::string& path) { return path.substr(NameStart(path)); }

std::string PathInFolder(const std::string& folder, const std::string& path) {
  std::string out = folder;
  // The empty test must come first, because back() on an empty string is undefined.
  if (out.empty() || (out.back() != '\\' && out.back() != '/')) out += '\\';
  return out + FileNameOf(path);
}

std::string ExtensionOf(const std::string& path) {
  size_t dot = ExtensionDot(path);
  return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

// Compares text byte by byte, ignoring case; "/" and "\" count as different. The casts are needed
// because tolower is undefined for negative char values.
bool SamePath(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string UniqueOutputPath(const std::string& path, const std::vector<std::string>& taken) {
  auto isTaken = [&](const std::string& p) {
    for (const std::string& t : taken)
      if (SamePath(t, p)) return true;
    return false;
  };
  if (!isTaken(path)) return path;
  size_t dot = ExtensionDot(path);
  std::string base = path, ext;
  // A longer "extension" is treated as part of the name, so the suffix goes at the very end. This
  // also bounds ext to 32 characters, which keeps the room subtraction below from wrapping.
  if (dot != std::string::npos && path.size() - dot <= kMaxSuffixedExtension + 1) {
    base = path.substr(0, dot);
    ext = path.substr(dot);
  }
  size_t nameStart = NameStart(base);
  // At most as many candidates as there are taken paths, plus one, can be needed.
  for (size_t n = 2; n <= taken.size() + 2; ++n) {
    std::string suffix = "_" + std::to_string(n);
    std::string b = base;
    // Only the name is shortened, never the suffix or extension. A 258-character path ending in
    // ".mpg" has a base of 254; with "_2" that makes 260, so the base is cut to 253 and the result
    // is exactly 259.
    if (b.size() + suffix.size() + ext.size() > kMaxPath) {
      size_t room = kMaxPath - suffix.size() - ext.size();
      if (room <= nameStart) return path;  // the folder alone is too long: nothing fits
      b.resize(room);
    }
    std::string candidate = b + suffix + ext;
    if (!isTaken(candidate)) return candidate;
  }
  return path;
}

// Replaces the extension, so "a.avi" with "mpg" or ".mpg" becomes "a.mpg". Use *out only when the
// result is true: a path that comes out too long is still written there, but false is returned.
bool FixedOutputPath(const std::string& outputPath, const std::string& profileExtension,
                     bool outputFixed, std::string* out) {
  if (profileExtension.empty() || outputFixed || outputPath.empty()) return false;
  std::string wanted;
  if (profileExtension.size() == 3 && profileExtension[0] != '.') {
    wanted = "." + profileExtension;
  } else if (profileExtension.size() == 4 && profileExtension[0] == '.') {
    wanted = profileExtension;
  } else {
    return false;
  }
  if (outputPath.size() >= 4 && SamePath(outputPath.substr(outputPath.size() - 4), wanted))
    return false;
  size_t dot = ExtensionDot(outputPath);
  *out = (dot == std::string::npos ? outputPath : outputPath.substr(0, dot)) + wanted;
  return out->size() <= kMaxPath;
}

std::string SaveFilterFor(const std::string& extension) {
  std::string filter;
  if (!extension.empty()) {
    filter += "*." + extension + " files";
    // Builds pairs of label and pattern, each ended by a NUL, with one more NUL closing the list.
    // The NULs are appended as single characters because appending a literal stops at its first
    // NUL; for the same reason the result must not be copied as a plain C string.
    filter += '\0';
    filter += "*." + extension;
    filter += '\0';
  }
  filter += "All files";
  filter += '\0';
  filter += "*.*";
  filter += '\0';
  filter += '\0';
  return filter;
}

// ---- applying settings

namespace {

bool InFamily(int32_t id, int32_t base) { return id >= base && id < base + media::kIdsPerFamily; }

}  // namespace

void CopyAudioFormat(AudioFormat* target, const AudioFormat& source) {
  target->sampleRate = source.sampleRate;
  target->bitRate = source.bitRate;
  target->channels = source.channels;
  target->ac3Channels = source.ac3Channels;
  target->mpegLayer = source.mpegLayer;
  // MPEG audio too: an id of another family would not be valid for the new format.
  int32_t family = source.formatCode() == media::kFormatAc3    ? media::kAc3IdBase
                   : source.formatCode() == media::kFormatLpcm ? media::kLpcmIdBase
                                                               : media::kMpegAudioIdBase;
  // The target keeps its own stream id if it fits the new format, otherwise takes the source's if
  // that fits, otherwise the first id of the family.
  if (!InFamily(target->streamId, family))
    target->streamId = InFamily(source.streamId, family) ? source.streamId : family;
  // An external file survives only when both sides name the same one; the source's file is never
  // carried over to the target.
  if (!(source.hasExternalFile() && target->hasExternalFile() &&
        std::string(source.externalFile) == target->externalFile))
    target->setExternalFile(nullptr);
  target->setFormatCode(source.formatCode());
}

void CopyVideoFormat(VideoFormat* target, const VideoFormat& source) {
  *target = source;
  // The duration is not a setting to share, so the source's value must not remain in the target.
  target->duration = 0;
}

// Returns true only when the entry's output path was changed.
bool ApplyProfileToEntry(TitleEntry* e, const MediaProfile& profile) {
  MediaProfile& p = e->profile;
  bool pathChanged = false;
  // The entry's profile is opened on first use. The ready mark is set whatever openSource returns,
  // so this step is not repeated.
  if (!e->profileReady) {
    if (!p.openSource(e->name.c_str())) p.setOutputPath(e->outputPath.c_str(), nullptr);
    e->profileReady = 1;
  }
  e->profileChanged = 1;
  CopyVideoFormat(&p.video, profile.video);
  CopyAudioFormat(&p.audio, profile.audio);
  p.setStreamMode(profile.streamMode);
  p.rangeSet = profile.rangeSet;
  e->profileFlags = profile.rangeSet;
  std::string fixed;
  // The default extension is asked for only after the formats and stream mode are in place, so it
  // comes from the updated profile. The new path is stored in both the entry and its profile to
  // keep them equal.
  if (FixedOutputPath(e->outputPath, p.defaultExtension(), p.outputFixed() != 0, &fixed)) {
    e->outputPath = fixed;
    p.setOutputPath(fixed.c_str(), nullptr);
    pathChanged = true;
  }
  return pathChanged;
}

}  // namespace titles
