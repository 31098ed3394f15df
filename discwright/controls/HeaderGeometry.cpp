#include "discwright/controls/HeaderGeometry.h"

namespace dw::header {

using geo::Rect;

std::vector<HeaderPiece> PlanHeaderPaint(const Rect& client, const std::vector<Rect>& items, geo::Size image)
{
    std::vector<HeaderPiece> pieces;
    const int count = int(items.size());
    pieces.reserve(size_t(count) + 1);
    const Rect source{0, 0, image.width / 4, image.height};

    for (int i = 0; i <= count; ++i) {
        HeaderPiece p;
        if (i < count) {
            p.item = i;
            p.dest = items[size_t(i)];
        } else {
            // The filler starts where the last column ends; without columns, at the left.
            p.filler = true;
            const Rect& last = count > 0 ? items[size_t(count - 1)] : Rect{client.left, client.top, client.left,
                                                                          client.bottom};
            p.dest = {last.right, last.top, client.right + kFillerOverhang, last.bottom};
            if (p.dest.Empty())
                continue;
        }
        p.source = source;
        p.innerSource = source.Inset(kFrameBorder, kFrameBorder);
        p.innerDest = p.dest.Inset(kFrameBorder, 2);
        p.textRect = p.innerDest;
        // A small image has no middle to stretch, and a narrow item has no room for one.
        p.drawInner = !source.Empty() && !p.innerSource.Empty() && !p.innerDest.Empty();
        pieces.push_back(p);
    }
    return pieces;
}

uint32_t TextFlags(uint32_t format)
{
    if (format & kFormatCenter)
        return kTextSingleLine | kTextCenter;
    if (format & kFormatRight)
        return kTextSingleLine | kTextRight;
    return kTextSingleLine;
}

}  // namespace dw::header
