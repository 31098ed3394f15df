// The time-code edit's rules without a window: what may be typed, what a typed text
// commits, and stepping the field under the caret in every form.
#include "editor/kit/TimeCodeModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using rskit::TimeCodeModel;

constexpr double kNtsc = 30000.0 / 1001;

TEST(TimeCodeModel, TypedCharacters) {
  for (char c : std::string("0123456789:;."))
    EXPECT_TRUE(TimeCodeModel::AcceptsChar(c)) << c;
  for (char c : std::string(" -+,aZ/\\\t"))
    EXPECT_FALSE(TimeCodeModel::AcceptsChar(c)) << c;
}

TEST(TimeCodeModel, FormatsThatCannotBeShownAreRefused) {
  TimeCodeModel model;
  ASSERT_TRUE(model.SetFormat(25, 2));
  const struct {
    double rate;
    int option;
  } refused[] = {{0, 0}, {-25, 0}, {NAN, 0}, {INFINITY, 1}, {25, -1}, {25, 4}};
  for (const auto& c : refused) {
    EXPECT_FALSE(model.SetFormat(c.rate, c.option)) << c.rate << " " << c.option;
    EXPECT_EQ(model.Rate(), 25);
    EXPECT_EQ(model.Option(), 2);
  }
  EXPECT_FALSE(model.SetSeconds(NAN));
  EXPECT_TRUE(model.SetSeconds(-5));
  EXPECT_EQ(model.Seconds(), 0);
  EXPECT_TRUE(model.SetSeconds(1e9));
  EXPECT_EQ(model.Seconds(), model.Maximum());
  char text[32];
  ASSERT_TRUE(model.Text(text, sizeof text));
  EXPECT_STREQ(text, "23:59:59.960") << "one frame short of a day at 25";
  EXPECT_FALSE(model.Text(text, 5)) << "too small a buffer";
}

TEST(TimeCodeModel, CommitReadsEveryFormAndKeepsTheValueOtherwise) {
  const struct {
    double rate;
    int option;
    const char* typed;
    bool reads;
    double seconds;  // the value afterwards (1.5 where the text does not read)
  } cases[] = {
      {25, 0, "0:00:01:00", true, 1.0},
      {25, 0, "1:00:00:00", true, 3600.0},
      {25, 0, "50", true, 2.0},             // a bare number is frames
      {25, 0, "12.5", true, 12.5},          // a point marks seconds
      {25, 3, "0:01:00:00", true, 60.0},    // the form shown does not limit what is read
      {kNtsc, 1, "0:01:00;02", true, 1800 / kNtsc},
      {25, 0, "30:00:00:00", true, 86400 - 0.04},  // clamped below a day
      {25, 0, "0:00:01:25", false, 1.5},    // frame field past the rate
      {25, 0, "1:2:3:4:5", false, 1.5},
      {25, 0, "", false, 1.5},
      {25, 0, "abc", false, 1.5},
      {kNtsc, 1, "0:01:00;00", false, 1.5},  // a label drop-frame skips
  };
  for (const auto& c : cases) {
    TimeCodeModel model;
    ASSERT_TRUE(model.SetFormat(c.rate, c.option));
    ASSERT_TRUE(model.SetSeconds(1.5));
    EXPECT_EQ(model.Commit(c.typed), c.reads) << c.typed;
    EXPECT_NEAR(model.Seconds(), c.seconds, 1e-9) << c.typed;
  }
}

TEST(TimeCodeModel, StepsTheFieldUnderTheCaret) {
  const struct {
    double rate;
    int option;
    const char* text;
    size_t caret;
    int delta;
    const char* stepped;
    size_t newCaret;
  } cases[] = {
      // h:mm:ss:ff at 25; positions 0 '0', 1 ':', 4 ':', 7 ':'
      {25, 0, "0:00:10:00", 10, 1, "0:00:10:01", 10},   // frames
      {25, 0, "0:00:10:00", 8, 1, "0:00:10:01", 10},
      {25, 0, "0:00:10:00", 7, 1, "0:00:11:00", 7},     // before a separator: the field on its left
      {25, 0, "0:00:10:00", 5, -3, "0:00:07:00", 7},    // seconds
      {25, 0, "0:00:10:00", 3, 1, "0:01:10:00", 4},     // minutes
      {25, 0, "0:00:10:00", 0, 2, "2:00:10:00", 1},     // hours
      {25, 0, "0:00:00:24", 10, 1, "0:00:01:00", 10},   // carries
      {25, 0, "0:01:00:00", 6, -1, "0:00:59:00", 7},    // borrows
      {25, 0, "0:00:00:00", 10, -1, "0:00:00:00", 10},  // not below zero
      {25, 0, "23:30:00:00", 1, 1, "23:59:59:24", 2},   // not past a day
      // drop-frame at 29.97: the labels a minute skips are stepped over
      {kNtsc, 1, "0:00:59;29", 10, 1, "0:01:00;02", 10},
      {kNtsc, 1, "0:10:59;29", 10, 1, "0:11:00;02", 10},
      {kNtsc, 0, "0:00:59:29", 10, 1, "0:01:00:00", 10},
      // seconds with a fraction: the fraction steps by a frame
      {25, 2, "0:00:01.000", 11, 1, "0:00:01.040", 11},
      {25, 2, "0:00:01.000", 7, 1, "0:00:02.000", 7},
      {25, 2, "0:00:01.000", 4, 1, "0:01:01.000", 4},
      // frames
      {25, 3, "100", 3, 1, "101", 3},
      {25, 3, "100", 0, -100, "0", 1},
      // typed in another form: the typed layout picks the unit, the result is in the form
      {25, 0, "12.4", 4, 1, "0:00:12:11", 10},
      {25, 3, "0:00:01:00", 7, 1, "50", 2},
  };
  for (const auto& c : cases) {
    TimeCodeModel model;
    ASSERT_TRUE(model.SetFormat(c.rate, c.option));
    char out[32] = "unchanged";
    size_t caret = 999;
    ASSERT_TRUE(model.Step(c.text, c.caret, c.delta, out, sizeof out, &caret)) << c.text;
    EXPECT_STREQ(out, c.stepped) << c.text << " at " << c.caret;
    EXPECT_EQ(caret, c.newCaret) << c.text << " at " << c.caret;
    // The value is what the text shows.
    TimeCodeModel reread;
    ASSERT_TRUE(reread.SetFormat(c.rate, c.option));
    ASSERT_TRUE(reread.Commit(out));
    EXPECT_NEAR(model.Seconds(), reread.Seconds(), 0.5 / c.rate) << out;
  }
}

TEST(TimeCodeModel, AnUnreadableTextStepsTheValueHeld) {
  TimeCodeModel model;
  ASSERT_TRUE(model.SetFormat(25, 0));
  ASSERT_TRUE(model.SetSeconds(2));
  char out[32];
  size_t caret = 0;
  ASSERT_TRUE(model.Step("2:x", 99, 1, out, sizeof out, &caret));
  EXPECT_STREQ(out, "0:00:02:01");
  EXPECT_EQ(caret, 10u);
  ASSERT_TRUE(model.Step(nullptr, 0, 1, out, sizeof out, &caret));
  EXPECT_STREQ(out, "1:00:02:01") << "caret 0 of the held text is the hours";
  // A buffer too small fails and keeps the value.
  const double before = model.Seconds();
  EXPECT_FALSE(model.Step("0:00:00:00", 10, 1, out, 4, &caret));
  EXPECT_EQ(model.Seconds(), before);
}

}  // namespace
