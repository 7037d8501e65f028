/*
 * Checks the DIB section that CreateArgbBitmap makes: its header, the order of its rows and the
 * null results for sizes without area. A pixel is written through the returned pointer and read
 * back through GDI, which ties the memory layout to picture coordinates.
 */
#include <gtest/gtest.h>

#include "tests/uiframework/support/pixel_canvas.h"
#include "uiframework/core/render/render_engine.h"

using skinuitest::PixelCanvas;

namespace SkinUI {
namespace {

TEST(ArgbBitmap, IsA32BitBottomUpSection) {
    PixelCanvas canvas(1, 1);
    BYTE* bits = nullptr;
    HBITMAP bitmap = CRenderEngine::CreateArgbBitmap(canvas.GetDC(), 5, 3, &bits);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(bits, nullptr);
    DIBSECTION section = {};
    ASSERT_EQ(::GetObjectW(bitmap, sizeof(section), &section), static_cast<int>(sizeof(section)));
    EXPECT_EQ(section.dsBmih.biBitCount, 32);
    EXPECT_EQ(section.dsBmih.biWidth, 5);
    EXPECT_EQ(section.dsBmih.biHeight, 3);
    EXPECT_EQ(section.dsBmih.biCompression, static_cast<DWORD>(BI_RGB));

    // The first row of the pixel block is the bottom row of the picture.
    reinterpret_cast<uint32_t*>(bits)[0] = 0x00ABCDEFu;
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    // With a height of 3, memory row 0 is picture row 2.
    EXPECT_EQ(::GetPixel(dc, 0, 2), RGB(0xAB, 0xCD, 0xEF));
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(bitmap);
}

TEST(ArgbBitmap, EmptySizeGivesNothing) {
    for (SIZE size : {SIZE{0, 4}, SIZE{4, 0}, SIZE{-3, 4}}) {
        // The pointer starts non-null, so a cleared output can be told from one that was not
        // written.
        BYTE* bits = reinterpret_cast<BYTE*>(1);
        EXPECT_EQ(CRenderEngine::CreateArgbBitmap(nullptr, size.cx, size.cy, &bits), nullptr);
        EXPECT_EQ(bits, nullptr);
    }
}

}  // namespace
}  // namespace SkinUI
