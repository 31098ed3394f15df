/*
 * Turns byte counts, speeds and dates into the texts and bar positions the window shows, and
 * checks replaceable texts and link addresses before they are used. FormatInto and AppendInto do
 * the buffer writes and cut what does not fit, so a longer line is built by formatting its first
 * part and appending the rest. A replaceable format goes through FormatHasOnlyConversion first.
 * Only SpeedSampler keeps state between calls: its Tick compares the current count with the one
 * stored at the previous sample and hands the speed to FormatSpeedLine.
 */
#include "updater/ui/Progress.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace patchling {

namespace {

// snprintf that leaves a terminated (possibly empty) text whatever happens.
template <typename... Args>
void FormatInto(char* out, size_t size, const char* format, Args... args) {
  // With size 0 there is no last byte: size - 1 would wrap around to a huge index.
  if (size == 0) return;
  const int written = std::snprintf(out, size, format, args...);
  if (written < 0) out[0] = '\0';
  out[size - 1] = '\0';
}

void AppendInto(char* out, size_t size, const char* text) {
  if (size == 0) return;
  const size_t used = std::strlen(out);
  if (used + 1 >= size) return;
  // strncat writes its terminator beyond the count, hence the - 1. out must already hold a
  // terminated text.
  std::strncat(out, text, size - used - 1);
}

// At most three digits: a width or precision past that only makes printf pad a
// text that is cut at the buffer anyway.
bool SkipSmallNumber(const char*& p) {
  int digits = 0;
  while (*p >= '0' && *p <= '9') {
    if (++digits > 3) return false;
    ++p;
  }
  return true;
}

// Reads "a,b" style positive numbers with optional blanks around them.
bool ReadNumber(const char*& p, long& value) {
  while (*p == ' ' || *p == '\t') ++p;
  if (*p < '0' || *p > '9') return false;
  value = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + (*p - '0');
    // Tested after each digit, so value never gets past 1,000,009 and cannot overflow a long.
    if (value > 100000) return false;
    ++p;
  }
  while (*p == ' ' || *p == '\t') ++p;
  return true;
}

}  // namespace

void FormatSizeText(int32_t bytes, char* out, size_t size) {
  if (bytes < 1024) {
    FormatInto(out, size, " %d bytes", static_cast<int>(bytes));
  } else if (bytes < 1048576) {
    FormatInto(out, size, " %.2f Kb", bytes / 1024.0);
  } else {
    FormatInto(out, size, " %.2f Mb", bytes / 1048576.0);
  }
}

void FormatSummary(int32_t totalBytes, int32_t stagedBytes, const char* remainingJoin, char* out,
                   size_t size) {
  FormatSizeText(totalBytes, out, size);
  if (stagedBytes <= 0) return;
  char remaining[32];
  FormatSizeText(static_cast<int32_t>(static_cast<int64_t>(totalBytes) - stagedBytes), remaining,
                 sizeof remaining);
  AppendInto(out, size, remainingJoin);
  AppendInto(out, size, remaining);
}

void FormatSummaryStatus(const char* statusFormat, const char* summary, char* out, size_t size) {
  const char* format =
      FormatHasOnlyConversion(statusFormat, 's') ? statusFormat : kBuiltInSummaryStatus;
  FormatInto(out, size, format, summary);
}

int32_t StagedProgressPosition(int32_t stagedBytes, int32_t totalBytes) {
  if (totalBytes <= 0) return 0;
  // A 32-bit product would overflow from about 10.7 million staged bytes. 1,048,576 of 4,194,304
  // bytes gives position 50.
  return static_cast<int32_t>(static_cast<int64_t>(stagedBytes) * 200 / totalBytes);
}

void FormatSizeLine(int32_t doneBytes, int32_t totalBytes, char* out, size_t size) {
  FormatInto(out, size, "%.2f Mb / %.2f Mb", doneBytes / 1048576.0, totalBytes / 1048576.0);
}

void FormatFinishedSizeLine(int32_t totalBytes, char* out, size_t size) {
  const int kilobytes = static_cast<int>(totalBytes / 1024);
  FormatInto(out, size, "%d Kb / %d Kb", kilobytes, kilobytes);
}

int32_t TitlePercentage(int32_t doneBytes, int32_t totalBytes) {
  if (totalBytes <= 0) return 0;
  return static_cast<int32_t>(static_cast<int64_t>(doneBytes) * 100 / totalBytes);
}

void FormatProgressTitle(int32_t percentage, const char* builtInTitle, char* out, size_t size) {
  FormatInto(out, size, "%d%% - ", static_cast<int>(percentage));
  AppendInto(out, size, builtInTitle);
}

void FormatSpeedLine(const char* speedFormat, double speed, int32_t remainingBytes, char* out,
                     size_t size) {
  const char* format = FormatHasOnlyConversion(speedFormat, 'f') ? speedFormat : kBuiltInSpeedLine;
  FormatInto(out, size, format, speed / 1024);
  // Negated so that a NaN speed ends here too, before the division below.
  if (!(speed >= 1.0)) {
    AppendInto(out, size, " ??");
    return;
  }
  // While a response arrives its headers are counted too, so done can pass the total
  // for a moment: nothing is left then, not a negative time.
  const double secs = remainingBytes > 0 ? remainingBytes / speed : 0.0;
  const double hours = std::trunc(secs / 3600);
  if (hours > 99) {
    AppendInto(out, size, " ??");
    return;
  }
  // Below 100 hours this is under 360,000 seconds and fits an int. 3,725.9 seconds becomes 3,725
  // and prints as " 01:02:05".
  const int wholeSecs = static_cast<int>(secs);
  char timeLeft[32];
  FormatInto(timeLeft, sizeof timeLeft, " %0.2d:%0.2d:%0.2d", static_cast<int>(hours),
             (wholeSecs % 3600) / 60, (wholeSecs % 3600) % 60);
  AppendInto(out, size, timeLeft);
}

bool SpeedSampler::Tick(int32_t doneBytes, int32_t skippedBytes, int32_t totalBytes,
                        const char* speedFormat, char* line, size_t size) {
  if (tickCount < 50) {
    ++tickCount;
    return false;
  }
  // Skipped bytes are part of doneBytes but were not transferred, so they must not count as speed.
  // With 3,000,000 done, 1,000,000 skipped and a last sample of 1,500,000, moved is 500,000 and
  // the speed 100,000 bytes per second.
  const int64_t moved = static_cast<int64_t>(doneBytes) - skippedBytes - lastSample;
  const double speed = moved * 0.2;  // the samples are taken as 5 seconds apart
  const int64_t remaining = static_cast<int64_t>(totalBytes) - doneBytes;
  FormatSpeedLine(speedFormat, speed,
                  static_cast<int32_t>(remaining > INT32_MAX   ? INT32_MAX
                                       : remaining < INT32_MIN ? INT32_MIN
                                                               : remaining),
                  line, size);
  tickCount = 0;
  lastSample = static_cast<int32_t>(static_cast<int64_t>(doneBytes) - skippedBytes);
  return true;
}

bool FormatHasOnlyConversion(const char* format, char conversion) {
  if (!format) return false;
  // Flags whose meaning is defined for the conversion; any other is refused.
  const char* flags = conversion == 'f' ? "-+ #0" : "-";
  int conversions = 0;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p && std::strchr(flags, *p)) ++p;
    // A width never starts with 0: that would be the 0 flag, refused above.
    if (*p == '0' || !SkipSmallNumber(p)) return false;
    if (*p == '.') {
      ++p;
      if (!SkipSmallNumber(p)) return false;
    }
    // A text that ends inside a conversion fails here as well, so the loop never steps past the
    // terminator. A '*' or a length modifier such as 'l' is refused too, because printf would then
    // expect other arguments than the one passed.
    if (*p != conversion) return false;
    ++conversions;
  }
  return conversions == 1;
}

int32_t UpdateTimeStamp(int year, int month, int day) {
  // A plain sum, not a calendar count: 15 March 2024 gives 8760 + 90 + 15 = 8865.
  return (year - 2000) * 365 + month * 30 + day;
}

bool ParseWindowSize(const char* text, int& width, int& height) {
  if (!text) return false;
  const char* p = text;
  long w = 0;
  long h = 0;
  if (!ReadNumber(p, w) || *p != ',') return false;
  ++p;
  if (!ReadNumber(p, h) || *p != '\0') return false;
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
  // Written only after both numbers pass, so LayOut keeps its 500 by 310 when the text is
  // unusable.
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

int ParseFontHeight(const char* text, int fallback) {
  if (!text) return fallback;
  const char* p = text;
  long height = 0;
  // Trailing text refuses the whole value: "14 " gives 14, "14px" the fallback.
  if (!ReadNumber(p, height) || *p != '\0' || height <= 0 || height > 200) return fallback;
  return static_cast<int>(height);
}

long LinkRangeEnd(long cpMin, long cpMax, size_t bufferSize, int maxBytesPerChar) {
  if (cpMin < 0 || bufferSize < 2 || maxBytesPerChar < 1) return cpMin;
  const long limit = static_cast<long>((bufferSize - 1) / static_cast<size_t>(maxBytesPerChar));
  // cpMax >= cpMin is tested first; with cpMin not negative, the subtraction then cannot overflow.
  // The sum below is guarded against LONG_MAX for the same reason.
  if (cpMax == -1 || (cpMax >= cpMin && cpMax - cpMin > limit)) {
    return cpMin > LONG_MAX - limit ? LONG_MAX : cpMin + limit;
  }
  return cpMax < cpMin ? cpMin : cpMax;
}

bool IsWebLink(const char* address) {
  if (!address) return false;
  static const char* const kSchemes[] = {"http://", "https://"};
  for (const char* scheme : kSchemes) {
    size_t i = 0;
    while (scheme[i] && address[i] &&
           (address[i] == scheme[i] || (address[i] >= 'A' && address[i] <= 'Z' && address[i] + 32 == scheme[i]))) {
      ++i;
    }
    if (scheme[i] == '\0' && address[i] != '\0') return true;
  }
  return false;
}

}  // namespace patchling
