// The look's values as the language module's texts give them, without Windows: integer
// and colour overrides, separator-line descriptions, and the pages' constant layout
// tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "discwright/controls/PixelRect.h"

namespace dw::look {

// A decimal integer, optionally signed, with blanks around it; false for anything else
// (the override then does not apply).
bool ParseInteger(const char* text, int* value);

// Three integers red, green and blue separated by blanks or commas ("0, 128, 255"), each
// 0..255, as a COLORREF (r + 256 g + 65536 b); false for anything else.
bool ParseColour(const char* text, uint32_t* colour);

// A separator line: where it starts and how long it is (negative: to the far edge).
struct SeparatorLine {
  int x = 0;
  int y = 0;
  int length = 0;
};
constexpr char kSeparatorDelimiter = ';';
constexpr size_t kMaxSeparators = 64;

// Descriptions "x,y,length" separated by ';'; at most `count` (and kMaxSeparators) are
// read, malformed ones skipped.
std::vector<SeparatorLine> ParseSeparators(int count, const char* list);

// The rectangle a line covers: vertical lines are `thickness` wide and run down, to the
// bottom edge when the length is negative; horizontal ones run right, to the right edge.
geo::Rect SeparatorRect(const SeparatorLine& line, bool vertical, int thickness, geo::Size client);

// Rows of a page's constant layout tables.
struct LayoutRow {
  int32_t id, x, y, width, height;
};
struct LabelRow {
  int32_t id, textId, x, y, width, height;
};

// {x, y, x + width, y + height} of the row with that id, or the empty rectangle.
geo::Rect ControlRect(int id, const LayoutRow* table, size_t rows);

}  // namespace dw::look
