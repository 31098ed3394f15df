// The expiry line of signed manifests: reading and writing the time, and finding the
// line in a manifest's gap.
#include "updater/engine/ManifestExpiry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace patchling;

namespace {

// Stands before and after the description in the bodies below. It brings its own CR LF, so
// whatever is appended starts on a new line.
const char kMarker[] = "@RSM-DVD Update@\r\n";

// Each pair is checked in both directions. 2000-02-29 is day 11016 after the epoch: 11016 * 86400
// plus 45296 seconds for 12:34:56 gives 951827696.
TEST(ManifestExpiry, CalendarTimesAndTheirText) {
  const struct {
    const char* text;
    int64_t seconds;
  } cases[] = {
      {"1970-01-01T00:00:00Z", 0},
      {"2000-02-29T12:34:56Z", 951827696},
      {"2026-12-16T14:48:46Z", 1797432526},
      {"2038-01-19T03:14:08Z", 2147483648LL},  // past 32-bit time
      {"2100-03-01T00:00:00Z", 4107542400LL},  // 2100 is no leap year
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts at -1 so that the epoch case, whose result is 0, proves that the value was written.
    int64_t seconds = -1;
    ASSERT_TRUE(ParseExpiryTime(c.text, std::strlen(c.text), seconds));
    EXPECT_EQ(seconds, c.seconds);
    EXPECT_EQ(FormatExpiryLine(c.seconds), std::string("Expires=") + c.text + "\r\n");
  }
}

TEST(ManifestExpiry, OnlyExactTimesAreRead) {
  // The form has a fixed width with a capital "T" and "Z", and the day must exist: 2031 is no leap
  // year, so its February 29 is refused. Times before 1970 and a second of 60 are refused too.
  const char* const bad[] = {
      "", "2030-01-01", "2030-01-01T00:00:00", "2030-01-01 00:00:00Z", "2030-1-01T00:00:00Z",
      "2030-13-01T00:00:00Z", "2030-00-10T00:00:00Z", "2031-02-29T00:00:00Z", "2030-04-31T00:00:00Z",
      "2030-01-01T24:00:00Z", "2030-01-01T00:60:00Z", "2030-01-01T00:00:60Z", "1969-12-31T23:59:59Z",
      "2030-01-01T00:00:00Z ", "+030-01-01T00:00:00Z", "2030-01-01t00:00:00z",
  };
  for (const char* text : bad) {
    int64_t seconds = 0;
    EXPECT_FALSE(ParseExpiryTime(text, std::strlen(text), seconds)) << text;
  }
}

TEST(ManifestExpiry, TheLineCountsOnlyInTheGap) {
  const std::string expires = "Expires=2030-01-01T00:00:00Z\r\n";
  // The gap lies between the second marker and the first section. An expiry line outside it is
  // ignored and gives None, while a repeated or unreadable one inside it gives Malformed, so a
  // damaged expiry is not taken for a missing one.
  const struct {
    const char* what;
    std::string body;
    ExpiryStatus status;
  } cases[] = {
      {"after the frame", std::string(kMarker) + "N\r\n" + kMarker + expires + "[Item]\r\nFile=a\r\n",
       ExpiryStatus::Found},
      {"after a signature line",
       std::string(kMarker) + "N\r\n" + kMarker + "Signature=QUJD\r\n" + expires + "[Item]\r\n",
       ExpiryStatus::Found},
      {"none", std::string(kMarker) + "N\r\n" + kMarker + "[Item]\r\nFile=a\r\n", ExpiryStatus::None},
      {"in the description only", std::string(kMarker) + expires + kMarker + "[Item]\r\n",
       ExpiryStatus::None},
      {"in a section only", std::string(kMarker) + "N\r\n" + kMarker + "[Item]\r\n" + expires,
       ExpiryStatus::None},
      {"not at a line start", std::string(kMarker) + "N\r\n" + kMarker + "x" + expires + "[Item]\r\n",
       ExpiryStatus::None},
      {"twice", std::string(kMarker) + "N\r\n" + kMarker + expires + expires + "[Item]\r\n",
       ExpiryStatus::Malformed},
      {"not ended in the gap",
       std::string(kMarker) + "N\r\n" + kMarker + "Expires=2030-01-01T00:00:00Z[Item]\r\n",
       ExpiryStatus::Malformed},
      {"no time", std::string(kMarker) + "N\r\n" + kMarker + "Expires=soon\r\n[Item]\r\n",
       ExpiryStatus::Malformed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ManifestLayout layout;
    // Has to succeed first, because the search takes the position of the gap from this layout.
    ASSERT_TRUE(SplitManifest(c.body.data(), c.body.size(), kMarker, layout));
    int64_t at = 0;
    EXPECT_EQ(FindManifestExpiry(c.body.data(), c.body.size(), layout, at), c.status);
    // The time is checked only for Found, the other results promise no value.
    if (c.status == ExpiryStatus::Found) {
      EXPECT_EQ(at, SecondsSinceEpoch(2030, 1, 1, 0, 0, 0));
    }
  }
}

}  // namespace
