#include "uiframework/core/shadow/shadow_bitmap.h"

#include <gtest/gtest.h>

#include <vector>

#include "uiframework/core/shadow/shadow.h"

namespace SkinUI {
namespace {

// The installers' settings: size 6, sharpness 5, darkness 25, black.
TShadowParams InstallerShadow(int xOffset = 0, int yOffset = 0) { return {6, 5, 25, xOffset, yOffset, 0}; }

// A computed shadow read top-down: line 0 is the top line of the picture.
struct TShadow {
    int width;
    int height;
    std::vector<DWORD> bits;
    TShadow(int parentWidth, int parentHeight, const TShadowParams& params, HRGN region = nullptr)
        : width(parentWidth + 2 * params.size),
          height(parentHeight + 2 * params.size),
          bits(static_cast<size_t>(width) * height, 0) {
        MakeShadowBitmap(bits.data(), region, parentWidth, parentHeight, params);
    }
    DWORD At(int x, int line) const { return bits[static_cast<size_t>(height - 1 - line) * width + x]; }
    int AlphaAt(int x, int line) const { return static_cast<int>(At(x, line) >> 24); }
    int NonZeroIn(const RECT& rc) const {
        int count = 0;
        for (int line = rc.top; line < rc.bottom; ++line)
            for (int x = rc.left; x < rc.right; ++x) count += At(x, line) != 0;
        return count;
    }
};

TEST(ShadowBitmapTest, PreMultiplyScalesEachColourByteAndLeavesAlphaOut) {
    struct Case {
        DWORD color;
        unsigned int alpha;
        DWORD expected;
    } cases[] = {
        {0x00FF8040, 128, 0x00804020},
        {0x00FFFFFF, 255, 0x00FFFFFF},
        {0x00123456, 0, 0},
        {0xFF000000, 200, 0},  // the colour's own top byte is not a channel
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShadowPreMultiply(c.color, c.alpha), c.expected) << std::hex << c.color << " " << c.alpha;
        EXPECT_EQ(CShadowUI::PreMultiply(c.color, c.alpha), c.expected);
    }
}

TEST(ShadowBitmapTest, KernelAlphaFallsWithDistanceFromTheSolidCore) {
    struct Case {
        const char* what;
        TShadowParams params;
        int radius;
        int row, column;
        DWORD expected;
    } cases[] = {
        // Radius 6, core 1: alpha = trunc((1 - (d - 1) / 6) * 25).
        {"installers' centre", InstallerShadow(), 6, 6, 6, 0x19000000},
        {"installers' distance 1", InstallerShadow(), 6, 6, 7, 0x19000000},
        {"installers' distance 5", InstallerShadow(), 6, 1, 6, 0x08000000},
        {"installers' distance 6", InstallerShadow(), 6, 6, 0, 0x04000000},
        {"installers' corner beyond the radius", InstallerShadow(), 6, 0, 0, 0},
        // Sharper than large: radius 5, no core.
        {"sharpness wins the radius", {2, 5, 120, 0, 0, 0}, 5, 5, 5, 0x78000000},
        {"sharpness at its edge, a whole number", {2, 5, 120, 0, 0, 0}, 5, 5, 10, 0x14000000},
        // Colour is premultiplied by the cell's alpha.
        {"coloured centre", {6, 5, 25, 0, 0, 0x00FF8040}, 6, 6, 6, 0x19190C06},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ShadowKernelRadius(c.params), c.radius) << c.what;
        const int side = 2 * c.radius + 1;
        std::vector<DWORD> kernel(static_cast<size_t>(side) * side, 0xDEADBEEF);
        MakeShadowKernel(c.params, kernel.data());
        EXPECT_EQ(kernel[c.row * side + c.column], c.expected) << c.what;
    }
}

// A 20 x 10 window with the installers' shadow moved 2 down: the picture is
// 32 x 22 and the window lies at 6, 4 inside it.
TEST(ShadowBitmapTest, RectangleGetsABlurredBorderASolidInsideAndAHoleWhereTheWindowLies) {
    const TShadow shadow(20, 10, InstallerShadow(0, 2));
    ASSERT_EQ(shadow.width, 32);
    ASSERT_EQ(shadow.height, 22);
    EXPECT_EQ(shadow.NonZeroIn({6, 4, 26, 14}), 0) << "the window's own pixels";
    // Uncovered inside below the window: full darkness.
    EXPECT_EQ(shadow.At(10, 14), 0x19000000u);
    EXPECT_EQ(shadow.At(25, 15), 0x19000000u);
    // The border falls off with the distance from the outline (6, 6)-(26, 16).
    struct Probe {
        int x, line, alpha;
    } probes[] = {
        {10, 3, 16}, {10, 0, 4}, {10, 21, 4}, {10, 16, 25}, {5, 10, 25}, {4, 10, 20}, {0, 10, 4}, {31, 10, 4},
        {0, 0, 0},  // the corner lies farther than the kernel reaches
    };
    for (const Probe& p : probes) EXPECT_EQ(shadow.AlphaAt(p.x, p.line), p.alpha) << p.x << "," << p.line;
    // Rows are stored bottom-up: the first row in memory is the bottom line.
    EXPECT_EQ(shadow.bits[static_cast<size_t>(21 - 4) * 32 + 10], 0u) << "line 4 is in the hole";
    EXPECT_EQ(shadow.bits[static_cast<size_t>(4) * 32 + 10] >> 24, 20u) << "line 17";
}

TEST(ShadowBitmapTest, HorizontalOffsetMovesTheHoleAndTheInsideFillsBehindIt) {
    const TShadow shadow(20, 10, InstallerShadow(3, 0));
    EXPECT_EQ(shadow.NonZeroIn({3, 6, 23, 16}), 0);
    for (int line = 6; line < 16; ++line) {
        EXPECT_NE(shadow.At(2, line), 0u) << line;
        EXPECT_EQ(shadow.At(23, line), 0x19000000u) << line;
        EXPECT_EQ(shadow.At(25, line), 0x19000000u) << line;
    }
}

TEST(ShadowBitmapTest, RegionShapesTheOutlineAndALineNarrowerThanTheShadowStillLeavesItsHole) {
    // A window whose top line is 3 pixels wide and whose lower lines are full.
    HRGN region = CreateRectRgn(0, 1, 20, 10);
    HRGN tip = CreateRectRgn(8, 0, 11, 1);
    CombineRgn(region, region, tip, RGN_OR);
    const TShadow shadow(20, 10, InstallerShadow(), region);
    DeleteObject(tip);
    DeleteObject(region);
    // The tip (window line 0 at shadow line 6) is part of the window: a hole.
    EXPECT_EQ(shadow.NonZeroIn({14, 6, 17, 7}), 0);
    // Beside the tip the shadow shows through where the window is not.
    EXPECT_EQ(shadow.AlphaAt(10, 6), 25);
    EXPECT_EQ(shadow.AlphaAt(22, 6), 25);
    EXPECT_EQ(shadow.NonZeroIn({6, 7, 26, 16}), 0) << "the lower lines";
    // The shadow rises higher above the tip than above the rest.
    EXPECT_GT(shadow.AlphaAt(15, 1), shadow.AlphaAt(8, 1));
}

TEST(ShadowBitmapTest, NothingIsDrawnWithoutAPositivePictureSize) {
    std::vector<DWORD> bits(64, 0xDEADBEEF);
    const TShadowParams inside = {-6, 5, 25, 0, 0, 0};
    MakeShadowBitmap(bits.data(), nullptr, 10, 40, inside);  // 10 - 12 wide
    MakeShadowBitmap(bits.data(), nullptr, 0, 4, InstallerShadow());
    MakeShadowBitmap(nullptr, nullptr, 10, 10, InstallerShadow());
    for (DWORD pixel : bits) EXPECT_EQ(pixel, 0xDEADBEEFu);
}

}  // namespace
}  // namespace SkinUI
