// The look's overrides as the language module's texts give them: integers, colours,
// separator descriptions and layout rectangles, including texts that mean nothing.
#include "discwright/pages/AppearanceValues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dw {
namespace {

// The whole text has to be a number: blanks around it are accepted, but a trailing "px" or a
// second number is not. 99999999999 is refused because it doesn't fit an int.
TEST(AppearanceValues, IntegersAndColours) {
  struct IntCase { const char* text; bool ok; int value; } ints[] = {
      {"6", true, 6}, {" 14 ", true, 14}, {"-3", true, -3}, {"+7", true, 7}, {"", false, 0}, {"12px", false, 0},
      {"1 2", false, 0}, {"99999999999", false, 0}, {"-", false, 0},
  };
  for (const IntCase& c : ints) {
    int value = -1;
    EXPECT_EQ(look::ParseInteger(c.text, &value), c.ok) << '"' << c.text << '"';
    // The output is compared only on success; what a failed parse leaves in it is not laid down.
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  // Blanks and commas both separate the parts. 59, 81 and 101 are 0x3B, 0x51 and 0x65, stored with
  // red lowest as 0x65513B.
  struct ColourCase { const char* text; bool ok; uint32_t colour; } colours[] = {
      {"0 128 255", true, 0xFF8000}, {"0, 128, 255", true, 0xFF8000}, {"59,81,101", true, 0x65513B},
      {"255 255 255", true, 0xFFFFFF}, {"0 0", false, 0}, {"0 0 256", false, 0}, {"-1 0 0", false, 0},
      {"1 2 3 4", false, 0}, {"red", false, 0}, {"", false, 0},
  };
  for (const ColourCase& c : colours) {
    uint32_t colour = 7;
    EXPECT_EQ(look::ParseColour(c.text, &colour), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(colour, c.colour) << c.text;
    }
  }
  EXPECT_FALSE(look::ParseInteger(nullptr, nullptr));
  EXPECT_FALSE(look::ParseColour(nullptr, nullptr));
}

TEST(AppearanceValues, SeparatorsAndTheirRectangles) {
  const auto lines = look::ParseSeparators(3, "20,40,-1; 5,10,100;bad;7,8,9;1,1,1");
  // The bad entry takes no place in the count, so "7,8,9" is third and "1,1,1" is cut off.
  ASSERT_EQ(lines.size(), 3u);  // at most the count, the bad one skipped
  EXPECT_EQ(lines[0].x, 20);
  EXPECT_EQ(lines[0].length, -1);
  EXPECT_EQ(lines[2].y, 8);
  EXPECT_TRUE(look::ParseSeparators(0, "1,2,3").empty());
  EXPECT_TRUE(look::ParseSeparators(5, nullptr).empty());
  // 1200 empty entries yield no line, even with room for 1000.
  EXPECT_EQ(look::ParseSeparators(1000, std::string(200 * 6, ';').c_str()).size(), 0u);

  // Length -1 on a 300-pixel-high page from y = 40: 260 long.
  const geo::Size page{400, 300};
  EXPECT_EQ(look::SeparatorRect({20, 40, -1}, true, 2, page), (geo::Rect{20, 40, 22, 300}));
  EXPECT_EQ(look::SeparatorRect({5, 10, 100}, false, 2, page), (geo::Rect{5, 10, 105, 12}));
  EXPECT_EQ(look::SeparatorRect({5, 10, -1}, false, 2, page), (geo::Rect{5, 10, 400, 12}));
  // The start lies below the 300-pixel page, so running to the bottom would give a height of -100;
  // the result must be empty instead.
  EXPECT_TRUE(look::SeparatorRect({5, 400, -1}, true, 2, page).Empty());
}

TEST(AppearanceValues, ControlRectOfAMissingIdIsEmpty) {
  const look::LayoutRow table[] = {{1001, 10, 20, 100, 14}, {1002, 0, 0, 5, 5}};
  // Position plus size gives the far edges: 10 + 100 = 110 and 20 + 14 = 34.
  EXPECT_EQ(look::ControlRect(1001, table, 2), (geo::Rect{10, 20, 110, 34}));
  EXPECT_EQ(look::ControlRect(1003, table, 2), (geo::Rect{0, 0, 0, 0}));
  // A null table must not be read even when the count says 2.
  EXPECT_EQ(look::ControlRect(1001, nullptr, 2), (geo::Rect{0, 0, 0, 0}));
}

}  // namespace
}  // namespace dw
