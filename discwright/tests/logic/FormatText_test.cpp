/*
 * Checks a printf-style formatter that takes its arguments as typed values, both when it returns a
 * string and when it fills a fixed buffer. A table pairs formats and arguments with the exact text
 * and the number of substitutions, and Format turns each row's vector into the braced list
 * FormatText takes. A conversion that doesn't suit the next argument must come out as its own text
 * and leave that argument for a later conversion. The remaining tests cover the buffer's capacity
 * and long results.
 */
#include "discwright/profile/FormatText.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

namespace dw {
namespace {

struct FormatCase {
  const char* format;
  std::vector<FormatArg> args;
  const char* expected;
  // Counts arguments placed in the text, not conversions seen: "%d%n%s" with 7 and "x" gives 2, as
  // %n prints as itself and takes nothing.
  size_t substituted;
};

std::string Format(const char* format, const std::vector<FormatArg>& args, size_t* used) {
  // The argument list is built from a vector so one table serves every case.
  switch (args.size()) {
    case 0: return FormatText(format, {}, used);
    case 1: return FormatText(format, {args[0]}, used);
    case 2: return FormatText(format, {args[0], args[1]}, used);
    case 3: return FormatText(format, {args[0], args[1], args[2]}, used);
    case 4: return FormatText(format, {args[0], args[1], args[2], args[3]}, used);
    case 5: return FormatText(format, {args[0], args[1], args[2], args[3], args[4]}, used);
    // Six is the longest row; an argument past the sixth would be dropped here, so a longer row
    // needs its own case.
    default:
      return FormatText(format, {args[0], args[1], args[2], args[3], args[4], args[5]}, used);
  }
}

TEST(FormatTextTest, SubstitutesOnlyConversionsThatMatchTheNextArgument) {
  const FormatCase cases[] = {
      {"%d of %d", {3, 5}, "3 of 5", 2},
      {"plain text", {1}, "plain text", 0},
      {"%s", {5}, "%s", 0},                        // a number never reaches %s
      {"%s items: %d", {5}, "%s items: 5", 1},     // it waits for the next conversion
      {"%d", {2.5}, "%d", 0},
      {"%f", {2}, "%f", 0},
      {"%d", {"text"}, "%d", 0},
      {"%n", {1}, "%n", 0},                        // never, whatever the argument
      {"%d%n%s", {7, "x"}, "7%nx", 2},
      {"%hn %ln %lln", {1, 2, 3}, "%hn %ln %lln", 0},
      {"%*d", {3, 4}, "%*d", 0},                   // widths from arguments are refused
      {"%.*s", {3, "abcdef"}, "%.*s", 0},
      {"%p", {1}, "%p", 0},
      {"%%d %d", {9}, "%d 9", 1},
      {"100%", {1}, "100%", 0},
      {"%", {}, "%", 0},
      {"%5.2f|%-4d|%04x|%X|%o|%c", {3.14159, 7, 255, 255, 8, 65}, " 3.14|7   |00ff|FF|10|A", 6},
      {"%ld %lld %I64d %hd %zu", {1, 2, 3, 4, 5}, "1 2 3 4 5", 5},
      {"%.3s|%6s|%-6s|", {"abcdef", "ab", "cd"}, "abc|    ab|cd    |", 3},
      {"%s", {static_cast<const char*>(nullptr)}, "", 1},
      {"%999999d", {1}, "%999999d", 0},            // absurd widths print as text
      {"%.999999f", {1.0}, "%.999999f", 0},
      {"%e %g", {1e300, 0.5}, "1.000000e+300 0.5", 2},
      {"%d %d", {1}, "1 %d", 1},                   // fewer arguments than conversions
      {"%d", {1, 2}, "1", 1},                      // more arguments than conversions
      {"%lld", {-9223372036854775807LL - 1}, "-9223372036854775808", 1},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.format);
    // No row expects 99, so a call that leaves the count unset fails.
    size_t used = 99;
    EXPECT_EQ(Format(c.format, c.args, &used), c.expected);
    EXPECT_EQ(used, c.substituted);
  }
}

TEST(FormatTextTest, FixedBuffersAreBoundedAndAlwaysTerminated) {
  struct Case {
    // The capacity includes the terminator: "abcd-12-z" has 9 characters, so 9 loses the last one
    // and 10 is the first that fits.
    size_t cap;
    const char* expected;
  } const cases[] = {{1, ""}, {2, "a"}, {5, "abcd"}, {9, "abcd-12-"}, {10, "abcd-12-z"},
                     {64, "abcd-12-z"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cap);
    char out[64];
    std::memset(out, 'X', sizeof out);
    // Truncation doesn't lower the count: even at capacity 1 both arguments are counted.
    EXPECT_EQ(FormatText(out, c.cap, "abcd-%d-%s", {12, "z"}), 2u);
    EXPECT_STREQ(out, c.expected);
    if (c.cap < sizeof out) EXPECT_EQ(out[c.cap], 'X') << "wrote past the capacity";
  }
  char untouched = 'X';
  // With capacity 0 there is no room even for a terminator.
  FormatText(&untouched, 0, "abc", {});
  EXPECT_EQ(untouched, 'X');
}

TEST(FormatTextTest, TheGrowableVariantKeepsLongTexts) {
  const std::string path(5000, 'p');
  const std::string text = FormatText("%s and %s", {path.c_str(), path.c_str()});
  EXPECT_EQ(text, path + " and " + path);
}

}  // namespace
}  // namespace dw
