#pragma once
// The title list pane's decisions, apart from its windows: which rows a move or a removal
// touches and where the current row ends up, which commands are enabled, what a key or the
// context menu does, and how output paths are renamed, moved to a folder and kept unique.
// The pane (TitleListPane_win.cpp) carries the plans out on the list control.

#include <cstdint>
#include <string>
#include <vector>

#include "discwright/titles/TitleEntry.h"

namespace titles {

// ---- the selection

// The selected rows seen as one block: first and last index, and whether every row in
// between is selected. Rows are given in ascending order.
struct SelectionBlock {
  bool any = false;
  bool contiguous = false;
  int32_t first = -1;
  int32_t last = -1;
};
SelectionBlock BlockOf(const std::vector<int32_t>& selected);

// ---- moving the selected block by one row

// Moving swaps the block with its neighbour: the neighbour's row is deleted and its entry
// inserted again at insertAt, on the block's other side.
struct MovePlan {
  bool move = false;
  int32_t neighbour = -1;     // the row that changes sides
  int32_t insertAt = -1;      // position given to the neighbour's copy
  int32_t scrollTo = -1;      // the first selected row after the move
  int32_t currentRow = -1;    // the current row after the move
  bool markNeighbour = false; // the neighbour was the current row: move the marker to it
};
MovePlan PlanMove(int32_t rowCount, const std::vector<int32_t>& selected, int32_t currentRow,
                  bool up);

// ---- removing the selected rows

struct RemovePlan {
  std::vector<int32_t> deleteAt;  // the index of each deletion in turn, as the list then is
  int32_t selectRow = -1;         // the row selected afterwards (-1: none left)
  int32_t currentRow = -1;        // the current row afterwards (-1: nothing was removed;
                                  // 0 when no row is left)
};
RemovePlan PlanRemove(int32_t rowCount, const std::vector<int32_t>& selected);

// The current row after a list deletion notification for row (or -1 when it names it).
int32_t CurrentRowAfterDeletion(int32_t currentRow, int32_t deletedRow);

// ---- command states

// Toolbar command ids of the pane.
// Toolbar command ids of the pane. Forwarded to the owner as WM_COMMAND: add, remove all,
// save list, convert checked, open list, apply changes (and the drop, with its record).
// The pane carries out the others itself.
enum Command : int32_t {
  kCmdAdd = 2001,
  kCmdWriteNow = 2002,       // notification 4 with the first selected row
  kCmdRemove = 2003,
  kCmdMoveUp = 2004,
  kCmdMoveDown = 2005,
  kCmdRemoveAll = 2006,
  kCmdSaveList = 2007,
  kCmdOutputFile = 2008,     // a new output file for the one selected row
  kCmdConvertChecked = 2009,
  kCmdOpenList = 2010,
  kCmdDrop = 2011,
  kCmdSetOutputFormat = 2012,
  kCmdApplyPending = 2013,
};

struct CommandStates {
  bool remove = false, moveUp = false, moveDown = false, outputFile = false;
  bool saveList = false, convertChecked = false, setOutputFormat = false;
};
CommandStates PlanCommandStates(int32_t rowCount, const std::vector<int32_t>& selected,
                                int32_t checkedCount);

// ---- keys and the context menu

struct PaneState {
  bool busy = false;
  bool pendingChanges = false;
  bool multiCommandAllowed = false;
  int32_t rowCount = 0;
  int32_t selectedCount = 0;
  int32_t singleSelected = -1;  // the selected row when exactly one is selected
  int32_t currentRow = -1;
};

enum class KeyAction {
  None,             // normal processing
  Swallow,          // busy: the key is dropped
  Open,             // notification 2 with the selected row; the key is dropped
  RemoveSelected,   // then normal processing
  SelectAll,
  ChooseOutputFile,    // one row: a new output file
  ChooseOutputFolder,  // several rows: a new output folder
  ApplyPending,     // notification 9
  ApplyToSelected,  // notification 10 with argument 3
  PostCommand3019,
};
// vk: the virtual-key code; ctrl and shift: held.
KeyAction PlanKey(const PaneState& s, uint32_t vk, bool ctrl, bool shift);

// Ctrl+V and menu item 5006: pending changes for the one selected row, the current one.
bool CanApplyPending(const PaneState& s);

struct MenuItem {
  int32_t id = 0;      // 0: a separator
  int32_t textId = 0;
  bool enabled = true;
};
// The context menu for a right click; empty when none opens (busy, nothing selected).
std::vector<MenuItem> PlanContextMenu(const PaneState& s);

// ---- output paths

// The part after the last '\\' or '/'.
std::string FileNameOf(const std::string& path);
// folder + "\\" (unless it ends with '\\' or '/') + the file name of path.
std::string PathInFolder(const std::string& folder, const std::string& path);
// The extension of a path's file name, without the dot ("" when none).
std::string ExtensionOf(const std::string& path);
// Paths compare without regard to letter case (ASCII), as the file system does.
bool SamePath(const std::string& a, const std::string& b);

// path made unique against taken (the outputs of the rows already handled): unchanged when
// free; otherwise "base_2.ext", then _3, _4, ... until free and at most 259 characters
// (the base is shortened when needed). An extension of more than 31 characters counts as
// part of the base.
std::string UniqueOutputPath(const std::string& path, const std::vector<std::string>& taken);

// The output path with the profile's extension: false (nothing to change) when the
// extension is empty or of another length than 3 (or 4 starting with '.'), the output is
// fixed, the path is empty, or the path already ends with it (letter case aside).
bool FixedOutputPath(const std::string& outputPath, const std::string& profileExtension,
                     bool outputFixed, std::string* out);

// The save dialog's filter for an extension ("*.ext" files, then all files), each text
// followed by a NUL, the whole ended by a second NUL.
std::string SaveFilterFor(const std::string& extension);

// ---- applying settings to rows

// The audio format copy of the pane: rates, channels and layer from source, a stream id
// kept in the new format's family, the external file kept only when both are equal, the
// format code from source.
void CopyAudioFormat(AudioFormat* target, const AudioFormat& source);
// The video format copy: every format field, the length cleared.
void CopyVideoFormat(VideoFormat* target, const VideoFormat& source);
// ApplyProfile for one row: binds an unready profile (source opened by the row's name;
// when that fails, the row's output path becomes the profile's), then copies the video and
// audio formats, the stream mode and the range mark, and fixes the output extension.
// True when the row's output path changed.
bool ApplyProfileToEntry(TitleEntry* entry, const MediaProfile& profile);

}  // namespace titles
