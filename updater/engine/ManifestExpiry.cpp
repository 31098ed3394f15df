/*
 * Reads and writes a manifest's expiry line and converts between UTC calendar times and seconds
 * since 1970. FindManifestExpiry gets the line's position from FindGapLine and hands its value to
 * ParseExpiryTime, which checks layout, digits and date before SecondsSinceEpoch does the
 * arithmetic. FormatExpiryLine runs the inverse arithmetic, so a change in one direction must be
 * matched in the other. The clock is not consulted here; comparing is left to the caller.
 */
#include "updater/engine/ManifestExpiry.h"

#include <cstdio>
#include <cstring>

#include "updater/engine/ManifestSignature.h"

namespace patchling {

const char kExpiresKey[] = "Expires=";

namespace {

const size_t kTimeLength = 20;  // "YYYY-MM-DDThh:mm:ssZ"

// Signs and spaces fail too, unlike with atoi. On failure `value` holds the digits read so far.
bool ReadDigits(const char* text, size_t count, int& value) {
  value = 0;
  for (size_t i = 0; i < count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

int64_t SecondsSinceEpoch(int year, int month, int day, int hour, int minute, int second) {
  // Days from the civil date, counting years from March so that the leap day is last.
  const int64_t y = year - (month <= 2 ? 1 : 0);
  // Division truncates toward zero, so negative years are shifted by 399 to round down.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yearOfEra = y - era * 400;
  const int64_t shiftedMonth = month > 2 ? month - 3 : month + 9;
  // 153 days per five months gives the month starts from March: 0, 31, 61, 92.
  const int64_t dayOfYear = (153 * shiftedMonth + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 719468 is the day count of 1970-01-01 from 0000-03-01. For 2000-03-01, era is 5 and dayOfEra
  // 0, giving day 11017.
  const int64_t days = era * 146097 + dayOfEra - 719468;
  return days * 86400 + hour * 3600 + minute * 60 + second;
}

bool ParseExpiryTime(const char* text, size_t length, int64_t& seconds) {
  // The exact length makes every fixed index below valid.
  if (text == nullptr || length != kTimeLength) return false;
  if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':' ||
      text[19] != 'Z') {
    return false;
  }
  int year, month, day, hour, minute, second;
  if (!ReadDigits(text, 4, year) || !ReadDigits(text + 5, 2, month) || !ReadDigits(text + 8, 2, day) ||
      !ReadDigits(text + 11, 2, hour) || !ReadDigits(text + 14, 2, minute) ||
      !ReadDigits(text + 17, 2, second)) {
    return false;
  }
  // The month range must be tested before DaysInMonth, which indexes its table with month - 1.
  if (year < 1970 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
      hour > 23 || minute > 59 || second > 59) {
    return false;
  }
  seconds = SecondsSinceEpoch(year, month, day, hour, minute, second);
  return true;
}

std::string FormatExpiryLine(int64_t seconds) {
  // Times before 1970 become 1970-01-01T00:00:00Z, the earliest ParseExpiryTime accepts; the
  // divisions below then need no rounding correction.
  if (seconds < 0) seconds = 0;
  int64_t days = seconds / 86400;
  const int64_t rest = seconds % 86400;
  // The civil date of a day count (the inverse of SecondsSinceEpoch's day count).
  days += 719468;
  const int64_t era = days / 146097;
  const int64_t dayOfEra = days - era * 146097;
  // The corrections take out leap days: dayOfEra 1460, a 29 February, gives 1459 / 365 = 3, not 4.
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  char text[64];
  std::snprintf(text, sizeof text, "%s%04d-%02d-%02dT%02d:%02d:%02dZ\r\n", kExpiresKey, year, month, day,
                static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                static_cast<int>(rest % 60));
  return text;
}

ExpiryStatus FindManifestExpiry(const char* body, size_t length, const ManifestLayout& layout,
                                int64_t& expiresAt) {
  const GapLine line = FindGapLine(body, length, layout, kExpiresKey);
  if (line.count == 0) return ExpiryStatus::None;
  if (line.count > 1 || !line.ended) return ExpiryStatus::Malformed;
  int64_t seconds = 0;
  // expiresAt is written only on Found.
  if (!ParseExpiryTime(body + line.valueStart, line.valueEnd - line.valueStart, seconds)) {
    return ExpiryStatus::Malformed;
  }
  expiresAt = seconds;
  return ExpiryStatus::Found;
}

}  // namespace patchling
