// Time codes both ways at 25 and 30000/1001, and the remaining-time estimate.
#include <cmath>
#include <limits>
#include <string>

#include "KitFixture.h"

namespace {

// Converts seconds to time-code text and back, and estimates remaining time from progress. The
// tests compare exact texts, read them back within a tolerance, and feed both directions input
// they must refuse. An option from 0 to 3 picks the form written, and the rate decides whether
// drop-frame numbering applies. A refusal empties the text buffer but leaves the seconds output as
// it was.
constexpr double kNtsc = 30000.0 / 1001;
constexpr double kNtsc60 = 60000.0 / 1001;

using KitTimeCodeTest = KitTest;

// Turns a refusal into a marker that no time code equals, so a comparison fails with a readable
// message.
std::string Text(double seconds, double rate, int option) {
  char buffer[64];
  if (!kit::TimeCodeText(seconds, rate, option, buffer, sizeof buffer)) return "(refused)";
  return buffer;
}

TEST_F(KitTimeCodeTest, FrameCountsRoundTripInEveryForm) {
  // The larger values sit on drop-frame boundaries near 30 a second: ten minutes hold 10 * 1800 -
  // 9 * 2 = 17982 frames, an hour 6 * 17982 = 107892, and a day 24 times that, 2589408.
  const long long frames[] = {0, 1, 24, 25, 29, 30, 59, 1799, 1800, 1801, 17981, 17982,
                              17983, 107891, 107892, 123456, 2589408};
  for (double rate : {25.0, kNtsc, kNtsc60, 24.0}) {
    // Option 2 is left out because it writes thousandths of a second, which cannot return a frame
    // time to within 1e-9. It has its own loop below, with half a thousandth as tolerance.
    for (int option : {0, 1, 3}) {
      for (long long frame : frames) {
        SCOPED_TRACE(testing::Message() << "rate " << rate << " option " << option << " frame "
                                        << frame);
        const double seconds = frame / rate;
        const std::string text = Text(seconds, rate, option);
        double back = -1;
        ASSERT_TRUE(kit::TimeCodeSeconds(text.c_str(), rate, option, &back)) << text;
        EXPECT_NEAR(back, seconds, 1e-9) << text;
      }
    }
  }
  for (double seconds : {0.0, 0.001, 1.5, 59.999, 3599.5, 86399.123}) {
    SCOPED_TRACE(seconds);
    const std::string text = Text(seconds, 25, 2);
    double back = -1;
    ASSERT_TRUE(kit::TimeCodeSeconds(text.c_str(), 25, 2, &back)) << text;
    EXPECT_NEAR(back, seconds, 0.0005) << text;
  }
}

TEST_F(KitTimeCodeTest, TextsHaveTheFormOfTheirMode) {
  struct Case {
    double seconds, rate;
    // 0 numbers the frames without gaps, 1 uses drop-frame where the rate calls for it, 2 writes
    // thousandths and 3 a bare frame count. At 60000/1001 four numbers are dropped, so frame 3600
    // reads 0:01:00;04.
    int option;
    const char* text;
  } const cases[] = {
      {1.0, 25, 0, "0:00:01:00"},
      {3661.04, 25, 0, "1:01:01:01"},
      {1800 / kNtsc, kNtsc, 0, "0:01:00:00"},
      {1800 / kNtsc, kNtsc, 1, "0:01:00;02"},     // two numbers dropped at the minute
      {17982 / kNtsc, kNtsc, 1, "0:10:00;00"},    // but not at the tenth
      {107892 / kNtsc, kNtsc, 1, "1:00:00;00"},
      {3600 / kNtsc60, kNtsc60, 1, "0:01:00;04"},
      {1.0, 25, 1, "0:00:01:00"},                 // no dropping at 25
      {62.25, 25, 2, "0:01:02.250"},
      {10.0, 25, 3, "250"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Text(c.seconds, c.rate, c.option), c.text);
  }
}

TEST_F(KitTimeCodeTest, ReadingAcceptsEveryFormAndRefusesBadTexts) {
  struct Case {
    // A bare whole number is a frame count and a point makes it seconds: at 25, "250" is 10 s but
    // "12.5" is 12.5 s.
    const char* text;
    double rate;
    // Mode 1 changes how a ':' text is read: 0:01:00:02 is frame 1802 by plain counting, but frame
    // 1800 with drop-frame, where the minute starts at label 02.
    int option;
    double seconds;  // < 0: refused
  } const cases[] = {
      {"12.5", 25, 0, 12.5},
      {"1:02.250", 25, 0, 62.25},
      {"1:00:00.5", 25, 0, 3600.5},
      {"250", 25, 0, 10.0},
      {"10:00", 25, 0, 10.0},                    // ss:ff
      {"1:00:00", 25, 0, 60.0},                  // mm:ss:ff
      {" 0:00:01:00 ", 25, 0, 1.0},
      {"0:01:00;02", kNtsc, 0, 1800 / kNtsc},    // ';' reads drop-frame
      {"0:01:00:02", kNtsc, 1, 1800 / kNtsc},    // as does mode 1
      {"0:01:00:02", kNtsc, 0, 1802 / kNtsc},
      {"0:01:00;00", kNtsc, 0, -1},              // a label that drop-frame skips
      {"0:00:00:25", 25, 0, -1},                 // frames beyond the rate
      {"0:60:00:00", 25, 0, -1},
      {"0:00:60:00", 25, 0, -1},
      {"1:60.0", 25, 0, -1},
      {"", 25, 0, -1},
      {"abc", 25, 0, -1},
      {"-1", 25, 0, -1},
      {"1::2", 25, 0, -1},
      {"1.2.3", 25, 0, -1},
      {"1;2.5", 25, 0, -1},
      {"1:2:3:4:5", 25, 0, -1},
      {"1234567890", 25, 0, -1},                 // more digits than a field holds
      {"12.", 25, 0, -1},
      {"5x", 25, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No accepted text gives a negative time, so finding -7 afterwards shows that the refusal
    // wrote nothing.
    double seconds = -7;
    const bool read = kit::TimeCodeSeconds(c.text, c.rate, c.option, &seconds);
    EXPECT_EQ(read, c.seconds >= 0);
    if (c.seconds >= 0) {
      EXPECT_NEAR(seconds, c.seconds, 1e-9);
    } else {
      EXPECT_EQ(seconds, -7);  // untouched
    }
  }
}

TEST_F(KitTimeCodeTest, RatesAtOrBelowZeroOrNotFiniteAreRefusedBothWays) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // NaN compares false with everything, so a test for rate <= 0 alone would let it through.
  for (double rate : {0.0, -25.0, nan, inf, -inf}) {
    SCOPED_TRACE(rate);
    for (int option : {0, 1, 2, 3}) {
      char buffer[32] = "untouched";
      EXPECT_FALSE(kit::TimeCodeText(1.0, rate, option, buffer, sizeof buffer));
      EXPECT_STREQ(buffer, "");
      double seconds = -7;
      EXPECT_FALSE(kit::TimeCodeSeconds("0:00:01:00", rate, option, &seconds));
      EXPECT_EQ(seconds, -7);
    }
  }
  char buffer[32];
  // 2e6 is finite yet refused, so there is an upper limit; the round trips above still need about
  // 103576 s accepted at 25.
  for (double seconds : {-1.0, nan, inf, 2e6}) EXPECT_FALSE(kit::TimeCodeText(seconds, 25, 0, buffer, sizeof buffer));
  // The text needs 11 bytes with its terminator. Unlike kit::Text, a short buffer gives a refusal
  // and not a cut text.
  EXPECT_FALSE(kit::TimeCodeText(1.0, 25, 0, buffer, 5));  // "0:00:01:00" does not fit
  EXPECT_STREQ(buffer, "");
  EXPECT_FALSE(kit::TimeCodeSeconds(nullptr, 25, 0, nullptr));
}

TEST_F(KitTimeCodeTest, TheRemainingTimeIsEstimatedFromTheProgressSoFar) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double elapsed;
    // Progress runs in ten-thousandths, and the estimate is elapsed * (10000 - progress) /
    // progress. 60 s at 2500 leaves 60 * 7500 / 2500 = 180 s, and 1 s at 1 leaves 9999 s, or
    // 2:46:39. Zero would divide by zero, so it gives no estimate.
    int32_t progress;
    const char* text;  // null: no estimate
  } const cases[] = {
      {10, 5000, "0:00:10"},    {60, 2500, "0:03:00"},  {0, 10000, "0:00:00"},
      {3600, 5000, "1:00:00"},  {1, 1, "2:46:39"},      {10, 0, nullptr},
      {10, -5, nullptr},        {10, 10001, nullptr},   {-1, 5000, nullptr},
      {nan, 5000, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.elapsed << " s at " << c.progress);
    // Filled beforehand so that an empty result proves the refusal cleared it.
    char buffer[32] = "untouched";
    EXPECT_EQ(kit::RemainingTime(c.elapsed, c.progress, buffer, sizeof buffer), c.text != nullptr);
    EXPECT_STREQ(buffer, c.text ? c.text : "");
  }
}

}  // namespace
