/*
 * Works out the sheet's geometry, caption, file blocks and file names from the values passed in,
 * without calling the window system. The functions keep nothing between calls; only
 * ActivationGuard has state, the one path that last failed. Numbers in the blocks are put together
 * byte by byte, lowest byte first, so neither the machine's byte order nor alignment matters.
 */
#include "discwright/sheet/SheetRules.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "discwright/controls/FrameGeometry.h"
#include "discwright/profile/MediaProfile.h"

namespace sheet {

Rect layoutRect(int kind, const Rect& client, const Margins& m) {
  const Rect frame = {client.left + m.left, client.top + m.top, client.right - m.right,
                      client.bottom - m.bottom};
  // The bottom comes from a fixed height, not from the client, so folding the sheet leaves the
  // page area as it is.
  const Rect pages = {client.left + m.left, client.top + m.top, client.right - m.right,
                      client.top + m.top + kPageAreaHeight};
  switch (kind) {
    case 1: return frame;
    case 2: return pages;
    // With a top margin of 6 the pages end at 266 and this strip covers 266 to 274; the pane of
    // kind 4 starts at 6 + 268 = 274, right below it. The 268 must therefore stay kPageAreaHeight
    // plus the strip's 8.
    case 3: return {pages.left - 2, pages.bottom, pages.right + 2, pages.bottom + 8};
    case 4: return {frame.left, frame.top + 268, frame.right, frame.top + 436};
    case 5: {
      // Hangs on the bottom edge: a client height of 375 and a margin of 14 give d = 361, so the
      // button spans 363 to 373.
      const int d = client.bottom - m.bottom;
      return {client.left + 130, d + 2, client.left + 239, d + 12};
    }
    default: return {};
  }
}

Rect commandButtonRect(int index, const Rect& client) {
  // Buttons are 51 wide at a step of 60, which leaves gaps of 9. In a client 380 wide, index 0
  // spans 318 to 369 and index 1 spans 258 to 309.
  const int shift = 60 * index;
  return {client.right - 62 - shift, client.bottom - 26, client.right - 11 - shift, client.bottom - 2};
}

Rect tabRowRect(int itemWidth, int itemHeight) {
  return {2, 10, 2 + kPageCount * itemWidth + 2, 10 + itemHeight + 10};
}

int tabIconWidth(int imageWidth, int iconWidth) {
  // An icon wider than the image would cut nothing out of it.
  return iconWidth > 0 && iconWidth != imageWidth && iconWidth <= imageWidth ? iconWidth : 0;
}

unsigned captionButtons(intptr_t setting100) {
  return setting100 == kNoCaptionButtonsAnswer ? 0u : static_cast<unsigned>(dw::frame::kCloseButton);
}

// The left edge is taken as proposed and the right one follows from it. A proposal of {100, 100,
// 700, 150} with the top edge moving becomes {100, -50, 480, 150}: the height of 50 is raised to
// 200 and the bottom stays.
Rect limitSizing(const Rect& proposed, bool topEdgeMoves) {
  Rect r = proposed;
  r.right = r.left + kSheetWidth;
  int height = r.bottom - r.top;
  if (height < kMinHeight) height = kMinHeight;
  if (height > kMaxHeight) height = kMaxHeight;
  if (topEdgeMoves) r.top = r.bottom - height;
  else r.bottom = r.top + height;
  return r;
}

int checkedPage(int32_t remembered) {
  return remembered >= 0 && remembered < kPageCount ? remembered : 0;
}

dw::geo::Point checkedPosition(int x, int y, dw::geo::Size size, const std::vector<Rect>& monitors) {
  // The caption band: what the user needs to grab the window again.
  const int64_t right = static_cast<int64_t>(x) + (size.width > 0 ? size.width : 1);
  const int64_t bottom = static_cast<int64_t>(y) + 24;
  for (const Rect& m : monitors) {
    const int64_t l = x > m.left ? x : m.left;
    const int64_t t = y > m.top ? y : m.top;
    const int64_t r = right < m.right ? right : m.right;
    const int64_t b = bottom < m.bottom ? bottom : m.bottom;
    // The overlap is judged per monitor and never added up; it is negative when the two lie apart.
    // On a monitor spanning 0 to 1920, a window 380 wide at x = 1880 shows 40 pixels and stays,
    // while at 1900 it shows 20 and moves to the corner. The band is 24 high, so its full height
    // must be on the monitor.
    if (r - l >= 32 && b - t >= 24) return {x, y};
  }
  if (monitors.empty()) return {0, 0};
  return {monitors.front().left, monitors.front().top};
}

double captionRate(const MediaProfile& profile) {
  const double rate = profile.video.frameRate;
  if (std::isfinite(rate) && rate > 0) return rate;
  if (std::isfinite(profile.sourceFrameRate) && profile.sourceFrameRate > 0) return profile.sourceFrameRate;
  return 30000.0 / 1001.0;
}

double captionDuration(const MediaProfile& profile) {
  if (!(profile.duration != 0)) return 0;
  // The extra frame counts the end frame itself: 10.0 to 12.0 at 25 frames per second gives 2.04
  // seconds, and equal ends still give one frame.
  double length = profile.rangeSet
                      ? profile.selectionEnd - profile.selectionStart + 1.0 / captionRate(profile)
                      : profile.hostDuration;
  // A range whose end lies well before its start comes out negative and shows as 0, as does a
  // length that is not finite.
  return std::isfinite(length) && length > 0 ? length : 0;
}

std::string fileNameOf(const char* path) {
  if (!path) return std::string();
  const char* name = path;
  // A path that ends in a separator gives an empty name, and captionText then falls back to the
  // literal.
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') name = p + 1;
  return name;
}

std::string captionText(const char* literal, const std::string& timecode, const char* sourcePath) {
  const std::string name = fileNameOf(sourcePath);
  if (name.empty() || timecode.empty()) return literal ? literal : "";
  return "[" + timecode + "] " + name;
}

std::vector<std::string> parseFileList(const void* block, size_t size) {
  std::vector<std::string> paths;
  if (!block || size < 4) return paths;
  const auto* bytes = static_cast<const unsigned char*>(block);
  const uint32_t count = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  size_t at = 4;
  // The count is only an upper limit; the block's size decides. For the bytes 2 0 0 0 'a' 0 'b' 0
  // the reading starts at 4, takes "a", goes on at 6, takes "b" and stands at 8, the end.
  for (uint32_t i = 0; i < count && paths.size() < kMaxListedFiles; ++i) {
    if (at >= size) break;
    const void* end = std::memchr(bytes + at, 0, size - at);
    if (!end) break;  // the path's end lies outside the block
    const size_t length = static_cast<const unsigned char*>(end) - (bytes + at);
    if (length == 0 || length >= 260) break;
    paths.emplace_back(reinterpret_cast<const char*>(bytes + at), length);
    at += length + 1;
  }
  return paths;
}

std::vector<unsigned char> buildFileList(const std::vector<std::string>& paths) {
  std::vector<unsigned char> block(4, 0);
  const uint32_t count = static_cast<uint32_t>(paths.size());
  for (int i = 0; i < 4; ++i) block[i] = static_cast<unsigned char>(count >> (8 * i));
  for (const std::string& p : paths) {
    block.insert(block.end(), p.begin(), p.end());
    block.push_back(0);
  }
  return block;
}

namespace {
void put32(unsigned char* at, int32_t value) {
  // Shifting the unsigned value keeps negatives well defined: -1 becomes four FF bytes.
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}
}  // namespace

bool buildProducedFileBlock(const char* path, unsigned char (&block)[kProducedBlockSize]) {
  if (!path) return false;
  const size_t length = std::strlen(path);
  if (length >= kProducedPathCapacity) return false;
  // Reached only after the length check, so a refused path leaves the block untouched. The zero
  // fill also supplies the path's NUL, which the copy below leaves out: at most 547 bytes go to
  // offset 8, so the byte at 555 stays 0 before the field at 556.
  std::memset(block, 0, sizeof block);
  put32(block, 1);
  unsigned char* record = block + 4;
  put32(record + 0, 592);
  std::memcpy(record + 8, path, length);
  put32(record + 556, -1);
  put32(record + 560, -1);
  const double rate = 30000.0 / 1001.0;
  uint64_t bits = 0;
  static_assert(sizeof bits == sizeof rate, "a double is 64 bits");
  // Copied through an integer because the field lies at 4 + 568 = 572 in the block, which is no
  // multiple of 8.
  std::memcpy(&bits, &rate, sizeof bits);
  for (int i = 0; i < 8; ++i) record[568 + i] = static_cast<unsigned char>(bits >> (8 * i));
  return true;
}

namespace {
// Folds only A to Z, independent of the locale; other bytes must match exactly.
bool sameTextIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}
}  // namespace

bool ActivationGuard::shouldOpen(const char* path) const {
  if (!path || !*path) return false;
  return failed_.empty() || !sameTextIgnoringCase(failed_, path);
}

void ActivationGuard::opened(const char* path) { failed_.clear(); }

// Only the latest failure is kept: if A fails and then B, A may be tried again. A null path
// forgets the failure.
void ActivationGuard::failed(const char* path) { failed_ = path ? path : ""; }

bool isHostExportFile(const char* path, const char* temporaryFolder) {
  if (!path || !temporaryFolder || !*temporaryFolder) return false;
  // "C:\Temp" and "C:\Temp\" lead to the same expected path; the comparison is of text only, so
  // another spelling of the same folder does not match.
  std::string expected = temporaryFolder;
  if (expected.back() != '\\' && expected.back() != '/') expected += '\\';
  expected += kHostExportFileName;
  return sameTextIgnoringCase(expected, path);
}

std::string probeFileName(const std::string& folder, uint32_t processId, int attempt) {
  std::string name = folder;
  if (!name.empty() && name.back() != '\\' && name.back() != '/') name += '\\';
  char tail[64];
  // Process 0x1a2c on attempt 2 gives "~DiscWright-probe-00001a2c-2.tmp". The longest tail is 42
  // characters and fits the buffer.
  std::snprintf(tail, sizeof tail, "~DiscWright-probe-%08x-%d.tmp", static_cast<unsigned>(processId), attempt);
  return name + tail;
}

}  // namespace sheet
