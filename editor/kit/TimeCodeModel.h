// What a time-code edit holds and the rules it follows while the user types and steps,
// free of Windows (the kit's time-code edit wraps it). The forms are those of
// kit::TimeCodeText: 0 "h:mm:ss:ff", 1 drop-frame "h:mm:ss;ff", 2 "h:mm:ss.mmm", 3 frames.
#pragma once

#include <cstddef>

namespace rskit {

class TimeCodeModel {
public:
  TimeCodeModel() = default;

  // The rate and form the text is shown in. False (and nothing changes) for a rate that
  // is not usable or a form outside 0..3.
  bool SetFormat(double rate, int rateOption);
  double Rate() const { return rate_; }
  int Option() const { return option_; }

  // The value, kept within 0..Maximum(). False for a value that is not finite.
  bool SetSeconds(double seconds);
  double Seconds() const { return seconds_; }
  // Just under a day: the hours field stays below 24.
  double Maximum() const;

  // The value as text in the form; false when it does not fit cap.
  bool Text(char* buf, size_t cap) const;

  // Takes what the user typed (any form the time-code service reads). True and the new
  // value (clamped to 0..Maximum()) when it reads; false keeps the value.
  bool Commit(const char* text);

  // Steps the field of `text` at caret position `caret` by `delta` of its units (frames,
  // seconds, minutes, hours; the fraction of the seconds form steps by a frame). The text
  // is read first; a text that does not read steps the value held. The result is clamped
  // to 0..Maximum(), becomes the value and is written into buf in the form, with the
  // caret's new place in newCaret (the end of the same field, counted from the right).
  bool Step(const char* text, size_t caret, int delta, char* buf, size_t cap, size_t* newCaret);

  // Characters a time code is typed with: digits and the separators ':', ';' and '.'.
  static bool AcceptsChar(char c);

private:
  double Clamp(double seconds) const;

  double rate_ = 30000.0 / 1001;
  int option_ = 0;
  double seconds_ = 0;
};

}  // namespace rskit
