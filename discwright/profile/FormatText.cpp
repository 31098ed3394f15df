#include "discwright/profile/FormatText.h"

#include <cstdio>
#include <cstring>

namespace dw {
namespace {

// Widths and precisions above this are printed literally: no text needs them, and they
// would only serve to blow up an output.
constexpr int kMaxWidth = 256;

bool IsFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads digits at p into value (saturating above kMaxWidth + 1).
const char* ReadNumber(const char* p, int& value) {
  value = 0;
  while (IsDigit(*p)) {
    if (value <= kMaxWidth) value = value * 10 + (*p - '0');
    ++p;
  }
  return p;
}

// Length modifiers are read and dropped: the argument's own type decides the width.
const char* SkipLength(const char* p) {
  if (p[0] == 'I' && p[1] == '6' && p[2] == '4') return p + 3;
  if ((p[0] == 'h' && p[1] == 'h') || (p[0] == 'l' && p[1] == 'l')) return p + 2;
  if (*p == 'h' || *p == 'l' || *p == 'L' || *p == 'j' || *p == 'z' || *p == 't' || *p == 'q')
    return p + 1;
  return p;
}

FormatArg::Kind KindOf(char conversion, bool& known) {
  known = true;
  switch (conversion) {
    case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': case 'c':
      return FormatArg::Kind::Integer;
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G':
      return FormatArg::Kind::Real;
    case 's':
      return FormatArg::Kind::Text;
    default:
      known = false;
      return FormatArg::Kind::Text;
  }
}

// Formats one checked conversion. spec holds '%', flags, width and precision as read.
void Convert(std::string& out, const std::string& spec, char conversion, const FormatArg& arg) {
  std::string fmt = spec;
  char piece[kMaxWidth * 2 + 400];
  int length = 0;
  switch (arg.kind()) {
    case FormatArg::Kind::Integer:
      if (conversion == 'c') {
        fmt += 'c';
        length = std::snprintf(piece, sizeof piece, fmt.c_str(),
                               static_cast<int>(static_cast<unsigned char>(arg.integer())));
      } else {
        fmt += "ll";
        fmt += conversion;
        length = std::snprintf(piece, sizeof piece, fmt.c_str(),
                               static_cast<long long>(arg.integer()));
      }
      break;
    case FormatArg::Kind::Real:
      fmt += conversion;
      length = std::snprintf(piece, sizeof piece, fmt.c_str(), arg.real());
      break;
    case FormatArg::Kind::Text:
      // A text is appended directly: it may be longer than any fixed piece.
      fmt += 's';
      if (fmt == "%s") {
        out += arg.text();
        return;
      }
      length = std::snprintf(piece, sizeof piece, fmt.c_str(), arg.text());
      break;
  }
  if (length < 0) return;
  out.append(piece, static_cast<size_t>(length) < sizeof piece ? static_cast<size_t>(length)
                                                                 : sizeof piece - 1);
}

}  // namespace

std::string FormatText(const char* format, FormatArgs args, size_t* substituted) {
  std::string out;
  size_t used = 0;
  const FormatArg* next = args.begin();
  const char* p = format ? format : "";
  while (*p) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    if (p[1] == '%') {
      out += '%';
      p += 2;
      continue;
    }
    const char* start = p++;
    std::string spec = "%";
    while (IsFlag(*p)) spec += *p++;
    int width = 0;
    const char* digits = p;
    p = ReadNumber(p, width);
    spec.append(digits, p);
    bool tooWide = width > kMaxWidth;
    if (*p == '.') {
      int precision = 0;
      const char* dot = p++;
      p = ReadNumber(p, precision);
      spec.append(dot, p);
      tooWide = tooWide || precision > kMaxWidth;
    }
    p = SkipLength(p);
    bool known = false;
    const FormatArg::Kind kind = *p ? KindOf(*p, known) : FormatArg::Kind::Text;
    if (known && !tooWide && next != args.end() && next->kind() == kind) {
      Convert(out, spec, *p, *next);
      ++next;
      ++used;
      ++p;
      continue;
    }
    // Not a conversion we may substitute: its '%' stands as text and the rest of the
    // sequence is read again as plain characters.
    out += '%';
    p = start + 1;
  }
  if (substituted) *substituted = used;
  return out;
}

size_t FormatText(char* out, size_t cap, const char* format, FormatArgs args) {
  size_t used = 0;
  const std::string text = FormatText(format, args, &used);
  if (out && cap > 0) {
    const size_t n = text.size() < cap - 1 ? text.size() : cap - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
  }
  return used;
}

}  // namespace dw
