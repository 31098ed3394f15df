/*
 * Parses numbers, colours and separator lists, and works out the rectangles they are drawn in. The
 * parsers share one integer reader that moves the caller's cursor, so each caller decides what may
 * follow a number. Integers and colours are all or nothing, while a separator list drops a bad
 * description and carries on.
 */
#include "discwright/pages/AppearanceValues.h"

#include <cerrno>
#include <cstdlib>

namespace dw::look {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Reads one integer at *p (blanks before it skipped); advances past it.
bool ReadInteger(const char*& p, long* value) {
  while (IsBlank(*p)) ++p;
  // Insists on a digit first, because strtol gives 0 for text without a number.
  if (!((*p >= '0' && *p <= '9') || ((*p == '-' || *p == '+') && p[1] >= '0' && p[1] <= '9'))) return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(p, &end, 10);
  // The explicit bounds matter where long is wider than 32 bits; ERANGE covers the rest.
  if (errno == ERANGE || v < -2147483647L - 1 || v > 2147483647L) return false;
  *value = v;
  p = end;
  return true;
}

}  // namespace

bool ParseInteger(const char* text, int* value) {
  if (!text || !value) return false;
  const char* p = text;
  long v = 0;
  if (!ReadInteger(p, &v)) return false;
  while (IsBlank(*p)) ++p;
  if (*p) return false;
  *value = static_cast<int>(v);
  return true;
}

// Packs red into the low byte, as COLORREF does: "1,2,3" gives 1 + 512 + 196608 = 197121. Commas
// are optional, so "1 2 3" reads the same.
bool ParseColour(const char* text, uint32_t* colour) {
  if (!text || !colour) return false;
  const char* p = text;
  long parts[3];
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      while (IsBlank(*p)) ++p;
      if (*p == ',') ++p;
    }
    if (!ReadInteger(p, &parts[i]) || parts[i] < 0 || parts[i] > 255) return false;
  }
  while (IsBlank(*p)) ++p;
  if (*p) return false;
  *colour = static_cast<uint32_t>(parts[0] + 256 * parts[1] + 65536 * parts[2]);
  return true;
}

std::vector<SeparatorLine> ParseSeparators(int count, const char* list) {
  std::vector<SeparatorLine> lines;
  if (!list || count <= 0) return lines;
  const size_t wanted = static_cast<size_t>(count) < kMaxSeparators ? static_cast<size_t>(count) : kMaxSeparators;
  const char* p = list;
  while (*p && lines.size() < wanted) {
    long v[3];
    bool ok = true;
    for (int i = 0; i < 3 && ok; ++i) {
      if (i > 0) {
        while (IsBlank(*p)) ++p;
        if (*p == ',') ++p; else ok = false;
      }
      if (ok) ok = ReadInteger(p, &v[i]);
    }
    while (IsBlank(*p)) ++p;
    // Tests ok first, since v is only partly filled after a failed read. A negative length is let
    // through: SeparatorRect runs it to the client edge.
    if (ok && (*p == kSeparatorDelimiter || *p == '\0') && v[0] >= 0 && v[1] >= 0 && v[0] < 65536 &&
        v[1] < 65536 && v[2] < 65536)
      lines.push_back({static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])});
    // On to the next description.
    while (*p && *p != kSeparatorDelimiter) ++p;
    if (*p == kSeparatorDelimiter) ++p;
  }
  return lines;
}

geo::Rect SeparatorRect(const SeparatorLine& line, bool vertical, int thickness, geo::Size client) {
  if (vertical) {
    // With y 10, length -1 and a client height of 200, the line is 190 long and ends at 200.
    const int length = line.length < 0 ? client.height - line.y : line.length;
    if (length <= 0 || thickness <= 0) return {};
    return {line.x, line.y, line.x + thickness, line.y + length};
  }
  const int length = line.length < 0 ? client.width - line.x : line.length;
  if (length <= 0 || thickness <= 0) return {};
  return {line.x, line.y, line.x + length, line.y + thickness};
}

// The first row with the id wins; a null table or unknown id gives a default Rect.
geo::Rect ControlRect(int id, const LayoutRow* table, size_t rows) {
  for (size_t i = 0; table && i < rows; ++i)
    if (table[i].id == id)
      return {table[i].x, table[i].y, table[i].x + table[i].width, table[i].y + table[i].height};
  return {};
}

}  // namespace dw::look
