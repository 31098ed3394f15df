// The texts and numbers the main window shows about a check and a download.
#include "updater/ui/Progress.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

using namespace patchling;

namespace {

// Returns a std::string so that the comparison with the expected literal looks at characters, not
// pointers.
std::string SizeText(int32_t bytes) {
  char text[64];
  FormatSizeText(bytes, text, sizeof text);
  return text;
}

// The unit is chosen from the byte count before rounding: 1048575 / 1024 is 1023.999 and prints as
// 1024.00 Kb. INT32_MAX rounds up to 2048.00 Mb in the same way.
TEST(SizeText, BytesKilobytesAndMegabytesWithALeadingBlank) {
  struct Case {
    int32_t bytes;
    const char* text;
  } cases[] = {
      {0, " 0 bytes"},
      {500, " 500 bytes"},
      {1023, " 1023 bytes"},
      {1024, " 1.00 Kb"},
      {1536, " 1.50 Kb"},
      {1048575, " 1024.00 Kb"},  // still below a megabyte: shown in Kb, rounded
      {1048576, " 1.00 Mb"},
      {2000000, " 1.91 Mb"},
      {3000000, " 2.86 Mb"},
      {INT32_MAX, " 2048.00 Mb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(SizeText(c.bytes), c.text);
  }
}

TEST(Summary, RemainingPartAppearsOnlyWhenSomethingIsStaged) {
  struct Case {
    int32_t total;
    int32_t staged;
    const char* status;
  } cases[] = {
      {3000000, 1000000,
       "A newer version is available. (total size:  2.86 Mb, Remaining:  1.91 Mb)"},
      {3000000, 0, "A newer version is available. (total size:  2.86 Mb)"},
      {500, 0, "A newer version is available. (total size:  500 bytes)"},
      {1024, 0, "A newer version is available. (total size:  1.00 Kb)"},
      {2048, 1024, "A newer version is available. (total size:  2.00 Kb, Remaining:  1.00 Kb)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    char summary[128];
    // The summary holds the total and, if something is staged, the join text and total minus
    // staged: 3000000 - 1000000 = 2000000 bytes, shown as 1.91 Mb. The double blanks come from a
    // blank in the surrounding text plus the one that starts each size.
    FormatSummary(c.total, c.staged, ", Remaining: ", summary, sizeof summary);
    char status[128];
    FormatSummaryStatus("A newer version is available. (total size: %s)", summary, status,
                        sizeof status);
    EXPECT_STREQ(status, c.status);
  }
}

TEST(Summary, StatusIsCutAt127Characters) {
  const std::string longJoin(300, '-');
  char summary[128];
  FormatSummary(3000000, 1000000, longJoin.c_str(), summary, sizeof summary);
  // 128 bytes hold 127 characters and the terminator. The summary is full already, so putting the
  // status text in front of it forces a second cut.
  EXPECT_EQ(std::strlen(summary), 127u);
  char status[128];
  FormatSummaryStatus(kBuiltInSummaryStatus, summary, status, sizeof status);
  EXPECT_EQ(std::strlen(status), 127u);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(std::string(status).rfind("A newer version is available. (total size:  2.86 Mb---", 0),
            0u);
}

TEST(Summary, TranslatedStatusIsUsedOnlyWithExactlyOneTextConversion) {
  struct Case {
    const char* format;
    const char* status;
  } cases[] = {
      {"Neue Version (Gesamt:%s)", "Neue Version (Gesamt: 1.00 Kb)"},
      {"100%% %-3s!", "100%  1.00 Kb!"},
      // Anything else would read arguments that are not there: the built-in text.
      {"Neue Version", "A newer version is available. (total size:  1.00 Kb)"},
      {"%s und %s", "A newer version is available. (total size:  1.00 Kb)"},
      {"%d", "A newer version is available. (total size:  1.00 Kb)"},
      {"%n%s", "A newer version is available. (total size:  1.00 Kb)"},
      {"%ls", "A newer version is available. (total size:  1.00 Kb)"},
      {"%*s", "A newer version is available. (total size:  1.00 Kb)"},
      {"%s%", "A newer version is available. (total size:  1.00 Kb)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    char status[128];
    // The argument has eight characters, so the width in "%-3s" adds no padding. A refused format
    // is replaced as a whole by the built-in text, and none of it reaches the output.
    FormatSummaryStatus(c.format, " 1.00 Kb", status, sizeof status);
    EXPECT_STREQ(status, c.status);
  }
}

// Accepts one conversion of the wanted letter with flags, width and precision, and passes over
// "%%". Length modifiers such as the l in "%lf" are refused. The built-in texts are checked too,
// since they are what a refused translation falls back to.
TEST(FormatCheck, OnlyTheBuiltInKindOfConversionIsAccepted) {
  struct Case {
    const char* format;
    char conversion;
    bool accepted;
  } cases[] = {
      {kBuiltInSpeedLine, 'f', true},
      {kBuiltInSummaryStatus, 's', true},
      {"%f", 'f', true},
      {"%-+ #0999.999f %%", 'f', true},
      {"%1000f", 'f', false},  // widths past three digits
      {"%.1000f", 'f', false},
      {"%lf", 'f', false},
      {"%Lf", 'f', false},
      {"%5.1f %5.1f", 'f', false},
      {"%s", 'f', false},
      {"no conversion", 'f', false},
      {"%%", 'f', false},
      {"%", 'f', false},
      {"%0s", 's', false},  // a flag without a defined meaning for texts
      {"%-20.5s", 's', true},
      {nullptr, 's', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format ? c.format : "(null)");
    EXPECT_EQ(FormatHasOnlyConversion(c.format, c.conversion), c.accepted);
  }
}

TEST(Progress, StagedPositionAndTitlePercentageUse64BitArithmetic) {
  // The position runs from 0 to 200, not 100: 1000000 * 200 / 3000000 = 66, cut toward zero. A
  // total of zero gives 0 instead of a division by zero.
  EXPECT_EQ(StagedProgressPosition(1000000, 3000000), 66);
  EXPECT_EQ(StagedProgressPosition(0, 3000000), 0);
  EXPECT_EQ(StagedProgressPosition(100, 0), 0);
  // 2000000000 * 200 is 4 * 10^11, far beyond 32 bits.
  EXPECT_EQ(StagedProgressPosition(2000000000, 2100000000), 190);

  // A 60 MB download: done * 100 passes 2^31 after 21 MB.
  const int32_t total = 60 * 1024 * 1024;
  // Carries the last percentage from step to step. A product that wrapped around would turn
  // negative and fall below it, which the first check in the loop catches.
  int32_t previous = 0;
  for (int32_t done = 0; done <= total; done += 1024 * 1024) {
    const int32_t percentage = TitlePercentage(done, total);
    EXPECT_GE(percentage, previous) << done;
    EXPECT_LE(percentage, 100) << done;
    previous = percentage;
  }
  EXPECT_EQ(TitlePercentage(0, total), 0);
  EXPECT_EQ(TitlePercentage(total / 2, total), 50);
  // 100 must not appear until the last byte is there.
  EXPECT_EQ(TitlePercentage(total - 1, total), 99);  // toward zero
  EXPECT_EQ(TitlePercentage(total, total), 100);
  EXPECT_EQ(TitlePercentage(5, 0), 0);

  char title[64];
  FormatProgressTitle(TitlePercentage(45000000, 60000000), "Reelsmith", title, sizeof title);
  EXPECT_STREQ(title, "75% - Reelsmith");
}

// The running line shows megabytes with two decimals and without the leading blank of the size
// texts. The finished line repeats the total on both sides in whole kilobytes cut toward zero:
// 3000000 / 1024 = 2929.7 becomes 2929, and 1023 bytes become 0.
TEST(Progress, SizeLines) {
  char line[64];
  FormatSizeLine(1048576, 3145728, line, sizeof line);
  EXPECT_STREQ(line, "1.00 Mb / 3.00 Mb");
  FormatSizeLine(0, 60000000, line, sizeof line);
  EXPECT_STREQ(line, "0.00 Mb / 57.22 Mb");
  FormatFinishedSizeLine(3000000, line, sizeof line);
  EXPECT_STREQ(line, "2929 Kb / 2929 Kb");
  FormatFinishedSizeLine(1023, line, sizeof line);
  EXPECT_STREQ(line, "0 Kb / 0 Kb");
}

TEST(SpeedLine, SpeedAndTimeLeft) {
  struct Case {
    const char* what;
    double speed;
    int32_t remaining;
    const char* line;
  } cases[] = {
      {"512000 bytes in a 5 s sample", 512000 * 0.2, 2048000,
       "Speed: 100.0 Kb/s    Remaining: 00:00:20"},
      {"a stall", 0.0, 2048000, "Speed:   0.0 Kb/s    Remaining: ??"},
      {"below a byte per second", 0.5, 10, "Speed:   0.0 Kb/s    Remaining: ??"},
      {"bytes taken back after a digest mismatch", -102.4, 10,
       "Speed:  -0.1 Kb/s    Remaining: ??"},
      {"just under 100 hours", 1.0, 359999, "Speed:   0.0 Kb/s    Remaining: 99:59:59"},
      {"100 hours", 1.0, 360000, "Speed:   0.0 Kb/s    Remaining: ??"},
      {"far beyond", 1.0, INT32_MAX, "Speed:   0.0 Kb/s    Remaining: ??"},
      {"hours, minutes, seconds", 1024.0, 3723 * 1024, "Speed:   1.0 Kb/s    Remaining: 01:02:03"},
      {"nothing left", 2048.0, 0, "Speed:   2.0 Kb/s    Remaining: 00:00:00"},
      {"done passed the total", 2048.0, -500, "Speed:   2.0 Kb/s    Remaining: 00:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char line[128];
    FormatSpeedLine(kBuiltInSpeedLine, c.speed, c.remaining, line, sizeof line);
    EXPECT_STREQ(line, c.line);
  }
}

// The time left is appended after the formatted text, so a translation supplies only the number's
// conversion and its own wording for "remaining".
TEST(SpeedLine, TranslatedFormatIsUsedOnlyWithExactlyOneNumberConversion) {
  struct Case {
    const char* format;
    const char* line;
  } cases[] = {
      {"Vitesse : %.2f Ko/s  Reste :", "Vitesse : 100.00 Ko/s  Reste : 00:00:20"},
      {"Speed %s", "Speed: 100.0 Kb/s    Remaining: 00:00:20"},
      {"%5.1f %5.1f", "Speed: 100.0 Kb/s    Remaining: 00:00:20"},
      {"%d Kb/s", "Speed: 100.0 Kb/s    Remaining: 00:00:20"},
      {"Speed", "Speed: 100.0 Kb/s    Remaining: 00:00:20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    char line[128];
    FormatSpeedLine(c.format, 102400.0, 2048000, line, sizeof line);
    EXPECT_STREQ(line, c.line);
  }
}

TEST(SpeedSampler, SamplesEvery51stTickWithoutTheSkippedBytes) {
  SpeedSampler sampler;
  char line[128] = "";
  const int32_t skipped = 1000000;
  // Chosen so that 2048000 bytes are left when the first sample is taken, which gives the 20
  // seconds expected below.
  const int32_t total = skipped + 512000 + 2048000;
  // Files found staged count as done from the start but were never moved.
  for (int tick = 1; tick <= 50; ++tick) {
    ASSERT_FALSE(sampler.Tick(skipped + tick * 10240, skipped, total, kBuiltInSpeedLine, line,
                              sizeof line))
        << tick;
  }
  // The 51st tick takes the sample: 512000 bytes over 5 seconds is 102400 bytes per second.
  ASSERT_TRUE(sampler.Tick(skipped + 512000, skipped, total, kBuiltInSpeedLine, line, sizeof line));
  EXPECT_STREQ(line, "Speed: 100.0 Kb/s    Remaining: 00:00:20");
  EXPECT_EQ(sampler.tickCount, 0);
  // The stored value leaves out the skipped bytes: 1512000 - 1000000. Counting them would make the
  // first sample show about three times the real speed.
  EXPECT_EQ(sampler.lastSample, 512000);

  // The next sample only counts what moved since this one: here nothing.
  for (int tick = 1; tick <= 50; ++tick) {
    ASSERT_FALSE(sampler.Tick(skipped + 512000, skipped, total, kBuiltInSpeedLine, line, sizeof line));
  }
  ASSERT_TRUE(sampler.Tick(skipped + 512000, skipped, total, kBuiltInSpeedLine, line, sizeof line));
  EXPECT_STREQ(line, "Speed:   0.0 Kb/s    Remaining: ??");
}

// The expected stamps are years since 2000 times 365, plus 30 for each month number, plus the day.
// January therefore contributes 30 and December 360, and the number is not a true count of
// calendar days.
TEST(UpdateTime, DayStamp) {
  EXPECT_EQ(UpdateTimeStamp(2000, 1, 1), 31);
  EXPECT_EQ(UpdateTimeStamp(2024, 5, 17), 24 * 365 + 150 + 17);
  EXPECT_EQ(UpdateTimeStamp(2024, 12, 31), 24 * 365 + 360 + 31);
}

TEST(Layout, WindowSizeAndFontHeightTexts) {
  struct SizeCase {
    const char* text;
    bool ok;
    int width;
    int height;
  } sizes[] = {
      {"500,310", true, 500, 310},
      {"640,480", true, 640, 480},
      {" 600 , 400 ", true, 600, 400},
      {"640", false, 0, 0},
      {"640,", false, 0, 0},
      {",480", false, 0, 0},
      {"640x480", false, 0, 0},
      {"0,480", false, 0, 0},
      {"-640,480", false, 0, 0},
      {"640,480,1", false, 0, 0},
      {"99999999999,1", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const SizeCase& c : sizes) {
    SCOPED_TRACE(c.text);
    // Starting from -1 shows that a refused text leaves both outputs untouched, so a caller's
    // defaults survive. Blanks around the numbers are allowed; zero, negative or overflowing
    // numbers and trailing text are not.
    int width = -1;
    int height = -1;
    EXPECT_EQ(ParseWindowSize(c.text, width, height), c.ok);
    EXPECT_EQ(width, c.ok ? c.width : -1);
    EXPECT_EQ(height, c.ok ? c.height : -1);
  }

  struct FontCase {
    const char* text;
    int height;
  } fonts[] = {{"12", 12}, {"14", 14}, {" 9 ", 9}, {"0", 12}, {"-14", 12},
               {"abc", 12}, {"", 12},  {"1000", 12}};
  for (const FontCase& c : fonts) {
    SCOPED_TRACE(c.text);
    // The second argument is the fallback, returned for zero, negative, unreadable and too large
    // heights. The rows place the upper limit somewhere from 14 to 999.
    EXPECT_EQ(ParseFontHeight(c.text, 12), c.height);
  }
}

// One byte of the 256 is kept for the terminator, so (256 - 1) / maxBytesPerChar characters fit:
// 255, or 127 with two bytes each. The end is the smaller of cpMax and cpMin plus that count, as
// in 100 + 255 = 355. Near LONG_MAX the sum would overflow, so it has to stop there. A reversed
// range or a negative start returns cpMin, which makes the range empty.
TEST(LinkRange, RangeIsCutToWhatTheBufferHolds) {
  struct Case {
    long cpMin;
    long cpMax;
    int maxBytesPerChar;
    long end;
  } cases[] = {
      {10, 20, 1, 20},
      {0, 255, 1, 255},
      {0, 256, 1, 255},
      {0, 400, 1, 255},
      {100, 1000, 1, 355},
      {5, -1, 1, 260},       // "to the end": cut all the same
      {0, 400, 2, 127},      // a double-byte code page: two bytes a character
      {0, 100, 2, 100},
      {20, 10, 1, 20},       // reversed: nothing
      {-1, 10, 1, -1},       // no start: nothing
      {LONG_MAX - 10, -1, 1, LONG_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cpMin) + ".." + std::to_string(c.cpMax));
    EXPECT_EQ(LinkRangeEnd(c.cpMin, c.cpMax, 256, c.maxBytesPerChar), c.end);
  }
}

// The scheme is compared without regard to case, must be http or https up to the two slashes, and
// needs at least one character after them. It must stand at the very start, so even a leading
// blank is refused.
TEST(HelpAndLinks, OnlyWebLinksMayBeOpened) {
  for (const char* link : {"http://example.test/", "HTTPS://example.test/a?b", "Http://x"}) {
    EXPECT_TRUE(IsWebLink(link)) << link;
  }
  for (const char* link : {"file://server/share/setup.exe", "file:///C:/x.exe", "\\\\server\\x.exe",
                           "mailto:a@example.test", "ftp://example.test", "javascript:alert(1)",
                           "www.example.test", "http://", "https:/x", " http://x", "", "httpx://y"}) {
    EXPECT_FALSE(IsWebLink(link)) << link;
  }
  EXPECT_FALSE(IsWebLink(nullptr));
}

}  // namespace
