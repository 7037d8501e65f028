// Snapshots of controls and of the window's tree up to a stop control.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/uiframework/support/pixel_canvas.h"
#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {
namespace {

// The three colour bytes differ from each other, so swapped channels would not compare equal.
const uint32_t kRed = 0xFFC02010u;

// The pixel at x, y of a bottom-up 32-bit DIB section, as 0xAARRGGBB.
uint32_t DibPixel(HBITMAP bitmap, int x, int y) {
    DIBSECTION section = {};
    // GetObject fills a whole DIBSECTION only for a DIB section. A null handle or a
    // device-dependent bitmap gives another size and ends in the marker value.
    if (::GetObjectW(bitmap, sizeof(section), &section) != sizeof(section)) return 0xDEADBEEFu;
    const int height = section.dsBm.bmHeight;
    const uint8_t* bits = static_cast<const uint8_t*>(section.dsBm.bmBits);
    // A positive height is read as bottom-up: in a picture 35 high, row 5 is memory row 35 - 1 - 5
    // = 29.
    const int row = height > 0 ? height - 1 - y : y;
    // The stride is in bytes and a pixel takes four. Nothing checks x and y, so callers must stay
    // inside the bitmap.
    return *reinterpret_cast<const uint32_t*>(bits + row * section.dsBm.bmWidthBytes + x * 4);
}

SIZE DibSize(HBITMAP bitmap) {
    BITMAP info = {};
    ::GetObjectW(bitmap, sizeof(info), &info);
    // The sign of the height is dropped, so the size does not depend on the row order.
    SIZE size = {info.bmWidth, info.bmHeight < 0 ? -info.bmHeight : info.bmHeight};
    return size;
}

// XOR leaves bits only where the values differ, and the mask ignores alpha, which plain GDI fills
// write as 0.
bool SameRgb(uint32_t a, uint32_t b) { return ((a ^ b) & 0x00FFFFFFu) == 0; }

// Gives each test a popup window that is not shown and a manager whose root is a red control of 20
// × 20 at (10, 10). The fixture does not delete the root after handing it to AttachRoot.
class ControlSnapshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"SkinUISnapshotTestHost";
        ::RegisterClassW(&wc);
        // From the second test on the class name is already registered and registering fails, but
        // the window can still be made from the first registration.
        m_hwnd = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                   wc.hInstance, nullptr);
        ASSERT_NE(nullptr, m_hwnd);
        m_manager.AttachWindow(m_hwnd, L"snapshot");
        m_root = new CControlUI;
        m_root->SetBkColor(kRed);
        m_manager.AttachRoot(m_root);
        m_root->SetPos({10, 10, 30, 30});
    }
    void TearDown() override { ::DestroyWindow(m_hwnd); }
    HWND m_hwnd = nullptr;
    CPaintManagerUI m_manager;
    CControlUI* m_root = nullptr;
};

TEST_F(ControlSnapshotTest, AControlIsPaintedAtItsPlaceInTheRectangle) {
    // The rectangle starts at (5, 5), so the root's 10..30 lands at 5..25 in a picture of 30 × 35.
    // Pixels 5 and 24 are its first and last, 4 and 25 lie just outside.
    HBITMAP shot = CRenderEngine::SnapshotControl(&m_manager, m_root, {5, 5, 35, 40}, 0);
    ASSERT_NE(nullptr, shot);
    EXPECT_EQ(30, DibSize(shot).cx);
    EXPECT_EQ(35, DibSize(shot).cy);
    EXPECT_TRUE(SameRgb(kRed, DibPixel(shot, 5, 5)));
    EXPECT_TRUE(SameRgb(kRed, DibPixel(shot, 24, 24)));
    EXPECT_FALSE(SameRgb(kRed, DibPixel(shot, 4, 5)));
    EXPECT_FALSE(SameRgb(kRed, DibPixel(shot, 25, 24)));
    ::DeleteObject(shot);

    // An overlay with alpha lies over the whole picture.
    shot = CRenderEngine::SnapshotControl(&m_manager, m_root, {10, 10, 30, 30}, 0xFF0000FFu);
    ASSERT_NE(nullptr, shot);
    EXPECT_TRUE(SameRgb(0xFF0000FFu, DibPixel(shot, 3, 3)));
    ::DeleteObject(shot);

    // A null control or a rectangle without width gives no bitmap, so callers must test the
    // result.
    EXPECT_EQ(nullptr, CRenderEngine::SnapshotControl(&m_manager, nullptr, {0, 0, 10, 10}, 0));
    EXPECT_EQ(nullptr, CRenderEngine::SnapshotControl(&m_manager, m_root, {10, 10, 10, 30}, 0));
}

TEST_F(ControlSnapshotTest, TheWindowAreaIsPaintedUpToTheStopControl) {
    // This control is not in the tree, so the stop is not reached and the root is painted.
    CControlUI other;
    HBITMAP shot = CRenderEngine::SnapshotWindowArea(&m_manager, {0, 0, 40, 40}, &other, 0);
    ASSERT_NE(nullptr, shot);
    EXPECT_TRUE(SameRgb(kRed, DibPixel(shot, 15, 15)));
    ::DeleteObject(shot);

    // Stopping at the root paints nothing of it.
    shot = CRenderEngine::SnapshotWindowArea(&m_manager, {0, 0, 40, 40}, m_root, 0);
    // A picture without the root is still a bitmap; null is the answer to missing input, as below.
    ASSERT_NE(nullptr, shot);
    EXPECT_FALSE(SameRgb(kRed, DibPixel(shot, 15, 15)));
    ::DeleteObject(shot);

    CPaintManagerUI empty;
    // A manager that was not attached has neither window nor root to paint.
    EXPECT_EQ(nullptr, CRenderEngine::SnapshotWindowArea(&empty, {0, 0, 40, 40}, nullptr, 0));
    EXPECT_EQ(nullptr, CRenderEngine::SnapshotWindowArea(nullptr, {0, 0, 40, 40}, nullptr, 0));
}

}  // namespace
}  // namespace SkinUI
