// The sheet's window-free decisions: layout, size limits, the remembered page and place,
// the caption's length, the file-list blocks, the produced-file record, the activation guard.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "discwright/profile/MediaProfile.h"
#include "discwright/sheet/SheetRules.h"

namespace {

using sheet::Rect;

bool Same(const Rect& a, const Rect& b) { return a == b; }

// The first area is the client less its margins: 374 - 6 = 368 and 520 - 14 = 506. Areas 2, 3 and
// 4 lie one below another, with 3 filling the gap from 266 to 274. Area 5 hangs from the bottom
// edge, so a client 176 pixels shorter moves it up by 176, from 508 to 332. An unknown number
// gives an empty rectangle.
TEST(SheetLayoutTest, RectanglesFollowTheClientAndTheMargins) {
  const sheet::Margins m;  // 6, 6, 6, 14
  struct Case { Rect client; int kind; Rect expected; } cases[] = {
      {{0, 0, 374, 520}, 1, {6, 6, 368, 506}},
      {{0, 0, 374, 520}, 2, {6, 6, 368, 266}},
      {{0, 0, 374, 520}, 3, {4, 266, 370, 274}},
      {{0, 0, 374, 520}, 4, {6, 274, 368, 442}},
      {{0, 0, 374, 520}, 5, {130, 508, 239, 518}},
      {{0, 0, 374, 344}, 5, {130, 332, 239, 342}},
      {{0, 0, 374, 344}, 9, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_TRUE(Same(sheet::layoutRect(c.kind, c.client, m), c.expected));
  }
  // Buttons: 51 × 24 from the bottom-right corner, 60 pixels apart.
  const Rect client = {0, 0, 374, 344};
  // Number 0 is the rightmost button, with its right edge at 374 - 11 = 363; the next ends at 303.
  // A step of 60 with a width of 51 leaves 9 pixels between neighbours.
  for (int i = 0; i < 4; ++i) {
    const Rect r = sheet::commandButtonRect(i, client);
    EXPECT_EQ(r.Width(), 51);
    EXPECT_EQ(r.Height(), 24);
    EXPECT_EQ(r.right, client.right - 11 - 60 * i);
    EXPECT_EQ(r.bottom, client.bottom - 2);
  }
}

// For items 80 pixels wide the row spans 4 × 80 + 2 = 322 pixels from x = 2, which gives 324. The
// row is 10 pixels taller than its bottom-most item line needs at either end: an item height of 20
// gives a row from 10 to 40.
TEST(SheetLayoutTest, TheTabRowHoldsOneItemPerPageBelowTheCaption) {
  struct Case { int itemWidth, itemHeight; Rect expected; } cases[] = {
      {80, 20, {2, 10, 324, 40}},
      {60, 16, {2, 10, 244, 36}},
  };
  for (const Case& c : cases) {
    const Rect r = sheet::tabRowRect(c.itemWidth, c.itemHeight);
    EXPECT_TRUE(Same(r, c.expected)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    EXPECT_EQ(r.Width(), sheet::kPageCount * c.itemWidth + 2);
  }
}

// The result is the width to cut at, or 0 for using the image as it is. A width counts when it is
// above zero and below that of the image. An image of 70 pixels still gives four whole icons of
// 16, with 6 pixels left over.
TEST(SheetLayoutTest, TheSharedTabImageIsCutOnlyWhenTheLanguageGivesAnotherWidth) {
  struct Case { int imageWidth, iconWidth, cut; } cases[] = {
      {64, 16, 16},  // four icons
      {64, 64, 0},   // the image is one icon already
      {64, 0, 0},    {64, -16, 0},  // no width given
      {64, 80, 0},   // wider than the image
      {70, 16, 16},  // what is left over at the end is no icon, but the rest are
  };
  for (const Case& c : cases)
    EXPECT_EQ(sheet::tabIconWidth(c.imageWidth, c.iconWidth), c.cut) << c.imageWidth << "/" << c.iconWidth;
}

// The answer 6 alone takes the close button away. The row with 0x10006 makes sure that the whole
// value is compared, since its low 16 bits would also read as 6.
TEST(SheetFrameTest, SettingHundredLeavesTheCloseButtonOrNone) {
  // Frame button bits: 1 minimise, 2 maximise, 4 close. Minimise and maximise never.
  struct Case { intptr_t answer; unsigned buttons; } cases[] = {
      {0, 4u}, {1, 4u}, {5, 4u}, {6, 0u}, {7, 4u}, {0x10006, 4u}, {-1, 4u},
  };
  for (const Case& c : cases) EXPECT_EQ(sheet::captionButtons(c.answer), c.buttons) << "answer " << c.answer;
}

// The width becomes 380 whatever is proposed, with the left edge kept. For the height, the flag
// tells which edge is being dragged, and the other one must stay where it is: at a bottom of 120
// and the least height of 200, the top moves to 120 - 200 = -80. An inverted rectangle has a
// negative height and so gets the minimum.
TEST(SheetLayoutTest, SizingKeepsTheWidthAndTheHeightWithinItsLimits) {
  struct Case { Rect proposed; bool top; Rect expected; } cases[] = {
      {{10, 20, 500, 120}, false, {10, 20, 390, 220}},    // too low: 200
      {{10, 20, 500, 120}, true, {10, -80, 390, 120}},    // the top edge gives way
      {{10, 20, 200, 1020}, false, {10, 20, 390, 571}},   // too high: 551
      {{10, 20, 390, 420}, false, {10, 20, 390, 420}},    // within: unchanged
      {{10, 400, 390, 20}, false, {10, 400, 390, 600}},   // inverted: the minimum
  };
  for (const Case& c : cases) {
    const Rect r = sheet::limitSizing(c.proposed, c.top);
    EXPECT_TRUE(Same(r, c.expected)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    EXPECT_EQ(r.Width(), 380);
    EXPECT_GE(r.Height(), 200);
    EXPECT_LE(r.Height(), 551);
  }
}

// A remembered place is kept when enough of the caption band can still be grabbed, even if the
// rest hangs off the screen: at y = 700 the sheet runs to 1251 on a screen that ends at 768. At x
// = -360 just -360 + 380 = 20 pixels would show, which is too few. The fallback is the corner of
// the first monitor, or 0, 0 when none is listed. Any page outside 0 to 3 becomes 0.
TEST(SheetPlacementTest, ThePageAndThePlaceComeBackOnlyWhenUsable) {
  for (int page : {-1, 4, 1000, std::numeric_limits<int>::min()}) EXPECT_EQ(sheet::checkedPage(page), 0) << page;
  for (int page : {0, 1, 2, 3}) EXPECT_EQ(sheet::checkedPage(page), page);

  const std::vector<Rect> two = {{0, 0, 1024, 768}, {1024, 0, 2048, 768}};
  const dw::geo::Size size = {380, 551};
  struct Case { int x, y; std::vector<Rect> monitors; int ex, ey; } cases[] = {
      {100, 80, two, 100, 80},           // on the first screen
      {1500, 700, two, 1500, 700},       // caption band on the second
      {-360, 10, two, 0, 0},             // 20 pixels would show: too little to grab
      {5000, 5000, two, 0, 0},           // off every screen: back to the first
      {2030, 10, two, 0, 0},             // 18 pixels of caption only
      {100, 760, two, 0, 0},             // the caption band below the screens
      {-2147483647 - 1, 2147483647, two, 0, 0},  // no overflow at the extremes
      {100, 80, {}, 0, 0},               // no monitor known
      {100, 80, {{-1280, 0, 0, 1024}}, -1280, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    const dw::geo::Point p = sheet::checkedPosition(c.x, c.y, size, c.monitors);
    EXPECT_EQ(p.x, c.ex);
    EXPECT_EQ(p.y, c.ey);
  }
}

// With a range set, the length is end - start plus one frame, since the end names the start of the
// last frame: 4 - 2 + 1/25 = 2.04. The rate comes from the video, then from the source, then from
// 30000/1001, and each is taken if it is above zero. Comparisons with NaN are false, so a test for
// "zero or less" would let NaN through.
TEST(SheetCaptionTest, TheLengthNeverDividesByAZeroRate) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case { double duration, host, start, end, rate, sourceRate; int rangeSet; double expected; } cases[] = {
      {10, 8, 0, 0, 25, 25, 0, 8},                   // the host's length
      {10, 8, 2, 4, 25, 25, 1, 2.04},                // selection plus one frame
      {0, 8, 2, 4, 25, 25, 1, 0},                    // no duration: nothing
      {10, 8, 2, 4, 0, 25, 1, 2.04},                 // rate 0: the source's rate
      {10, 8, 2, 4, nan, 0, 1, 2 + 1001.0 / 30000},  // neither: 30000/1001
      {10, 8, 2, 4, -5, nan, 1, 2 + 1001.0 / 30000},
      {10, nan, 0, 0, 25, 25, 0, 0},                 // a length that is no number
  };
  for (const Case& c : cases) {
    MediaProfile p;
    p.duration = c.duration;
    p.hostDuration = c.host;
    p.selectionStart = c.start;
    p.selectionEnd = c.end;
    p.video.frameRate = c.rate;
    p.sourceFrameRate = c.sourceRate;
    p.rangeSet = c.rangeSet;
    const double got = sheet::captionDuration(p);
    EXPECT_TRUE(std::isfinite(got));
    EXPECT_NEAR(got, c.expected, 1e-9);
    EXPECT_GT(sheet::captionRate(p), 0);
  }
  // The caption needs both a length and a file name. If either is missing, as with a path that
  // ends in a backslash, the program name stands alone.
  EXPECT_EQ(sheet::captionText("DiscWright", "0:00:08:00", "Z:\\clips\\trip.rsp"), "[0:00:08:00] trip.rsp");
  EXPECT_EQ(sheet::captionText("DiscWright", "0:00:08:00", "trip.rsp"), "[0:00:08:00] trip.rsp");
  EXPECT_EQ(sheet::captionText("DiscWright", "", "Z:\\clips\\trip.rsp"), "DiscWright");
  EXPECT_EQ(sheet::captionText("DiscWright", "0:00:08:00", ""), "DiscWright");
  EXPECT_EQ(sheet::captionText("DiscWright", "0:00:08:00", "Z:\\clips\\"), "DiscWright");
}

// The blocks hold NUL bytes, so the callers build the string with an explicit length; a plain
// literal would stop at the first NUL.
std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A block is a 4-byte count, lowest byte first, followed by paths that each end in a NUL. The
// count is an upper limit, not a promise: reading stops early at an empty path, at one without a
// NUL inside the given size, or at one of 260 characters. In the unterminated row the length of 17
// leaves out the NUL that would have ended the second path.
TEST(FileListBlockTest, ABlockIsReadWithinItsSize) {
  const std::string longPath(260, 'a');
  struct Case { const char* name; std::vector<unsigned char> block; std::vector<std::string> expected; } cases[] = {
      {"two paths", Bytes(std::string("\x02\0\0\0Z:\\a.mpg\0Z:\\b.rsp\0", 22)), {"Z:\\a.mpg", "Z:\\b.rsp"}},
      {"count 0", Bytes(std::string("\0\0\0\0Z:\\a.mpg\0", 14)), {}},
      {"count beyond the paths", Bytes(std::string("\x09\0\0\0Z:\\a.mpg\0", 14)), {"Z:\\a.mpg"}},
      {"last path unterminated", Bytes(std::string("\x02\0\0\0Z:\\a.mpg\0Z:\\b", 17)), {"Z:\\a.mpg"}},
      {"empty path ends it", Bytes(std::string("\x03\0\0\0a\0\0b\0", 9)), {"a"}},
      {"260 characters end it", Bytes(std::string("\x02\0\0\0", 4) + longPath + std::string(1, '\0')), {}},
      {"short header", Bytes(std::string("\x01\0\0", 3)), {}},
      {"huge count", Bytes(std::string("\xff\xff\xff\xff" "a\0", 6)), {"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sheet::parseFileList(c.block.data(), c.block.size()), c.expected);
  }
  EXPECT_TRUE(sheet::parseFileList(nullptr, 100).empty());

  // A thousand paths at most, and what is built reads back equal.
  std::vector<std::string> many;
  for (int i = 0; i < 1200; ++i) many.push_back("Z:\\clips\\" + std::to_string(i) + ".mpg");
  const std::vector<unsigned char> block = sheet::buildFileList(many);
  const std::vector<std::string> read = sheet::parseFileList(block.data(), block.size());
  // This has to stop the test on failure, because back() on an empty list is undefined.
  ASSERT_EQ(read.size(), sheet::kMaxListedFiles);
  EXPECT_EQ(read.back(), many[sheet::kMaxListedFiles - 1]);
  // The last path has 259 characters, the longest that is still read back; with its NUL it fills
  // 260 bytes.
  const std::vector<std::string> three = {"a", "Z:\\b c.mpg", std::string(259, 'x')};
  const std::vector<unsigned char> threeBlock = sheet::buildFileList(three);
  EXPECT_EQ(sheet::parseFileList(threeBlock.data(), threeBlock.size()), three);
}

// Puts the value together from single bytes, lowest first, so neither the alignment of the address
// nor the byte order of the machine matters. Four bytes of 0xFF come out as -1.
int32_t Read32(const unsigned char* at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | at[i];
  return static_cast<int32_t>(v);
}

TEST(ProducedFileRecordTest, TheBlockHasItsFixedLayout) {
  unsigned char block[sheet::kProducedBlockSize];
  // The filler isn't zero, so the zeros checked below must have been written by the function.
  std::memset(block, 0xAA, sizeof block);
  ASSERT_TRUE(sheet::buildProducedFileBlock("Z:\\out\\title.mpg", block));
  EXPECT_EQ(Read32(block), 1);
  const unsigned char* record = block + 4;
  EXPECT_EQ(Read32(record), 592);
  EXPECT_EQ(Read32(record + 4), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(record + 8), "Z:\\out\\title.mpg");
  // The path has 16 characters, so its NUL is at 8 + 16 and zeros follow up to the next field at
  // 556. The path field therefore holds 556 - 8 = 548 bytes.
  for (size_t i = 8 + 16; i < 556; ++i) ASSERT_EQ(record[i], 0) << i;  // the rest of the path is zero
  EXPECT_EQ(Read32(record + 556), -1);
  EXPECT_EQ(Read32(record + 560), -1);
  EXPECT_EQ(Read32(record + 564), 0);
  double rate = 0;
  // The field lies 572 bytes into a plain byte array, which isn't a multiple of 8, so the double
  // is copied out instead of being read through a cast pointer.
  std::memcpy(&rate, record + 568, sizeof rate);
  EXPECT_EQ(rate, 30000.0 / 1001.0);
  for (size_t i = 576; i < 592; ++i) EXPECT_EQ(record[i], 0);

  // 547 characters fit with their NUL; 548 do not, and nothing is written.
  EXPECT_TRUE(sheet::buildProducedFileBlock(std::string(547, 'p').c_str(), block));
  EXPECT_EQ(record[8 + 546], 'p');
  EXPECT_EQ(record[8 + 547], 0);
  // The filler goes back in because the successful call before it has overwritten the block, and
  // the last check needs to see it untouched.
  std::memset(block, 0xAA, sizeof block);
  EXPECT_FALSE(sheet::buildProducedFileBlock(std::string(548, 'p').c_str(), block));
  EXPECT_FALSE(sheet::buildProducedFileBlock(nullptr, block));
  EXPECT_EQ(block[0], 0xAA);
}

// The guard remembers the path that failed and refuses just that one, so another file can still be
// opened in between. A success elsewhere wipes the memory, and the first path gets a new try.
// Without this, a file that can't be opened would be tried again at every activation.
TEST(ActivationGuardTest, AFailingPathIsNotOpenedAgainUntilAnotherComes) {
  sheet::ActivationGuard guard;
  EXPECT_TRUE(guard.shouldOpen("Z:\\prep\\a.rsp"));
  EXPECT_FALSE(guard.shouldOpen(""));
  EXPECT_FALSE(guard.shouldOpen(nullptr));
  guard.failed("Z:\\prep\\a.rsp");
  EXPECT_FALSE(guard.shouldOpen("Z:\\prep\\a.rsp"));
  EXPECT_FALSE(guard.shouldOpen("z:\\PREP\\A.RSP"));  // the same file, whatever its case
  EXPECT_TRUE(guard.shouldOpen("Z:\\prep\\b.rsp"));
  guard.opened("Z:\\prep\\b.rsp");
  EXPECT_TRUE(guard.shouldOpen("Z:\\prep\\a.rsp"));  // another success: asked again
}

// The export file must lie directly in the given folder, not in one below it. Case doesn't matter,
// nor does a backslash at the end of the folder. An empty folder or a null path matches nothing.
TEST(SheetRulesTest, TheHostExportFileAndTheProbeName) {
  EXPECT_TRUE(sheet::isHostExportFile("C:\\Temp\\REELSMITHEXPORT.RSP", "c:\\temp\\"));
  EXPECT_TRUE(sheet::isHostExportFile("C:\\Temp\\ReelsmithExport.rsp", "C:\\Temp"));
  EXPECT_FALSE(sheet::isHostExportFile("C:\\Temp\\x\\ReelsmithExport.rsp", "C:\\Temp"));
  EXPECT_FALSE(sheet::isHostExportFile("C:\\Temp\\ReelsmithExport.rsp", ""));
  EXPECT_FALSE(sheet::isHostExportFile(nullptr, "C:\\Temp"));
  // The two folders mean the same place, so the names differ through the last argument, which lets
  // a caller try another name when one is taken.
  const std::string a = sheet::probeFileName("C:\\Out", 0x1234, 0);
  const std::string b = sheet::probeFileName("C:\\Out\\", 0x1234, 1);
  EXPECT_EQ(a.rfind("C:\\Out\\", 0), 0u);
  EXPECT_EQ(b.rfind("C:\\Out\\", 0), 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find("\\\\"), std::string::npos);
}

}  // namespace
