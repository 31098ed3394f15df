/*
 * Turns seconds into a label, a millisecond form or a frame number, reads such text back, and
 * estimates the time left from the progress made. Formatting rounds to whole frames at the true
 * rate and then splits them by the nominal rate; parsing runs these steps backwards, so the
 * drop-frame sums of the two must stay inverses. Formatting picks its form by the option, while
 * parsing goes by the separators it finds and uses the option only for drop-frame. No state is
 * kept: a formatter that fails leaves an empty string in a usable buffer, and a failed parse
 * leaves the result untouched.
 */
#include "editor/kit/TimeCode.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace rskit {
namespace {

// Times beyond this are refused (a day and more would not fit a title anyway).
constexpr double kMaxSeconds = 1e6;

// The upper limit, together with kMaxSeconds, keeps a frame count at or below 1e9.
bool RateIsUsable(double rate) { return std::isfinite(rate) && rate > 0 && rate <= 1000; }

// Frames counted in each second of the label: 30 at 30000/1001.
long long NominalRate(double rate) {
  const long long nominal = std::llround(rate);
  return nominal < 1 ? 1 : nominal;
}

// Frame numbers dropped at each minute (except every tenth) in drop-frame labels: only
// at the NTSC rates, 2 at 30000/1001 and 4 at 60000/1001.
long long DroppedPerMinute(double rate) {
  if (std::fabs(rate - 30000.0 / 1001) < 0.001) return 2;
  if (std::fabs(rate - 60000.0 / 1001) < 0.001) return 4;
  return 0;
}

// Needs length + 1 bytes: text that does not fit is refused whole instead of being cut, and buf
// becomes empty.
bool Put(char* buf, size_t cap, const char* text) {
  const size_t length = std::strlen(text);
  if (length >= cap) {
    buf[0] = '\0';
    return false;
  }
  std::memcpy(buf, text, length + 1);
  return true;
}

// Reads a run of at most 9 digits; false when there is none.
bool ReadField(const char*& p, long long& value) {
  const char* start = p;
  value = 0;
  while (*p >= '0' && *p <= '9') {
    // A tenth digit fails the read, so hours times 3600 times a rate of 1000 still fits long long.
    if (p - start >= 9) return false;
    value = value * 10 + (*p++ - '0');
  }
  return p != start;
}

}  // namespace

bool FormatTimeCode(double seconds, double rate, int rateOption, char* buf, size_t cap) {
  if (!buf || cap == 0) return false;
  buf[0] = '\0';
  if (!RateIsUsable(rate) || !std::isfinite(seconds) || seconds < 0 || seconds > kMaxSeconds)
    return false;
  char text[64];
  if (rateOption == 2) {
    // Rounding before the split lets a carry run through the fields: 59.9996 s becomes 60000 ms
    // and prints as 0:01:00.000.
    const long long ms = std::llround(seconds * 1000);
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%03lld", ms / 3600000,
                  ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    return Put(buf, cap, text);
  }
  long long frames = std::llround(seconds * rate);
  if (rateOption == 3) {
    std::snprintf(text, sizeof text, "%lld", frames);
    return Put(buf, cap, text);
  }
  const long long nominal = NominalRate(rate);
  const long long drop = rateOption == 1 ? DroppedPerMinute(rate) : 0;
  if (drop) {
    // Frame count to label: the dropped numbers are added back.
    const long long perTenMinutes = 600 * nominal - 9 * drop;
    const long long perMinute = 60 * nominal - drop;
    const long long tens = frames / perTenMinutes;
    const long long rest = frames % perTenMinutes;
    // At 30000/1001 ten minutes hold 17982 frames, and each minute after the first of them 1798.
    // Frame 1800 gives (1800 - 2) / 1798 = 1, so 2 is added and 1802 prints as 0:01:00;02; frame
    // 1799 adds nothing.
    frames += 9 * drop * tens + (rest > drop ? drop * ((rest - drop) / perMinute) : 0);
  }
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld%c%02lld", frames / (3600 * nominal),
                frames / (60 * nominal) % 60, frames / nominal % 60, drop ? ';' : ':',
                frames % nominal);
  return Put(buf, cap, text);
}

bool ParseTimeCode(const char* text, double rate, int rateOption, double* seconds) {
  if (!text || !seconds || !RateIsUsable(rate)) return false;
  const char* p = text;
  while (*p == ' ') ++p;
  long long fields[4];
  char separators[4] = {0, 0, 0, 0};
  int count = 0;
  bool drop = rateOption == 1;
  bool hasFraction = false;
  double fraction = 0;
  for (;;) {
    // A separator must be followed by another field, so a trailing colon and a fifth field both
    // fail here.
    if (count == 4 || !ReadField(p, fields[count])) return false;
    ++count;
    if (*p == ':' || *p == ';') {
      // In a label one semicolon is enough to ask for drop-frame, whatever the option; at a rate
      // that drops nothing it reads as a colon.
      if (*p == ';') drop = true;
      separators[count - 1] = *p++;
      continue;
    }
    if (*p == '.') {
      // Seconds with a fraction: the last field read is the seconds.
      const char* start = ++p;
      double scale = 0.1;
      while (*p >= '0' && *p <= '9') {
        fraction += (*p++ - '0') * scale;
        scale /= 10;
      }
      if (p == start) return false;
      hasFraction = true;
    }
    break;
  }
  while (*p == ' ') ++p;
  if (*p != '\0') return false;

  double result = 0;
  if (hasFraction) {
    // h:mm:ss.fff, mm:ss.fff or ss.fff
    if (count > 3 || std::strchr(separators, ';')) return false;
    const long long s = fields[count - 1];
    const long long m = count >= 2 ? fields[count - 2] : 0;
    const long long h = count == 3 ? fields[0] : 0;
    // Seconds standing alone may pass 59, as in 90.5; with minutes before them they may not.
    if (count >= 2 && s >= 60) return false;
    if (count == 3 && m >= 60) return false;
    result = static_cast<double>(h * 3600 + m * 60 + s) + fraction;
  } else if (count == 1) {
    result = static_cast<double>(fields[0]) / rate;  // a bare frame count
  } else {
    // [[h:]mm:]ss:ff
    const long long nominal = NominalRate(rate);
    const long long f = fields[count - 1];
    const long long s = fields[count - 2];
    const long long m = count >= 3 ? fields[count - 3] : 0;
    const long long h = count == 4 ? fields[0] : 0;
    if (f >= nominal || s >= 60 || (count >= 3 && m >= 60)) return false;
    long long frames = ((h * 60 + m) * 60 + s) * nominal + f;
    const long long dropped = drop ? DroppedPerMinute(rate) : 0;
    if (dropped) {
      if (s == 0 && f < dropped && m % 10 != 0) return false;  // a label that is skipped
      const long long minutes = h * 60 + m;
      // 0:10:00;00 counts 18000 numbers, less 2 * (10 - 1) = 18, which gives frame 17982.
      frames -= dropped * (minutes - minutes / 10);
    }
    result = static_cast<double>(frames) / rate;
  }
  if (!std::isfinite(result) || result > kMaxSeconds) return false;
  *seconds = result;
  return true;
}

bool FormatRemainingTime(double elapsed, int32_t progress, char* buf, size_t cap) {
  if (!buf || cap == 0) return false;
  buf[0] = '\0';
  if (progress <= 0 || progress > 10000 || !std::isfinite(elapsed) || elapsed < 0) return false;
  // Progress counts ten-thousandths: 60 s spent at 2500 leaves 60 * 7500 / 2500 = 180 s, shown as
  // 0:03:00. Zero is refused above because it is the divisor here.
  const double remaining = elapsed * (10000 - progress) / progress;
  if (!std::isfinite(remaining) || remaining > kMaxSeconds * 100) return false;
  const long long s = std::llround(remaining);
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  return Put(buf, cap, text);
}

}  // namespace rskit
