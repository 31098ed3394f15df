// The one formatter for texts used as formats. A language file may hold any text, so a
// text is never handed to printf: each conversion is checked against the next argument
// and substituted only when its type matches (d i u x X o c with a number, e E f F g G
// with a real, s with a text); any other '%' sequence, %n and '*' widths included, is
// printed as it stands and the argument waits for the next conversion. "%%" prints '%'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace dw {

class FormatArg {
public:
  enum class Kind { Integer, Real, Text };

  FormatArg(int value) : kind_(Kind::Integer), integer_(value) {}
  FormatArg(unsigned value) : kind_(Kind::Integer), integer_(value) {}
  FormatArg(long value) : kind_(Kind::Integer), integer_(value) {}
  FormatArg(long long value) : kind_(Kind::Integer), integer_(value) {}
  FormatArg(unsigned long value) : kind_(Kind::Integer), integer_(static_cast<int64_t>(value)) {}
  FormatArg(unsigned long long value)
      : kind_(Kind::Integer), integer_(static_cast<int64_t>(value)) {}
  FormatArg(double value) : kind_(Kind::Real), real_(value) {}
  FormatArg(const char* value) : kind_(Kind::Text), text_(value ? value : "") {}

  Kind kind() const { return kind_; }
  int64_t integer() const { return integer_; }
  double real() const { return real_; }
  const char* text() const { return text_; }

private:
  Kind kind_;
  int64_t integer_ = 0;
  double real_ = 0;
  const char* text_ = "";
};

using FormatArgs = std::initializer_list<FormatArg>;

// Writes the formatted text into out (at most cap - 1 bytes and a NUL; nothing when cap
// is 0). Returns the number of arguments substituted.
size_t FormatText(char* out, size_t cap, const char* format, FormatArgs args);

// The growable variant, for messages that name several paths.
std::string FormatText(const char* format, FormatArgs args, size_t* substituted = nullptr);

}  // namespace dw
