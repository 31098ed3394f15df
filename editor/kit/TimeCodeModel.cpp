#include "editor/kit/TimeCodeModel.h"

#include <cmath>
#include <cstring>

#include "editor/kit/TimeCode.h"

namespace rskit {
namespace {

constexpr double kDay = 86400;

// Frame numbers a drop-frame label skips each minute (not every tenth): 2 at 30000/1001,
// 4 at 60000/1001, none at other rates.
long long DroppedPerMinute(double rate) {
  if (std::fabs(rate - 30000.0 / 1001) < 0.001) return 2;
  if (std::fabs(rate - 60000.0 / 1001) < 0.001) return 4;
  return 0;
}

bool IsSeparator(char c) { return c == ':' || c == ';' || c == '.'; }

// The field of text that holds position caret, counted from the right (0 is the last):
// the separators at or after caret. A caret just before a separator belongs to the
// field on its left.
int FieldFromRight(const char* text, size_t caret) {
  const size_t length = std::strlen(text);
  int field = 0;
  for (size_t i = caret < length ? caret : length; i < length; ++i) field += IsSeparator(text[i]);
  return field;
}

// Where field `field` (from the right) of text ends; the first field's end when the text
// has fewer fields.
size_t FieldEnd(const char* text, int field) {
  size_t end = std::strlen(text);
  for (int seen = 0; seen < field; ++seen) {
    size_t i = end;
    while (i > 0 && !IsSeparator(text[i - 1])) --i;
    if (i == 0) break;  // no more separators: the first field
    end = i - 1;
  }
  return end;
}

}  // namespace

bool TimeCodeModel::SetFormat(double rate, int rateOption) {
  char probe[32];
  if (rateOption < 0 || rateOption > 3 || !FormatTimeCode(0, rate, rateOption, probe, sizeof probe)) return false;
  rate_ = rate;
  option_ = rateOption;
  seconds_ = Clamp(seconds_);
  return true;
}

double TimeCodeModel::Maximum() const { return kDay - 1 / rate_; }

double TimeCodeModel::Clamp(double seconds) const {
  if (seconds < 0) return 0;
  const double maximum = Maximum();
  return seconds > maximum ? maximum : seconds;
}

bool TimeCodeModel::SetSeconds(double seconds) {
  if (!std::isfinite(seconds)) return false;
  seconds_ = Clamp(seconds);
  return true;
}

bool TimeCodeModel::Text(char* buf, size_t cap) const {
  return FormatTimeCode(seconds_, rate_, option_, buf, cap);
}

bool TimeCodeModel::Commit(const char* text) {
  double seconds = 0;
  if (!text || !ParseTimeCode(text, rate_, option_, &seconds)) return false;
  seconds_ = Clamp(seconds);
  return true;
}

bool TimeCodeModel::Step(const char* text, size_t caret, int delta, char* buf, size_t cap, size_t* newCaret) {
  if (!buf || cap == 0) return false;
  char held[64];
  double seconds = 0;
  if (!text || !ParseTimeCode(text, rate_, option_, &seconds)) {
    // Steps what is held, in the held value's own layout.
    if (!Text(held, sizeof held)) return false;
    text = held;
    seconds = seconds_;
  }
  const int field = FieldFromRight(text, caret);
  const bool fraction = std::strchr(text, '.') != nullptr;
  const bool label = !fraction && (std::strchr(text, ':') || std::strchr(text, ';'));
  double result;
  if (label) {
    const long long nominal = std::llround(rate_) < 1 ? 1 : std::llround(rate_);
    const bool dropFrame = option_ == 1 || std::strchr(text, ';');
    const long long drop = dropFrame ? DroppedPerMinute(rate_) : 0;
    const long long units[] = {1, nominal, 60 * nominal - drop, 3600 * nominal - 54 * drop};
    const long long frames = std::llround(seconds * rate_) + delta * units[field < 3 ? field : 3];
    result = static_cast<double>(frames) / rate_;
  } else if (fraction) {
    const double units[] = {1 / rate_, 1, 60, 3600};
    // Whole frames, so that stepping the fraction walks from frame to frame.
    const double frames = std::round(seconds * rate_) / rate_;
    result = (field == 0 ? frames : seconds) + delta * units[field < 3 ? field : 3];
  } else {
    result = (std::round(seconds * rate_) + delta) / rate_;  // a frame count
  }
  const double before = seconds_;
  seconds_ = Clamp(result);
  if (!Text(buf, cap)) {
    seconds_ = before;
    return false;
  }
  if (newCaret) *newCaret = FieldEnd(buf, field);
  return true;
}

bool TimeCodeModel::AcceptsChar(char c) { return (c >= '0' && c <= '9') || IsSeparator(c); }

}  // namespace rskit
