// Every skin bitmap as the windows will load it: present, 24-bit, of the size and cell grid
// its table row gives, and keeping the properties the windows rely on (mask colours of the
// strips that become image lists, the frame images' column and row counts).
//
// Natively the bitmaps are read from the generated files; on Windows from the resources of
// this program, which carries them through the same .rc fragment as the language module.

#include "SkinImages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fstream>
#include <iterator>
#endif

namespace {

struct Bitmap {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    std::vector<uint8_t> bottomUpBgr;   // rows of `stride` bytes, last row first

    int stride() const { return (width * 3 + 3) & ~3; }
    uint32_t pixel(int x, int y) const  // 0x00RRGGBB
    {
        const uint8_t* p = &bottomUpBgr[size_t(height - 1 - y) * stride() + size_t(x) * 3];
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
};

#ifdef _WIN32
bool LoadSkinBitmap(const SkinImageInfo& info, Bitmap* out)
{
    HANDLE h = LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(info.id), IMAGE_BITMAP, 0, 0,
                          LR_CREATEDIBSECTION);
    if (!h)
        return false;
    DIBSECTION dib{};
    bool ok = GetObjectA(h, sizeof dib, &dib) == int(sizeof dib) && dib.dsBm.bmBits;
    if (ok) {
        out->width = dib.dsBm.bmWidth;
        out->height = dib.dsBm.bmHeight;
        out->bitsPerPixel = dib.dsBm.bmBitsPixel;
        ok = out->bitsPerPixel == 24 && dib.dsBmih.biHeight > 0;   // bottom-up, as written
        if (ok) {
            const uint8_t* bits = static_cast<const uint8_t*>(dib.dsBm.bmBits);
            out->bottomUpBgr.assign(bits, bits + size_t(out->stride()) * size_t(out->height));
        }
    }
    DeleteObject(h);
    return ok;
}
#else
uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

bool LoadSkinBitmap(const SkinImageInfo& info, Bitmap* out)
{
    std::string path = std::string(SKIN_IMAGE_DIR) + "/" + std::to_string(info.id) + "_" + info.name + ".bmp";
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || Le32(b, 14) != 40)
        return false;
    out->width = int32_t(Le32(b, 18));
    out->height = int32_t(Le32(b, 22));
    out->bitsPerPixel = b[28] | b[29] << 8;
    size_t offset = Le32(b, 10);
    if (out->width <= 0 || out->height <= 0 || out->bitsPerPixel != 24 || Le32(b, 30) != 0)
        return false;
    size_t size = size_t(out->stride()) * size_t(out->height);
    if (offset + size > b.size())
        return false;
    out->bottomUpBgr.assign(b.begin() + long(offset), b.begin() + long(offset + size));
    return true;
}
#endif

const SkinImageInfo* Find(int id)
{
    for (const SkinImageInfo& info : kSkinImages)
        if (info.id == id)
            return &info;
    return nullptr;
}

Bitmap Load(int id)
{
    Bitmap bitmap;
    const SkinImageInfo* info = Find(id);
    EXPECT_TRUE(info) << id;
    if (info) {
        EXPECT_TRUE(LoadSkinBitmap(*info, &bitmap)) << id;
    }
    return bitmap;
}

TEST(SkinImages, TableHasUniqueIdsAndSensibleCells)
{
    std::set<int> ids;
    std::set<std::string> names;
    for (const SkinImageInfo& info : kSkinImages) {
        EXPECT_TRUE(ids.insert(info.id).second) << info.id;
        EXPECT_TRUE(names.insert(info.name).second) << info.name;
        EXPECT_GT(info.id, 0);
        EXPECT_LT(info.id, 0x10000);   // resource ids are 16-bit
        EXPECT_GT(info.cellWidth * info.cellHeight * info.columns * info.rows, 0) << info.id;
    }
}

TEST(SkinImages, EveryBitmapIs24BitOfItsTableSize)
{
    for (const SkinImageInfo& info : kSkinImages) {
        Bitmap bitmap;
        ASSERT_TRUE(LoadSkinBitmap(info, &bitmap)) << info.id << " " << info.name;
        EXPECT_EQ(bitmap.bitsPerPixel, 24) << info.id;
        EXPECT_EQ(bitmap.width, info.cellWidth * info.columns) << info.id;
        EXPECT_EQ(bitmap.height, info.cellHeight * info.rows) << info.id;
    }
}

// Every image the windows load by number exists.
TEST(SkinImages, EveryIdTheWindowsLoadIsPresent)
{
    const int used[] = {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 114, 125, 127, 129, 169,
                        170, 171, 172, 201, 206, 207, 209, 211, 1086, 3011, 3012, 3016, 3018};
    for (int id : used)
        EXPECT_TRUE(Find(id)) << id;
}

// Strips that become image lists keep their mask colour where no glyph is drawn.
TEST(SkinImages, MaskedStripsKeepTheirMaskColour)
{
    struct Case { int id; int cellWidth; uint32_t mask; } cases[] = {
        {108, 16, 0x3B5165}, {109, 16, 0x3B5165}, {3018, 16, 0x3B5165},   // RGB(59,81,101)
        {110, 16, 0xFFFFFF}, {111, 20, 0xFFFFFF}, {125, 19, 0xC0C0C0}};
    for (const Case& c : cases) {
        Bitmap bitmap = Load(c.id);
        ASSERT_GT(bitmap.width, 0) << c.id;
        ASSERT_EQ(bitmap.width % c.cellWidth, 0) << c.id;
        for (int cell = 0; cell < bitmap.width / c.cellWidth; ++cell) {
            int x0 = cell * c.cellWidth, x1 = x0 + c.cellWidth - 1, y1 = bitmap.height - 1;
            EXPECT_EQ(bitmap.pixel(x0, 0), c.mask) << c.id << " cell " << cell;
            EXPECT_EQ(bitmap.pixel(x1, y1), c.mask) << c.id << " cell " << cell;
            int glyph = 0;   // and something is drawn in every cell
            for (int y = 0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    glyph += bitmap.pixel(x, y) != c.mask;
            EXPECT_GT(glyph, 8) << c.id << " cell " << cell;
        }
    }
}

// A caption image N brings its border, button strip and grip as 10N+1 .. 10N+3, in the
// shapes the frame divides them by: caption in three columns, buttons in four state
// columns of three buttons and two rows.
TEST(SkinImages, FrameSetsHaveTheirDerivedImages)
{
    for (int caption : {206, 209, 211}) {
        Bitmap c = Load(caption), border = Load(caption * 10 + 1), buttons = Load(caption * 10 + 2),
               grip = Load(caption * 10 + 3);
        EXPECT_EQ(c.width % 3, 0) << caption;
        EXPECT_EQ(buttons.width % 12, 0) << caption;
        EXPECT_EQ(buttons.height % 2, 0) << caption;
        // The border image stretches only its uniform middle, for corners up to 50 either way.
        EXPECT_GT(border.width, 100) << caption;
        EXPECT_GT(border.height, 100) << caption;
        EXPECT_GT(grip.width, 0) << caption;
        // The caption logo continues the border's caption band without a seam.
        for (int y = 0; y < c.height; ++y)
            EXPECT_EQ(c.pixel(c.width / 3 - 1, y), border.pixel(c.width / 3 - 1, y)) << caption << " y " << y;
    }
}

// The list reads the scroll bar thickness as a third of the horizontal bar's height and the
// header height as the header image's height; both must be the list's defaults of 18.
TEST(SkinImages, ListBarAndHeaderSizes)
{
    EXPECT_EQ(Load(3011).height / 3, 18);
    EXPECT_EQ(Load(3016).height, 18);
    Bitmap h = Load(3011), v = Load(3012);
    EXPECT_EQ(h.width, v.height);
    EXPECT_EQ(h.height, v.width);
}

}  // namespace
