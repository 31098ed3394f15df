#pragma once
// The authoring sheet's decisions that need no window: its layout rectangles and size
// limits, the remembered page and position checked against the screens, the caption's
// duration, the file-list blocks other programs hand it, the produced-file record it hands
// the editor, the guard of the activation sync and the output-folder probe's file name.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "discwright/controls/PixelRect.h"

class MediaProfile;

namespace sheet {

using dw::geo::Rect;

// ---- size and layout
constexpr int kSheetWidth = 380;
constexpr int kHeightFolded = 375;
constexpr int kHeightUnfolded = 551;
constexpr int kMinHeight = 200;
constexpr int kMaxHeight = 551;
constexpr int kPageAreaHeight = 260;
constexpr int kPageCount = 4;

struct Margins {
  int left = 6, top = 6, right = 6, bottom = 14;
};

// Kinds 1..5 of the sheet's layout: the list frame, the page area, the separator strip, the
// title list pane and the fold button, from the client rectangle and the margins.
Rect layoutRect(int kind, const Rect& client, const Margins& margins);
// The four command buttons, right to left (index 0 is the rightmost).
Rect commandButtonRect(int index, const Rect& client);

// The tab row in the client area: left 2, top 10, one item width per page plus 2 wide, the
// item height plus 10 high.
Rect tabRowRect(int itemWidth, int itemHeight);

// The width of one tab icon cut from the editor's shared tab image, whose width is
// imageWidth, when the language says iconWidth; 0 when the image is not to be cut (a
// width that is not positive, or the whole image's).
int tabIconWidth(int imageWidth, int iconWidth);

// The caption buttons the frame has (frame button bits: 1 minimise, 2 maximise, 4 close)
// for the editor's answer to setting query 100: none for 6, else the close button only.
constexpr int kNoCaptionButtonsAnswer = 6;
unsigned captionButtons(intptr_t setting100);

// What a drag on the border may make of the window: the width stays 380, the height stays
// within 200..551. top is the edge being dragged (the other edge stays).
Rect limitSizing(const Rect& proposed, bool topEdgeMoves);

// ---- the remembered page and position
// A page index outside 0..3 becomes 0.
int checkedPage(int32_t remembered);
// Where the window of `size` goes when it was last at (x, y): there when at least a 32 × 24
// piece of its caption band lies on one of the monitors, otherwise the top-left corner of
// the first monitor's work area (or 0, 0 with none), so it is never put where no one sees it.
dw::geo::Point checkedPosition(int x, int y, dw::geo::Size size, const std::vector<Rect>& monitors);

// ---- caption
// The length the caption shows: the selection plus one frame when the range is set, else
// the host's length; 0 when the profile's own duration is 0. A frame rate that is not a
// positive finite number counts as the source's rate, else as 30000/1001.
double captionDuration(const MediaProfile& profile);
// The rate to format that length with (the same fallback).
double captionRate(const MediaProfile& profile);
// The file name of a path (the text after the last backslash or slash).
std::string fileNameOf(const char* path);
// "[timecode] name"; just the literal without a source or a time code.
std::string captionText(const char* literal, const std::string& timecode, const char* sourcePath);

// ---- file-list blocks (message 2030 code 73, drops): a 32-bit count, then that many
// NUL-terminated paths. The block may come from another process: it is read within `size`
// only; a path without its NUL inside the block, an empty path or one of 260 characters or
// more ends the reading (the paths before it stand). At most kMaxListedFiles are read.
constexpr size_t kMaxListedFiles = 1000;
std::vector<std::string> parseFileList(const void* block, size_t size);
// The block for a list of paths (the editor's side and tests).
std::vector<unsigned char> buildFileList(const std::vector<std::string>& paths);

// ---- the produced-file record of message 2026 code 21: count 1, then the 592-byte record.
constexpr size_t kProducedBlockSize = 596;
constexpr size_t kProducedPathCapacity = 548;
// False (nothing written) for a path that does not fit with its NUL.
bool buildProducedFileBlock(const char* path, unsigned char (&block)[kProducedBlockSize]);

// ---- the activation sync: asks the editor for its prepared file. A path that could not be
// opened is not opened (nor reported) again until the editor names another one or one
// opens: otherwise every activation after the message box would ask again.
class ActivationGuard {
 public:
  // Whether to open the path the editor named.
  bool shouldOpen(const char* path) const;
  void opened(const char* path);
  void failed(const char* path);
  const std::string& lastFailure() const { return failed_; }

 private:
  std::string failed_;
};

// Whether path is the editor's temporary export file: the temporary folder followed by
// kHostExportFileName, compared without regard to case.
constexpr const char kHostExportFileName[] = "ReelsmithExport.rsp";
bool isHostExportFile(const char* path, const char* temporaryFolder);

// The output-folder probe's file in folder `folder` (ends with a separator or not): a name of
// our own that no user file is expected to have, made unique with `attempt`; it is created
// only when absent, so an existing file is never opened for writing, let alone truncated.
std::string probeFileName(const std::string& folder, uint32_t processId, int attempt);

}  // namespace sheet
