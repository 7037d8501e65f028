// Drawing image descriptions through a paint manager: placement in the item,
// the image cache, and what is left untouched around the target.
#include <gtest/gtest.h>

#include "tests/support/test_paths.h"
#include "tests/uiframework/support/image_writer.h"
#include "tests/uiframework/support/pixel_canvas.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

using skinuitest::EncodePng;
using skinuitest::PixelCanvas;
using skinuitest::RgbaImage;

namespace SkinUI {
namespace {

const uint32_t kBlue = 0xFF2050E0u;

// The folder holds "blue.png" (4 × 4 opaque) and "half.png" (red at alpha
// 128); the manager is fresh for each test.
class ImageDescDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::WriteFileBytes(m_dir.File(L"blue.png"), EncodePng(RgbaImage(4, 4, kBlue))));
        ASSERT_TRUE(testsupport::WriteFileBytes(m_dir.File(L"half.png"), EncodePng(RgbaImage(2, 2, 0x80FF0000u))));
        CPaintManagerUI::SetResourcePath(m_dir.Path().c_str());
    }
    void TearDown() override { CPaintManagerUI::SetResourcePath(L""); }

    // Pixels of rc whose colour (alpha aside) is not the expected one.
    static int WrongRgb(const PixelCanvas& canvas, const RECT& rc, uint32_t colour) {
        return canvas.CountInside(rc, [colour](uint32_t p) { return ((p ^ colour) & 0x00FFFFFFu) != 0; });
    }

    testsupport::ScratchDir m_dir;
    CPaintManagerUI m_manager;
};

TEST_F(ImageDescDrawTest, BareFileNameCoversTheItem) {
    PixelCanvas canvas(60, 40);
    const RECT item = {5, 5, 55, 35};
    const RECT all = {0, 0, 60, 40};
    EXPECT_TRUE(CRenderEngine::DrawImageString(canvas.GetDC(), &m_manager, item, all, L"blue.png"));
    EXPECT_EQ(WrongRgb(canvas, item, kBlue), 0);
    EXPECT_EQ(canvas.CountDifferentOutside(item, PixelCanvas::kSentinel), 0);
    // Loaded once, then taken from the cache.
    EXPECT_NE(m_manager.FindImage(L"blue.png"), nullptr);
}

TEST_F(ImageDescDrawTest, PlacementTable) {
    struct Case {
        const char* what;
        const wchar_t* description;
        RECT drawn;  // inside the item {10, 10, 110, 60}
    } cases[] = {
        {"dest of zeros is no dest", L"file='blue.png' dest='0,0,0,0'", {10, 10, 110, 60}},
        {"dest offsets", L"file='blue.png' dest='2,3,20,13'", {12, 13, 30, 23}},
        {"dest clipped to the item", L"file='blue.png' dest='90,40,200,200'", {100, 50, 110, 60}},
        {"right", L"file='blue.png' size='16,16' align='right'", {94, 10, 110, 60}},
        {"bottom", L"file='blue.png' size='16,16' align='bottom'", {10, 44, 110, 60}},
        {"right bottom", L"file='blue.png' size='16,16' align='right bottom'", {94, 44, 110, 60}},
        {"left top", L"file='blue.png' size='16,16' align='left top'", {10, 10, 26, 26}},
        {"center", L"file='blue.png' size='16,16' align='center'", {52, 10, 68, 60}},
        {"vcenter alone centres both ways", L"file='blue.png' size='16,16' align='vcenter'", {52, 27, 68, 43}},
        {"padding moves, then the item clips", L"file='blue.png' size='16,16' align='right top' padding='4,2,0,0'",
         {98, 12, 110, 28}},
        {"padding right and bottom move back", L"file='blue.png' size='16,16' align='right bottom' padding='0,0,3,5'",
         {91, 39, 107, 55}},
        // Offsets at the end of the int range place the image beyond the
        // item; wrapped, they would bring it back over the whole item.
        {"dest at the end of the range", L"file='blue.png' dest='2147483647,0,100,20'", {0, 0, 0, 0}},
        {"padding at the end of the range", L"file='blue.png' size='16,16' align='right' padding='2147483647,0,0,0'",
         {0, 0, 0, 0}},
        {"padding at the start of the range",
         L"file='blue.png' size='16,16' align='left' padding='0,0,2147483647,0' dest='0,0,100,50'", {0, 0, 0, 0}},
    };
    const RECT item = {10, 10, 110, 60};
    for (const Case& c : cases) {
        PixelCanvas canvas(120, 70);
        EXPECT_TRUE(CRenderEngine::DrawImageString(canvas.GetDC(), &m_manager, item, {0, 0, 120, 70}, c.description))
            << c.what;
        EXPECT_EQ(WrongRgb(canvas, c.drawn, kBlue), 0) << c.what;
        EXPECT_EQ(canvas.CountDifferentOutside(c.drawn, PixelCanvas::kSentinel), 0) << c.what;
    }
}

TEST_F(ImageDescDrawTest, SourcePartMaskAndAlpha) {
    RgbaImage parts(4, 2, 0xFFFF0000u);
    for (int y = 0; y < 2; ++y) {
        parts.Set(2, y, 0xFF00FF00u);
        parts.Set(3, y, 0xFFFF00FFu);
    }
    ASSERT_TRUE(testsupport::WriteFileBytes(m_dir.File(L"parts.png"), EncodePng(parts)));
    // Images are cached by name whatever their mask: the masked one needs a
    // name of its own.
    ASSERT_TRUE(testsupport::WriteFileBytes(m_dir.File(L"masked.png"), EncodePng(parts)));
    const RECT all = {0, 0, 20, 20};
    const RECT item = {2, 2, 18, 18};

    PixelCanvas green(20, 20);
    EXPECT_TRUE(CRenderEngine::DrawImageString(green.GetDC(), &m_manager, item, all, L"file='parts.png' source='2,0,3,2'"));
    EXPECT_EQ(WrongRgb(green, item, 0xFF00FF00u), 0);

    // A mask makes magenta transparent: the image now blends, and the
    // magenta column leaves the target as it was.
    PixelCanvas masked(20, 20, 0xFFFFFFFFu);
    EXPECT_TRUE(CRenderEngine::DrawImageString(masked.GetDC(), &m_manager, {0, 0, 4, 2}, all,
                                               L"file='masked.png' mask='#FFFF00FF'"));
    EXPECT_EQ(masked.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(masked.At(2, 1), 0xFF00FF00u);
    EXPECT_EQ(masked.At(3, 0), 0xFFFFFFFFu);

    PixelCanvas half(20, 20, 0xFFFFFFFFu);
    EXPECT_TRUE(CRenderEngine::DrawImageString(half.GetDC(), &m_manager, item, all, L"half.png"));
    EXPECT_EQ(half.CountDifferentInside(item, 0xFFFF7F7Fu), 0);

    // A source beyond the bitmap is cut to it.
    PixelCanvas cut(20, 20);
    EXPECT_TRUE(CRenderEngine::DrawImageString(cut.GetDC(), &m_manager, item, all, L"file='parts.png' source='0,0,50,50'"));
    EXPECT_EQ(WrongRgb(cut, {2, 2, 6, 18}, 0xFFFF0000u), 0);
}

TEST_F(ImageDescDrawTest, NothingToDrawAndFailures) {
    PixelCanvas canvas(40, 40);
    const RECT item = {10, 10, 30, 30};
    const RECT all = {0, 0, 40, 40};
    // Outside the paint rectangle: done, nothing drawn.
    EXPECT_TRUE(CRenderEngine::DrawImageString(canvas.GetDC(), &m_manager, item, {0, 0, 5, 5}, L"blue.png"));
    // dest entirely outside the item, whether or not the paint rectangle
    // reaches it: above and left of the item, or moved there by padding.
    EXPECT_TRUE(CRenderEngine::DrawImageString(canvas.GetDC(), &m_manager, item, all, L"file='blue.png' dest='30,30,40,40'"));
    EXPECT_TRUE(CRenderEngine::DrawImageString(canvas.GetDC(), &m_manager, item, all,
                                               L"file='blue.png' dest='-8,-8,-2,-2'"));
    EXPECT_TRUE(CRenderEngine::DrawImageString(canvas.GetDC(), &m_manager, item, all,
                                               L"file='blue.png' size='6,6' align='left top' padding='0,0,8,8'"));
    EXPECT_FALSE(CRenderEngine::DrawImageString(canvas.GetDC(), &m_manager, item, all, L"missing.png"));
    EXPECT_FALSE(CRenderEngine::DrawImageString(canvas.GetDC(), &m_manager, item, all, L"file='' dest='1,1,2,2'"));
    EXPECT_FALSE(CRenderEngine::DrawImageString(canvas.GetDC(), &m_manager, item, all, L""));
    EXPECT_FALSE(CRenderEngine::DrawImageString(nullptr, &m_manager, item, all, L"blue.png"));
    EXPECT_FALSE(CRenderEngine::DrawImageString(canvas.GetDC(), nullptr, item, all, L"blue.png"));
    EXPECT_FALSE(CRenderEngine::DrawImageInfo(canvas.GetDC(), &m_manager, item, all, nullptr));
    EXPECT_EQ(canvas.CountDifferentInside(all, PixelCanvas::kSentinel), 0);
}

TEST_F(ImageDescDrawTest, DescriptionsAreParsedOncePerTextAndModifier) {
    TImageDesc* first = m_manager.GetImageDesc(L"file='blue.png'", L"dest='1,1,3,3'");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_manager.GetImageDesc(L"file='blue.png'", L"dest='1,1,3,3'"), first);
    EXPECT_NE(m_manager.GetImageDesc(L"file='blue.png'", nullptr), first);
    EXPECT_EQ(first->dest.right, 3);
}

}  // namespace
}  // namespace SkinUI
