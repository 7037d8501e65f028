// The nine-grid drawing, pixel by pixel: fixture bitmaps whose regions have
// distinct solid colours show which source part landed where.
#include <gtest/gtest.h>

#include <climits>

#include "tests/uiframework/core/render/decoded_image.h"
#include "tests/uiframework/support/pixel_canvas.h"
#include "uiframework/core/render/msimg32_functions.h"
#include "uiframework/core/render/render_engine.h"

using skinuitest::PixelCanvas;
using skinuitest::RgbaImage;

namespace SkinUI {
namespace {

// A 9×9 image in a 3-pixel grid: each of the nine parts its own colour.
const uint32_t kGrid[3][3] = {{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu},
                              {0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu},
                              {0xFF800000u, 0xFF008000u, 0xFF000080u}};

ImagePtr NineGridImage() {
    RgbaImage rgba(9, 9, 0);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) rgba.Set(x, y, kGrid[y / 3][x / 3]);
    return Decode(rgba);
}

// A 4×4 image: a 2×2 centre of red, green / blue, white, framed by 1-pixel
// black corners.
ImagePtr TiledCentreImage() {
    RgbaImage rgba(4, 4, 0xFF000000u);
    rgba.Set(1, 1, 0xFFFF0000u);
    rgba.Set(2, 1, 0xFF00FF00u);
    rgba.Set(1, 2, 0xFF0000FFu);
    rgba.Set(2, 2, 0xFFFFFFFFu);
    return Decode(rgba);
}

const RECT kNoCorners = {0, 0, 0, 0};

// Counts pixels of rc that are not the expected colour.
int Mismatches(const PixelCanvas& canvas, const RECT& rc, uint32_t colour) {
    return canvas.CountDifferentInside(rc, colour);
}

// The same for the colour alone: StretchBlt leaves the alpha byte undefined
// (0 under Wine), and the copying modes serve opaque windows only.
int MismatchesRgb(const PixelCanvas& canvas, const RECT& rc, uint32_t colour) {
    return canvas.CountInside(rc, [colour](uint32_t pixel) { return ((pixel ^ colour) & 0x00FFFFFFu) != 0; });
}

TEST(ImageDraw, WholeImageStretchedOverTheDestinationOnly) {
    ImagePtr image = Decode(RgbaImage(4, 4, 0xFF3050A0u));
    ASSERT_TRUE(image);
    PixelCanvas canvas(40, 30);
    const RECT dest = {5, 6, 35, 24};
    const RECT all = {0, 0, 40, 30};
    CRenderEngine::DrawImage(canvas.GetDC(), image->bitmap, dest, all, {0, 0, 4, 4}, kNoCorners, false);
    EXPECT_EQ(MismatchesRgb(canvas, dest, 0xFF3050A0u), 0);
    EXPECT_EQ(canvas.CountDifferentOutside(dest, PixelCanvas::kSentinel), 0);
}

TEST(ImageDraw, NineGridKeepsCornersAndStretchesEdgesAndCentre) {
    ImagePtr image = NineGridImage();
    ASSERT_TRUE(image);
    for (bool alpha : {false, true}) {
        PixelCanvas canvas(40, 30);
        const RECT dest = {4, 3, 34, 25};  // 30 × 22
        CRenderEngine::DrawImage(canvas.GetDC(), image->bitmap, dest, {0, 0, 40, 30}, {0, 0, 9, 9}, {3, 3, 3, 3},
                                 alpha);
        const int xs[4] = {4, 7, 31, 34};
        const int ys[4] = {3, 6, 22, 25};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                const RECT part = {xs[col], ys[row], xs[col + 1], ys[row + 1]};
                const int wrong = alpha ? Mismatches(canvas, part, kGrid[row][col])
                                        : MismatchesRgb(canvas, part, kGrid[row][col]);
                EXPECT_EQ(wrong, 0) << alpha << " part " << row << "," << col;
            }
        EXPECT_EQ(canvas.CountDifferentOutside(dest, PixelCanvas::kSentinel), 0) << alpha;
    }
}

TEST(ImageDraw, SideCornersOnlyStretchTheMiddleBetweenFixedColumns) {
    RgbaImage rgba(12, 4, 0xFF00FF00u);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            rgba.Set(x, y, 0xFFFF0000u);
            rgba.Set(11 - x, y, 0xFF0000FFu);
        }
    ImagePtr image = Decode(rgba);
    PixelCanvas canvas(50, 10);
    const RECT dest = {0, 2, 50, 8};
    CRenderEngine::DrawImage(canvas.GetDC(), image->bitmap, dest, {0, 0, 50, 10}, {0, 0, 12, 4}, {5, 0, 5, 0}, false);
    EXPECT_EQ(MismatchesRgb(canvas, {0, 2, 5, 8}, 0xFFFF0000u), 0);
    EXPECT_EQ(MismatchesRgb(canvas, {5, 2, 45, 8}, 0xFF00FF00u), 0);
    EXPECT_EQ(MismatchesRgb(canvas, {45, 2, 50, 8}, 0xFF0000FFu), 0);
}

TEST(ImageDraw, HoleLeavesTheCentreUntouched) {
    ImagePtr image = NineGridImage();
    PixelCanvas canvas(30, 30);
    const RECT dest = {0, 0, 30, 30};
    CRenderEngine::DrawImage(canvas.GetDC(), image->bitmap, dest, dest, {0, 0, 9, 9}, {3, 3, 3, 3}, true, 255, true);
    EXPECT_EQ(Mismatches(canvas, {3, 3, 27, 27}, PixelCanvas::kSentinel), 0);
    EXPECT_EQ(canvas.At(0, 0), kGrid[0][0]);
    EXPECT_EQ(canvas.At(15, 28), kGrid[2][1]);
}

TEST(ImageDraw, TiledCentreRepeatsTheSourceAndCutsTheLastTile) {
    ImagePtr image = TiledCentreImage();
    struct Case {
        bool tiledX, tiledY;
    } cases[] = {{true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        PixelCanvas canvas(12, 12);
        const RECT dest = {1, 1, 10, 10};  // centre 7 × 7 at (2,2)
        CRenderEngine::DrawImage(canvas.GetDC(), image->bitmap, dest, {0, 0, 12, 12}, {0, 0, 4, 4}, {1, 1, 1, 1},
                                 false, 255, false, c.tiledX, c.tiledY);
        for (int y = 2; y < 9; ++y)
            for (int x = 2; x < 9; ++x) {
                const uint32_t pixel = canvas.At(x, y) | 0xFF000000u;
                if (c.tiledX && c.tiledY) {
                    const int sx = 1 + (x - 2) % 2, sy = 1 + (y - 2) % 2;
                    const uint32_t expected = (sy == 1) ? (sx == 1 ? 0xFFFF0000u : 0xFF00FF00u)
                                                        : (sx == 1 ? 0xFF0000FFu : 0xFFFFFFFFu);
                    EXPECT_EQ(pixel, expected) << x << "," << y;
                } else if (c.tiledX) {
                    // Columns alternate; each tile keeps both rows stretched
                    // over the height, so red or green sits on top.
                    const bool even = (x - 2) % 2 == 0;
                    if (y == 2) {
                        EXPECT_EQ(pixel, even ? 0xFFFF0000u : 0xFF00FF00u) << x;
                    }
                    if (y == 8) {
                        EXPECT_EQ(pixel, even ? 0xFF0000FFu : 0xFFFFFFFFu) << x;
                    }
                } else {
                    const bool even = (y - 2) % 2 == 0;
                    if (x == 2) {
                        EXPECT_EQ(pixel, even ? 0xFFFF0000u : 0xFF0000FFu) << y;
                    }
                    if (x == 8) {
                        EXPECT_EQ(pixel, even ? 0xFF00FF00u : 0xFFFFFFFFu) << y;
                    }
                }
            }
        EXPECT_EQ(canvas.CountDifferentOutside(dest, PixelCanvas::kSentinel), 0);
    }
}

// Without corners the whole image is the tile. A destination that is not a
// whole number of tiles ends in a cut tile: the tiles keep their place and
// nothing lands outside the destination, blended or copied.
TEST(ImageDraw, TilesWithoutCornersEndInACutTileInsideTheDestination) {
    auto colourAt = [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(0x400000 * x + 0x40 * y + 0x101); };
    RgbaImage rgba(4, 4, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) rgba.Set(x, y, colourAt(x, y));
    ImagePtr image = Decode(rgba);
    ASSERT_TRUE(image);
    struct Mode {
        bool tiledX, tiledY;
    } modes[] = {{true, false}, {false, true}, {true, true}};
    // 2 3/4 tiles wide and 1 3/4 high; 1/4 by 1/2 a tile; one tile and one column.
    const RECT dests[] = {{2, 3, 13, 10}, {5, 5, 6, 7}, {1, 1, 6, 5}};
    const RECT whole = {0, 0, 16, 14};
    for (const Mode& m : modes)
        for (const RECT& dest : dests)
            for (bool alpha : {false, true}) {
                SCOPED_TRACE(testing::Message() << "x" << m.tiledX << " y" << m.tiledY << " alpha " << alpha
                                                << " dest " << dest.left << "," << dest.top << "," << dest.right
                                                << "," << dest.bottom);
                PixelCanvas canvas(16, 14);
                CRenderEngine::DrawImage(canvas.GetDC(), image->bitmap, dest, whole, {0, 0, 4, 4}, kNoCorners, alpha,
                                         255, false, m.tiledX, m.tiledY);
                EXPECT_EQ(canvas.CountDifferentOutside(dest, PixelCanvas::kSentinel), 0);
                EXPECT_EQ(canvas.CountInside(dest, [](uint32_t p) { return p == PixelCanvas::kSentinel; }), 0);
                if (!m.tiledX || !m.tiledY) continue;
                // Tiled both ways every pixel is a copy of its place in the tile.
                for (int y = dest.top; y < dest.bottom; ++y)
                    for (int x = dest.left; x < dest.right; ++x)
                        ASSERT_EQ(colourAt((x - dest.left) % 4, (y - dest.top) % 4) & 0x00FFFFFFu,
                                  canvas.At(x, y) & 0x00FFFFFFu)
                            << x << "," << y;
            }
}

// A destination reaching far outside the paint rectangle (a negative "dest",
// a huge "size" aligned right, or both ends near the limits of an int) shows
// the same tiles as one just around the canvas, and must not take longer for
// the tiles nobody sees.
TEST(ImageDraw, TiledCentreFarOutsideThePaintShowsTheSameTilesAsANearOne) {
    ImagePtr image = TiledCentreImage();
    ASSERT_TRUE(image);
    const LONG kMax = 2147483647;
    // Starts are odd so that the centre starts at an even position, in step
    // with the near destination's centre at 0.
    struct Reach {
        const char* what;
        LONG start, end;  // along each tiled axis
    } reaches[] = {
        {"far before", -200000001, 13},
        {"far after", -1, kMax},
        {"both limits", -kMax, kMax},
    };
    struct Mode {
        bool tiledX, tiledY;
    } modes[] = {{true, false}, {false, true}, {true, true}};
    const RECT paints[] = {{0, 0, 12, 12}, {3, 4, 8, 7}};
    const RECT nearDest = {-1, -1, 13, 13};  // its corners and edges lie off the canvas
    for (const Mode& m : modes)
        for (const Reach& r : reaches)
            for (const RECT& paint : paints)
                for (bool alpha : {false, true}) {
                    SCOPED_TRACE(testing::Message() << r.what << " x" << m.tiledX << " y" << m.tiledY << " alpha "
                                                    << alpha << " paint " << paint.left << "," << paint.top);
                    PixelCanvas nearCanvas(12, 12);
                    CRenderEngine::DrawImage(nearCanvas.GetDC(), image->bitmap, nearDest, paint, {0, 0, 4, 4},
                                             {1, 1, 1, 1}, alpha, 255, false, m.tiledX, m.tiledY);
                    const RECT farDest = {m.tiledX ? r.start : nearDest.left, m.tiledY ? r.start : nearDest.top,
                                          m.tiledX ? r.end : nearDest.right, m.tiledY ? r.end : nearDest.bottom};
                    PixelCanvas farCanvas(12, 12);
                    CRenderEngine::DrawImage(farCanvas.GetDC(), image->bitmap, farDest, paint, {0, 0, 4, 4},
                                             {1, 1, 1, 1}, alpha, 255, false, m.tiledX, m.tiledY);
                    // Something was drawn, and exactly what the near one drew.
                    ASSERT_EQ(nearCanvas.CountInside(paint, [](uint32_t p) { return p == PixelCanvas::kSentinel; }),
                              0);
                    for (int y = 0; y < 12; ++y)
                        for (int x = 0; x < 12; ++x) ASSERT_EQ(farCanvas.At(x, y), nearCanvas.At(x, y)) << x << "," << y;
                }
}

TEST(ImageDraw, FadeBlendsAnOpaqueImageAtHalfStrength) {
    ImagePtr image = Decode(RgbaImage(2, 2, 0xFFFF0000u));
    PixelCanvas canvas(10, 10, 0xFFFFFFFFu);
    const RECT dest = {2, 2, 8, 8};
    CRenderEngine::DrawImage(canvas.GetDC(), image->bitmap, dest, {0, 0, 10, 10}, {0, 0, 2, 2}, kNoCorners, false,
                             128);
    EXPECT_EQ(Mismatches(canvas, dest, 0xFFFF7F7Fu), 0);
    EXPECT_EQ(canvas.CountDifferentOutside(dest, 0xFFFFFFFFu), 0);
}

TEST(ImageDraw, PremultipliedImageBlendsOverTheTarget) {
    ImagePtr image = Decode(RgbaImage(1, 1, 0x80FF0000u));  // premultiplied to 0x80800000
    ASSERT_TRUE(image->alpha);
    PixelCanvas canvas(4, 4, 0xFFFFFFFFu);
    CRenderEngine::DrawImage(canvas.GetDC(), image->bitmap, {1, 1, 3, 3}, {0, 0, 4, 4}, {0, 0, 1, 1}, kNoCorners,
                             true);
    EXPECT_EQ(Mismatches(canvas, {1, 1, 3, 3}, 0xFFFF7F7Fu), 0);
}

TEST(ImageDraw, OnlyThePaintRectangleIsDrawn) {
    ImagePtr image = NineGridImage();
    for (bool alpha : {false, true}) {
        PixelCanvas canvas(9, 9);
        const RECT paint = {0, 0, 9, 4};
        // Same size and no corners: the plain copy of the visible part.
        CRenderEngine::DrawImage(canvas.GetDC(), image->bitmap, {0, 0, 9, 9}, paint, {0, 0, 9, 9}, kNoCorners, alpha);
        EXPECT_EQ(canvas.At(0, 0), kGrid[0][0]);  // BitBlt copies the alpha byte too
        EXPECT_EQ(canvas.At(4, 3), kGrid[1][1]);
        if (!alpha) {
            EXPECT_EQ(Mismatches(canvas, {0, 4, 9, 9}, PixelCanvas::kSentinel), 0);
        }
    }
    // Pieces that miss the paint rectangle are not drawn at all.
    PixelCanvas canvas(30, 30);
    CRenderEngine::DrawImage(canvas.GetDC(), image->bitmap, {0, 0, 30, 30}, {0, 0, 3, 3}, {0, 0, 9, 9}, {3, 3, 3, 3},
                             false);
    EXPECT_EQ(canvas.At(0, 0), kGrid[0][0]);
    EXPECT_EQ(Mismatches(canvas, {3, 3, 30, 30}, PixelCanvas::kSentinel), 0);
}

TEST(ImageDraw, EmptyTilesAndSourcesBeyondTheBitmapDrawNothing) {
    ImagePtr image = NineGridImage();
    const RECT all = {0, 0, 20, 20};
    struct Case {
        const char* what;
        RECT source;
        RECT corners;
        bool alpha, tiledX, tiledY;
    } cases[] = {
        {"corners as wide as the source, tiled", {0, 0, 9, 9}, {5, 0, 4, 0}, false, true, false},
        {"corners as high as the source, tiled", {0, 0, 9, 9}, {0, 6, 0, 3}, true, false, true},
        {"source beyond the bitmap, copy", {0, 0, 20, 20}, {0, 0, 0, 0}, false, false, false},
        {"source beyond the bitmap, blend", {0, 0, 20, 20}, {0, 0, 0, 0}, true, false, false},
        {"source beyond the bitmap, tiled", {4, 4, 30, 30}, {0, 0, 0, 0}, false, true, true},
        {"negative source", {-3, 0, 9, 9}, {0, 0, 0, 0}, false, false, false},
    };
    for (const Case& c : cases) {
        PixelCanvas canvas(20, 20);
        const RECT dest = {2, 2, 18, 18};
        CRenderEngine::DrawImage(canvas.GetDC(), image->bitmap, dest, all, c.source, c.corners, c.alpha, 255, false,
                                 c.tiledX, c.tiledY);
        const RECT centre = {dest.left + c.corners.left, dest.top + c.corners.top, dest.right - c.corners.right,
                             dest.bottom - c.corners.bottom};
        EXPECT_EQ(Mismatches(canvas, centre, PixelCanvas::kSentinel), 0) << c.what;
        EXPECT_EQ(canvas.CountDifferentOutside(dest, PixelCanvas::kSentinel), 0) << c.what;
    }
    PixelCanvas canvas(4, 4);
    CRenderEngine::DrawImage(canvas.GetDC(), nullptr, all, all, all, kNoCorners, true);
    EXPECT_EQ(canvas.CountDifferentInside({0, 0, 4, 4}, PixelCanvas::kSentinel), 0);

    // Corners and destinations at the ends of the int range: every piece's
    // edges are sums that must not wrap; none of them is a piece to draw.
    const RECT hugeCorners = {INT_MAX, INT_MAX, INT_MAX, INT_MAX};
    const RECT widest = {INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    for (bool alpha : {false, true}) {
        PixelCanvas extreme(20, 20);
        CRenderEngine::DrawImage(extreme.GetDC(), image->bitmap, {2, 2, 18, 18}, all, {0, 0, 9, 9}, hugeCorners, alpha);
        CRenderEngine::DrawImage(extreme.GetDC(), image->bitmap, widest, all, {0, 0, 9, 9}, kNoCorners, alpha);
        CRenderEngine::DrawImage(extreme.GetDC(), image->bitmap, widest, all, {0, 0, 9, 9}, {3, 3, 3, 3}, alpha);
        EXPECT_EQ(extreme.CountDifferentInside(all, PixelCanvas::kSentinel), 0) << alpha;
    }
}

TEST(ImageDraw, WithoutSystemAlphaBlendTheSoftwareBlendDrawsTheSame) {
    ImagePtr image = NineGridImage();
    PixelCanvas bySystem(30, 20, 0xFF808080u);
    PixelCanvas bySoftware(30, 20, 0xFF808080u);
    const RECT dest = {2, 2, 28, 18};
    const RECT all = {0, 0, 30, 20};
    CRenderEngine::DrawImage(bySystem.GetDC(), image->bitmap, dest, all, {0, 0, 9, 9}, {3, 3, 3, 3}, true, 100);
    Msimg32Functions& functions = GetMsimg32Functions();
    const AlphaBlendFunc saved = functions.alphaBlend;
    functions.alphaBlend = nullptr;
    CRenderEngine::DrawImage(bySoftware.GetDC(), image->bitmap, dest, all, {0, 0, 9, 9}, {3, 3, 3, 3}, true, 100);
    functions.alphaBlend = saved;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(bySoftware.At(x, y), bySystem.At(x, y)) << x << "," << y;
}

// A copy of an image's pixels in another kind of bitmap: device-dependent
// (pixels the drawing cannot read, so every piece goes through the system's
// stretch) or a bottom-up DIB section.
class BitmapCopy {
public:
    BitmapCopy(const TImageData& image, bool deviceDependent) {
        if (deviceDependent) {
            HDC screen = ::GetDC(nullptr);
            m_bitmap = ::CreateCompatibleBitmap(screen, image.width, image.height);
            ::ReleaseDC(nullptr, screen);
        } else {
            m_bitmap = CRenderEngine::CreateArgbBitmap(nullptr, image.width, image.height, nullptr);
        }
        HDC from = ::CreateCompatibleDC(nullptr);
        HDC to = ::CreateCompatibleDC(nullptr);
        HGDIOBJ oldFrom = ::SelectObject(from, image.bitmap);
        HGDIOBJ oldTo = ::SelectObject(to, m_bitmap);
        ::BitBlt(to, 0, 0, image.width, image.height, from, 0, 0, SRCCOPY);
        ::SelectObject(from, oldFrom);
        ::SelectObject(to, oldTo);
        ::DeleteDC(from);
        ::DeleteDC(to);
    }
    ~BitmapCopy() { ::DeleteObject(m_bitmap); }
    BitmapCopy(const BitmapCopy&) = delete;
    BitmapCopy& operator=(const BitmapCopy&) = delete;
    HBITMAP Get() const { return m_bitmap; }

private:
    HBITMAP m_bitmap;
};

TEST(ImageDraw, OneColourPiecesComeOutAsTheSystemStretchesThem) {
    // A 24-pixel frame: 3-pixel dark edges around a light centre, so that
    // with 3-pixel corners every piece is one colour; the grid's pieces are
    // one colour each too, but its top and bottom rows differ; the ramp's
    // pieces are not one colour.
    RgbaImage frame(24, 24, 0xFFE6ECF4u);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            if (x < 3 || y < 3 || x > 20 || y > 20) frame.Set(x, y, 0xFF283C5Au);
    RgbaImage ramp(9, 9, 0);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) ramp.Set(x, y, 0xFF000000u | static_cast<uint32_t>(x * 0x1C0000 + y * 0x1C));
    struct Source {
        const char* what;
        ImagePtr image;
    } sources[] = {{"frame", Decode(frame)},
                   {"grid", NineGridImage()},
                   {"ramp", Decode(ramp)},
                   {"one pixel", Decode(RgbaImage(1, 1, 0xFF102030u))},
                   {"two pixels", Decode(RgbaImage(2, 1, 0xFF102030u))}};
    // Enlarged, cut by the canvas, shrunk, unscaled and halved.
    const RECT dests[] = {{2, 3, 58, 37}, {-6, -4, 30, 20}, {10, 10, 14, 13}, {5, 5, 29, 29}, {20, 20, 21, 21}};
    const RECT corners[] = {{0, 0, 0, 0}, {3, 3, 3, 3}, {3, 0, 3, 0}};
    const RECT paints[] = {{0, 0, 60, 40}, {7, 5, 40, 22}};
    for (const Source& source : sources) {
        ASSERT_TRUE(source.image) << source.what;
        const BitmapCopy system(*source.image, true);
        const BitmapCopy bottomUp(*source.image, false);
        const RECT whole = {0, 0, source.image->width, source.image->height};
        for (HBITMAP ours : {source.image->bitmap, bottomUp.Get()})
            for (const RECT& dest : dests)
                for (const RECT& corner : corners)
                    for (const RECT& paint : paints) {
                        PixelCanvas drawn(60, 40), expected(60, 40);
                        CRenderEngine::DrawImage(drawn.GetDC(), ours, dest, paint, whole, corner, false);
                        CRenderEngine::DrawImage(expected.GetDC(), system.Get(), dest, paint, whole, corner, false);
                        EXPECT_EQ(expected.Pixels(), drawn.Pixels())
                            << source.what << (ours == bottomUp.Get() ? " bottom-up" : "") << " to " << dest.left
                            << "," << dest.top << "," << dest.right << "," << dest.bottom << " corners "
                            << corner.left << "," << corner.top << " paint " << paint.left << "," << paint.top;
                    }
    }
}

}  // namespace
}  // namespace SkinUI
