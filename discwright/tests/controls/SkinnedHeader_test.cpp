// The skinned list header on a real list view's header: what it paints, read back from a
// picture (a test image whose quarters differ in colour, so that every pixel tells which
// part of the image it came from), its texts, fonts and images.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "discwright/controls/SkinnedHeader.h"
#include "testing/support/DibCanvas_win.h"
#include "testing/support/GuiObjects_win.h"
#include "testing/support/Screenshot_win.h"

namespace {

using controlstest::ImageOwner;
using testsupport::DibCanvas;

// First quarter: a 3-pixel frame of kFrame around kMiddle; the other quarters never show.
constexpr COLORREF kFrame = RGB(200, 40, 40);
constexpr COLORREF kMiddle = RGB(40, 160, 60);
// The first quarter has the middle colour that is expected. The other three have colours found
// nowhere else in the test, so a pixel taken from the wrong quarter cannot pass for a right one.
constexpr COLORREF kQuarters[4] = {kMiddle, RGB(250, 250, 0), RGB(0, 250, 250), RGB(250, 0, 250)};
// Differs from the image's colours, so untouched pixels can be recognised. It is dark enough to
// look like text, which is why InkColumns leaves it out by name.
constexpr COLORREF kCanvas = RGB(1, 2, 3);
constexpr int kWidth = 300;

// The four quarters lie side by side: 160 pixels make quarters of 40, and a frame of 3 on each
// side leaves a middle of 34. Each call makes a new image, which the tests hand to setImage and do
// not release themselves.
kit::Image* TestImage(int width = 160, int height = 18) {
  return controlstest::QuarterImage(width, height, kQuarters, 3, kFrame);
}

class SkinnedHeaderTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(parent_.Hwnd(), nullptr);
    // Also called by tests that have destroyed the list and need a new one. The list has no
    // border, so its header can take the full kWidth.
    list_ = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 10, 10, kWidth, 120,
                            parent_.Hwnd(), reinterpret_cast<HMENU>(1200), GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(list_, nullptr);
    // The header belongs to the list view and is destroyed with it, so header_ has to be fetched
    // again for each new list.
    header_ = reinterpret_cast<HWND>(SendMessageA(list_, LVM_GETHEADER, 0, 0));
    ASSERT_NE(header_, nullptr);
  }

  void AddColumn(const char* text, int width, int format) {
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.fmt = format;
    column.cx = width;
    column.pszText = const_cast<char*>(text);
    // The present number of items is the index of the new column, so columns are appended in the
    // order of the calls.
    const int count = static_cast<int>(SendMessageA(header_, HDM_GETITEMCOUNT, 0, 0));
    SendMessageA(list_, LVM_INSERTCOLUMNA, count, reinterpret_cast<LPARAM>(&column));
  }
  int HeaderWidth() const {
    RECT r;
    GetClientRect(header_, &r);
    return r.right - r.left;
  }
  int HeaderHeight() const {
    RECT r;
    GetClientRect(header_, &r);
    return r.bottom - r.top;
  }
  RECT ItemRect(int i) const {
    RECT r = {};
    SendMessageA(header_, HDM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
    return r;
  }
  // Columns of near-black pixels (text) in [left, right) at any height of the header.
  static std::vector<int> InkColumns(const DibCanvas& canvas, int left, int right, int height) {
    std::vector<int> columns;
    for (int x = left; x < right; ++x)
      for (int y = 0; y < height; ++y) {
        const COLORREF c = canvas.Pixel(x, y);
        // Neither colour of the test image passes this test, since each has a channel of 40 or
        // more. What remains is black text.
        if (GetRValue(c) < 20 && GetGValue(c) < 20 && GetBValue(c) < 20 && c != kCanvas) {
          columns.push_back(x);
          // One dark pixel is enough for a column. Each x is therefore listed once and in rising
          // order, so front() and back() are the left and right ends of the text.
          break;
        }
      }
    return columns;
  }

  controlstest::RecordingParent parent_{420, 200};
  HWND list_ = nullptr;
  HWND header_ = nullptr;
};

// Zero, one and three columns: every column and the filler to the right edge are drawn
// from the first quarter, framed, and nothing of the other quarters shows.
TEST_F(SkinnedHeaderTest, ItemsAndFillerComeFromTheFirstQuarter) {
  for (int columns : {0, 1, 3}) {
    // Each round needs a list with no columns, so the one from the last round, or from the fixture
    // in the first, is replaced.
    DestroyWindow(list_);
    SetUp();
    // The columns take up at most 220 of the 300 pixels, so there is a filler in each round: 300,
    // 200 and 80 pixels wide.
    const int widths[3] = {100, 50, 70};
    for (int i = 0; i < columns; ++i) AddColumn("", widths[i], LVCFMT_LEFT);
    dw::SkinnedHeader header;
    ASSERT_TRUE(header.Attach(header_));
    header.setImage(TestImage());
    const int height = HeaderHeight();
    // The frame takes 3 rows at the top and 3 at the bottom; a greater height keeps height / 2
    // well inside the middle.
    ASSERT_GT(height, 8);
    ASSERT_EQ(HeaderWidth(), kWidth);
    DibCanvas canvas(kWidth, height, kCanvas);
    header.PaintTo(canvas.Dc());

    // Piece edges: each column's left and right, then the filler from the last right edge.
    std::vector<std::pair<int, int>> pieces;
    int x = 0;
    for (int i = 0; i < columns; ++i) {
      const RECT r = ItemRect(i);
      EXPECT_EQ(r.left, x);
      pieces.push_back({r.left, r.right});
      x = r.right;
    }
    // The filler is taken to run 3 pixels past the header, which puts its right frame out of
    // sight. The right edge is therefore not checked for it, and its middle is worked out from the
    // visible part: (220 + 300) / 2 = 260 with three columns.
    pieces.push_back({x, kWidth + 3});
    for (const auto& piece : pieces) {
      const int middle = (piece.first + std::min(piece.second, kWidth)) / 2;
      EXPECT_EQ(canvas.Pixel(piece.first + 1, height / 2), kFrame) << columns << " columns, at " << piece.first;
      EXPECT_EQ(canvas.Pixel(middle, 1), kFrame) << columns << " columns";
      EXPECT_EQ(canvas.Pixel(middle, height / 2), kMiddle) << columns << " columns";
      if (piece.second <= kWidth) { EXPECT_EQ(canvas.Pixel(piece.second - 2, height / 2), kFrame); }
    }
    // Covers the whole picture, so a gap between two pieces would show as canvas colour and a
    // wrong part of the image as one of the other quarters.
    for (int px = 0; px < kWidth; ++px)
      for (int py = 0; py < height; ++py) {
        const COLORREF c = canvas.Pixel(px, py);
        ASSERT_TRUE(c == kFrame || c == kMiddle) << columns << " columns: (" << px << "," << py << ")";
      }
    // Lets go of the header window while it still exists; the next round destroys it.
    header.Detach();
  }
}

TEST_F(SkinnedHeaderTest, TextsFollowTheColumnFormat) {
  AddColumn("Left", 100, LVCFMT_LEFT);
  AddColumn("", 60, LVCFMT_LEFT);
  AddColumn("Mid", 120, LVCFMT_CENTER);
  dw::SkinnedHeader header;
  ASSERT_TRUE(header.Attach(header_));
  header.setImage(TestImage());
  const int height = HeaderHeight();
  DibCanvas canvas(kWidth, height, kCanvas);
  header.PaintTo(canvas.Dc());

  const RECT left = ItemRect(0), empty = ItemRect(1), centred = ItemRect(2);
  const std::vector<int> leftInk = InkColumns(canvas, left.left, left.right, height);
  ASSERT_FALSE(leftInk.empty());
  // 3 of the 6 pixels are the frame, the rest is room for the blank space in front of the first
  // letter.
  EXPECT_LE(leftInk.front(), left.left + 6) << "left-aligned text starts at the inner left edge";
  // The empty column lies between two with texts, so this also shows that neither text runs over
  // into it.
  EXPECT_TRUE(InkColumns(canvas, empty.left, empty.right, height).empty()) << "an empty text draws nothing";
  const std::vector<int> midInk = InkColumns(canvas, centred.left, centred.right, height);
  ASSERT_FALSE(midInk.empty());
  // Measures the gaps inside the frame. For an item from 160 to 280 with ink in columns 210 to
  // 229, that is 210 - 163 = 47 on the left and 277 - 1 - 229 = 47 on the right.
  const int before = midInk.front() - (centred.left + 3), after = (centred.right - 3) - 1 - midInk.back();
  EXPECT_LE(std::abs(before - after), 4) << "centred text: " << before << " left, " << after << " right";
}

// Whatever font the header has (its own, the window's, none), the context's font is the
// same after the paint; with none, none is selected.
TEST_F(SkinnedHeaderTest, FontsAreRestoredAndAMissingOneIsNotSelected) {
  AddColumn("Name", 100, LVCFMT_LEFT);
  dw::SkinnedHeader header;
  ASSERT_TRUE(header.Attach(header_));
  header.setImage(TestImage());
  HFONT own = CreateFontA(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
  HFONT canvasFont = CreateFontA(-9, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
  struct Case {
    const char* what;
    HFONT headerFont;
    HFONT windowFont;
  } cases[] = {{"own font", own, nullptr},
               {"window font", nullptr, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))},
               {"no font", nullptr, nullptr}};
  for (const Case& c : cases) {
    header.SetFont(c.headerFont);
    SendMessageA(header_, WM_SETFONT, reinterpret_cast<WPARAM>(c.windowFont), FALSE);
    DibCanvas canvas(kWidth, HeaderHeight(), kCanvas);
    // A font known to the test is selected first, so that the handle found after the paint can be
    // compared with it.
    SelectObject(canvas.Dc(), canvasFont);
    header.PaintTo(canvas.Dc());
    EXPECT_EQ(GetCurrentObject(canvas.Dc(), OBJ_FONT), canvasFont) << c.what;
    // Text must appear in the case without a font too; it is then drawn with the font the context
    // already has.
    EXPECT_FALSE(InkColumns(canvas, 0, 100, HeaderHeight()).empty()) << c.what;
    // Takes canvasFont out of the context again, because a font must not be deleted while it is
    // selected into one.
    SelectObject(canvas.Dc(), GetStockObject(SYSTEM_FONT));
  }
  // The header must not keep the handle of a font that is deleted on the next line.
  header.SetFont(nullptr);
  DeleteObject(own);
  DeleteObject(canvasFont);
}

TEST_F(SkinnedHeaderTest, ImagesAreReplacedReleasedAndTinyOnesSkipTheMiddle) {
  AddColumn("", 100, LVCFMT_LEFT);
  dw::SkinnedHeader header;
  ASSERT_TRUE(header.Attach(header_));
  // Counted after attaching but before any image, so the differences below come from the images
  // alone: one GDI object for each image held.
  const testsupport::GuiObjectCounts none = testsupport::CountGuiObjects();
  header.setImage(TestImage());
  const testsupport::GuiObjectCounts one = testsupport::CountGuiObjects();
  EXPECT_EQ(one.gdi, none.gdi + 1);
  header.setImage(TestImage());  // the second releases the first
  EXPECT_EQ(testsupport::CountGuiObjects().gdi, one.gdi);
  // A failed load does not keep the image that was there before; the count falls back to the one
  // without an image.
  EXPECT_FALSE(header.setImage(99999, nullptr));  // nothing to load: no image at all
  EXPECT_FALSE(header.HasImage());
  EXPECT_EQ(testsupport::CountGuiObjects().gdi, none.gdi);

  // A quarter 4 wide has no middle: the frame's columns are stretched over the item alone.
  header.setImage(TestImage(16, 18));
  DibCanvas canvas(kWidth, HeaderHeight(), kCanvas);
  header.PaintTo(canvas.Dc());
  // The left, middle and right of the 100 pixel item all show the frame colour, as two frames of 3
  // do not fit into a quarter of 4 with anything between them.
  for (int x : {1, 50, 98}) EXPECT_EQ(canvas.Pixel(x, HeaderHeight() / 2), kFrame) << x;
}

TEST_F(SkinnedHeaderTest, WithoutAnImageItIsThePlainHeader) {
  AddColumn("Name", 100, LVCFMT_LEFT);
  dw::SkinnedHeader header;
  ASSERT_TRUE(header.Attach(header_));
  DibCanvas canvas(kWidth, HeaderHeight(), kCanvas);
  header.PaintTo(canvas.Dc());
  EXPECT_EQ(canvas.Pixel(50, 5), kCanvas) << "PaintTo draws nothing without an image";
  // The plain header paints itself in the system look.
  SendMessageA(header_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), PRF_CLIENT);
  EXPECT_NE(canvas.Pixel(50, 5), kCanvas);
  // An attached header must still answer the ordinary header messages.
  EXPECT_EQ(SendMessageA(header_, HDM_GETITEMCOUNT, 0, 0), 1);
}

TEST_F(SkinnedHeaderTest, SkinImageAndScreenshot) {
  AddColumn("Title", 140, LVCFMT_LEFT);
  AddColumn("Format", 80, LVCFMT_CENTER);
  AddColumn("Size", 60, LVCFMT_RIGHT);
  dw::SkinnedHeader header;
  ASSERT_TRUE(header.Attach(header_));
  ASSERT_TRUE(header.setImage(3016, kit::LanguageModule()));
  InvalidateRect(header_, nullptr, TRUE);
  UpdateWindow(header_);
  DibCanvas canvas(kWidth, HeaderHeight(), kCanvas);
  // Goes through the window's own message handling and not through PaintTo, so it shows that the
  // attached header paints the skin when the system asks for its picture.
  SendMessageA(header_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), PRF_CLIENT);
  EXPECT_NE(canvas.Pixel(100, HeaderHeight() / 2), kCanvas);
  EXPECT_TRUE(canvas.Save("header-skinned"));
  EXPECT_TRUE(testsupport::SaveWindowScreenshot(parent_.Hwnd(), "header-in-list"));
}

TEST_F(SkinnedHeaderTest, CreatingAndDestroyingLeavesNoObjects) {
  // The fixture's list is removed because each cycle creates and destroys its own.
  DestroyWindow(list_);
  auto once = [&] {
    SetUp();
    AddColumn("One", 100, LVCFMT_LEFT);
    AddColumn("Two", 100, LVCFMT_CENTER);
    auto* header = new dw::SkinnedHeader;
    header->Attach(header_);
    header->setImage(3016, kit::LanguageModule());
    UpdateWindow(list_);
    DibCanvas canvas(kWidth, 20, kCanvas);
    header->PaintTo(canvas.Dc());
    // The window goes first and the header object after it, the reverse of the tests where the
    // object is a local. Deleting it must cope with a window that no longer exists.
    DestroyWindow(list_);
    delete header;
  };
  // One cycle runs before the first count, so that objects created once and then kept do not look
  // like a leak.
  once();
  const testsupport::GuiObjectCounts before = testsupport::CountGuiObjects();
  for (int i = 0; i < 100; ++i) once();
  const testsupport::GuiObjectCounts after = testsupport::CountGuiObjects();
  EXPECT_EQ(after.gdi, before.gdi);
  EXPECT_EQ(after.user, before.user);
}

}  // namespace
