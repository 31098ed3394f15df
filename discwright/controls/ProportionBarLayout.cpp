#include "discwright/controls/ProportionBarLayout.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace dw::bar {

using geo::Rect;

namespace {

// A fraction as the bar can use it: 0 when negative or not finite.
double Fraction(double v)
{
    return std::isfinite(v) && v > 0 ? v : 0.0;
}

double Clamp01(double v)
{
    if (!std::isfinite(v) || v < 0)
        return 0.0;
    return v > 1 ? 1.0 : v;
}

// W x f rounded to the nearest integer, kept within 0..limit so that no conversion overflows.
int Pixels(int width, double f, int limit)
{
    double v = std::floor(double(width) * f + 0.5);
    if (!(v > 0))
        return 0;
    return v > double(limit) ? limit : int(v);
}

void Append(char* out, size_t cap, size_t* len, const char* text)
{
    if (!text)
        return;
    while (*text && *len + 1 < cap)
        out[(*len)++] = *text++;
    out[*len] = '\0';
}

}  // namespace

uint32_t SegmentColour(int32_t kind, uint32_t buttonFace)
{
    switch (kind) {
    case 0: return kReencodedColour;
    case 1: return kPassedColour;
    case 2: return buttonFace;
    default: return uint32_t(kind);
    }
}

bool RangeIsValid(double rangeStart, double rangeEnd)
{
    return (rangeStart > 0 || rangeEnd > 0) && rangeStart < rangeEnd;
}

BarPlan PlanBar(geo::Size client, const BarSegment* segments, size_t count, double rangeStart, double rangeEnd,
                uint32_t buttonFace)
{
    BarPlan plan;
    // No window is wider than this; the bound keeps every sum below in range.
    constexpr int kMaxExtent = 1 << 20;
    const int w = client.width > 0 ? (client.width < kMaxExtent ? client.width : kMaxExtent) : 0;
    const int h = client.height > 0 ? (client.height < kMaxExtent ? client.height : kMaxExtent) : 0;
    plan.frame = {0, 0, w, h};
    plan.inner = plan.frame.Inset(1, 1);
    if (plan.inner.Empty()) {
        plan.inner = {};
        return plan;
    }
    const Rect& in = plan.inner;
    if (!segments || count == 0 || segments[0].colour == buttonFace)
        return plan;

    int x = in.left;
    double accumulated = 0;
    for (size_t i = 0; i < count && x < in.right; ++i) {
        const double size = Fraction(segments[i].size);
        int width = Pixels(w, size, w);
        if (width < 1)
            width = 1;
        const bool last = i + 1 == count;
        int right = last ? in.right : x + width;
        if (right > in.right)
            right = in.right;
        if (right > x) {
            // A later segment paints over the end of an earlier one; the spans say so by
            // ending the earlier one where the later begins, so they never overlap.
            while (!plan.fills.empty() && plan.fills.back().right > x) {
                plan.fills.back().right = x;
                if (plan.fills.back().right > plan.fills.back().left)
                    break;
                plan.fills.pop_back();
            }
            plan.fills.push_back({x, right, segments[i].colour});
        }

        accumulated += size;
        // The next start is the whole part of W x accumulated (inf when the sizes overflow).
        const double exact = double(w) * accumulated;
        int next = in.left + (exact >= double(w) + 1 ? w + 1 : int(std::floor(exact)));
        if (next > x + width)
            next = x + width;
        if (next == x && width <= 2)
            next = x + 1;
        if (next < x)
            next = x;   // never back over a fill already made
        x = next;
    }

    if (RangeIsValid(rangeStart, rangeEnd)) {
        const double start = Clamp01(rangeStart);
        const double end = Clamp01(rangeEnd);
        const int leftWidth = Pixels(w, start, in.Width());
        if (start > 0 && leftWidth > 0)
            plan.hatchLeft = {in.left, in.top, in.left + leftWidth, in.bottom};
        const int rightWidth = Pixels(w, 1 - end, in.Width());
        if (end < 1 && rightWidth > 0)
            plan.hatchRight = {in.right - rightWidth, in.top, in.right, in.bottom};
    }
    return plan;
}

void HatchStrip(uint8_t* bits, size_t stride, int width, int height, const Rect& strip)
{
    if (!bits || width <= 0 || height <= 0)
        return;
    // Never past a row's bytes, whatever the width claims.
    const int rowPixels = int(stride / 3 < size_t(width) ? stride / 3 : size_t(width));
    const Rect r = strip.Intersect({0, 0, rowPixels, height});
    if (r.Empty())
        return;
    // Pixels on one diagonal share x + y; a line starts every third pixel of the strip's
    // top edge and continues down its right edge, so the lines are x + y = top + left (mod 3).
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* row = bits + size_t(y) * stride;
        const int64_t phase = ((int64_t(strip.left) + strip.top - y) % 3 + 3) % 3;
        const int first = r.left + int(((phase - r.left) % 3 + 3) % 3);
        for (int x = first; x < r.right; x += 3) {
            uint8_t* p = row + size_t(x) * 3;
            p[0] = p[1] = p[2] = 0xFF;
        }
    }
}

double ReencodedShare(const BarSegment* segments, size_t count, double rangeStart, double rangeEnd)
{
    if (!segments)
        return 0;
    double share = 0;
    if (RangeIsValid(rangeStart, rangeEnd)) {
        const double start = Clamp01(rangeStart);
        const double end = Clamp01(rangeEnd);
        double position = 0;
        double overlap = 0;
        for (size_t i = 0; i < count; ++i) {
            const double size = Fraction(segments[i].size);
            if (segments[i].colour == kReencodedColour) {
                double a = position > start ? position : start;
                double b = position + size < end ? position + size : end;
                if (b > a)
                    overlap += b - a;
            }
            position += size;
        }
        share = end > start ? overlap / (end - start) : 0;
    } else {
        for (size_t i = 0; i < count; ++i)
            if (segments[i].colour == kReencodedColour)
                share += Fraction(segments[i].size);
    }
    if (!std::isfinite(share) || share < 0)
        return 0;
    return share > 1 ? 1 : share;
}

void FormatPercent(char* out, size_t cap, double share)
{
    if (!out || cap == 0)
        return;
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, Clamp01(share) * 100.0, std::chars_format::fixed, 1);
    size_t n = res.ec == std::errc() ? size_t(res.ptr - buf) : 0;
    if (std::memchr(buf, '.', n)) {
        while (n > 0 && buf[n - 1] == '0')
            --n;
        if (n > 0 && buf[n - 1] == '.')
            --n;
    }
    if (n + 1 > cap)
        n = cap - 1;
    std::memcpy(out, buf, n);
    out[n] = '\0';
}

void ComposeShareText(char* out, size_t cap, const BarSegment* segments, size_t count, double rangeStart,
                      double rangeEnd, uint32_t buttonFace, const char* firstCaption, const char* secondCaption)
{
    if (!out || cap == 0)
        return;
    out[0] = '\0';
    if (!segments || count == 0 || segments[0].colour == buttonFace)
        return;
    const double first = ReencodedShare(segments, count, rangeStart, rangeEnd);
    const double other = 1 - first;
    size_t len = 0;
    char number[32];
    if (first > kShareThreshold) {
        Append(out, cap, &len, firstCaption);
        FormatPercent(number, sizeof number, first);
        Append(out, cap, &len, number);
        Append(out, cap, &len, "%");
    }
    if (other > kShareThreshold) {
        if (len > 0)
            Append(out, cap, &len, ", ");
        Append(out, cap, &len, secondCaption);
        FormatPercent(number, sizeof number, other);
        Append(out, cap, &len, number);
        Append(out, cap, &len, "%");
    }
}

}  // namespace dw::bar
