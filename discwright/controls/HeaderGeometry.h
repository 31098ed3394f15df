// The skinned list header without Windows: the pieces a paint draws (every column item and
// the filler to the right of the last one), what of the header image goes where, and how each
// column's text is placed.
#pragma once

#include "discwright/controls/PixelRect.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dw::header {

// The header image holds four states side by side; items are drawn from the first.
constexpr int kFrameBorder = 3;          // fixed border of the framed draw, all four sides
constexpr int kFillerOverhang = 3;       // the filler reaches this far past the client's right edge

// Column format bits and text-drawing flags (the system's numbers).
constexpr uint32_t kFormatRight = 0x0001;    // HDF_RIGHT
constexpr uint32_t kFormatCenter = 0x0002;   // HDF_CENTER
constexpr uint32_t kTextCenter = 0x0001;     // DT_CENTER
constexpr uint32_t kTextRight = 0x0002;      // DT_RIGHT
constexpr uint32_t kTextSingleLine = 0x0020; // DT_SINGLELINE

struct HeaderPiece {
    bool filler = false;      // the piece right of the last column
    int item = -1;            // column index, -1 for the filler
    geo::Rect dest;           // the item rectangle: framed draw of `source` with kFrameBorder
    geo::Rect source;         // first quarter of the image
    bool drawInner = false;   // false when the image or the item is too small for a middle
    geo::Rect innerSource;    // source shrunk by 3 on every side
    geo::Rect innerDest;      // item shrunk by 3 left and right, 2 top and bottom
    geo::Rect textRect;       // where the column text goes (same as innerDest's rectangle)
};

// Pieces for a header with the given client rectangle and item rectangles (in order). With
// no columns the filler covers the whole header; a filler of no width is left out.
std::vector<HeaderPiece> PlanHeaderPaint(const geo::Rect& client, const std::vector<geo::Rect>& items,
                                         geo::Size image);

// DrawText flags for a column's text from its format.
uint32_t TextFlags(uint32_t format);

}  // namespace dw::header
