// Any bar size, range and segment list: the plan stays inside the bar and the hatch writes
// only inside a picture of exactly the bar's size (AddressSanitizer sees every byte past it).
#include "discwright/controls/ProportionBarLayout.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Reads a value from the front of the input and moves on. If too few bytes are left it returns
// zero and consumes nothing, so short inputs still run. Copying with memcpy avoids a misaligned
// read.
template <typename T>
T Take(const uint8_t*& data, size_t& size)
{
    T v{};
    if (size >= sizeof v) {
        std::memcpy(&v, data, sizeof v);
        data += sizeof v;
        size -= sizeof v;
    }
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace dw;
    // The order and types of these reads define the input format; changing them gives saved inputs
    // another meaning. The remainders limit the picture to 2047 by 63.
    const int width = Take<uint16_t>(data, size) % 2048;
    const int height = Take<uint8_t>(data, size) % 64;
    // Raw bytes become the double, so NaN, infinities and huge values occur.
    const double rangeStart = Take<double>(data, size);
    const double rangeEnd = Take<double>(data, size);
    std::vector<bar::BarSegment> segments;
    // A segment needs 12 bytes, and checking for them first prevents a last one padded with zeros.
    while (size >= sizeof(double) + sizeof(int32_t) && segments.size() < 4096) {
        const double s = Take<double>(data, size);
        const int32_t kind = Take<int32_t>(data, size);
        segments.push_back({s, bar::SegmentColour(kind, 0x00C0C0C0)});
    }

    const bar::BarPlan plan =
        bar::PlanBar({width, height}, segments.data(), segments.size(), rangeStart, rangeEnd, 0x00C0C0C0);
    int previous = plan.inner.left;
    for (const bar::FillSpan& s : plan.fills) {
        if (s.left >= s.right || s.left < previous || s.right > plan.inner.right)
            std::abort();
        previous = s.right;
    }
    for (const geo::Rect& h : {plan.hatchLeft, plan.hatchRight})
        if (!h.Empty() && h.Intersect(plan.inner) != h)
            std::abort();

    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    // With zero width or height this is empty, and the hatch must write nothing.
    std::vector<uint8_t> bits(stride * size_t(height));
    for (const geo::Rect& h : {plan.hatchLeft, plan.hatchRight, plan.frame})
        bar::HatchStrip(bits.data(), stride, width, height, h);

    char text[bar::kTextCapacity];
    bar::ComposeShareText(text, sizeof text, segments.data(), segments.size(), rangeStart, rangeEnd, 0x00C0C0C0,
                          "re-encoded ", "copied ");
    if (std::strlen(text) >= sizeof text)
        std::abort();
    const double share = bar::ReencodedShare(segments.data(), segments.size(), rangeStart, rangeEnd);
    // Written as a negated range test so that NaN aborts too; share < 0 || share > 1 would be
    // false for it.
    if (!(share >= 0 && share <= 1))
        std::abort();
    return 0;
}
