/*
 * Checks on a pixel canvas which parts of a container's children get drawn. The fixture places one
 * oversized blue child and one floating red child in a container, and the tests paint it and then
 * read single pixels or count differing ones. A pixel that still holds the canvas sentinel was not
 * painted, so the tests can show both where drawing lands and where it must not.
 */
#include <gtest/gtest.h>

#include "tests/uiframework/support/pixel_canvas.h"
#include "uiframework/core/controls/container.h"

using namespace SkinUI;

namespace {

uint32_t Rgb(uint32_t argb) { return argb & 0x00FFFFFFu; }

// Container at {10,10,110,110} with an inset of 10: the client area is
// {20,20,100,100}. A child larger than everything is cut to the client area;
// a floating child is cut only to the container.
class ContainerPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        container.SetInset({10, 10, 10, 10});
        big = new CControlUI;
        big->SetBkColor(0xFF0000FF);
        floating = new CControlUI;
        floating->SetFloat(true);
        floating->SetBkColor(0xFFFF0000);
        container.Add(big);
        container.Add(floating);
        // This lays the children out, so their own rectangles must be set afterwards or they would
        // be overwritten.
        container.SetPos({10, 10, 110, 110});
        big->SetPos({0, 0, 130, 130});
        floating->SetPos({0, 0, 30, 30});
    }
    skinuitest::PixelCanvas canvas{130, 130};
    CContainerUI container;
    CControlUI* big = nullptr;
    CControlUI* floating = nullptr;
};

TEST_F(ContainerPaintTest, ChildrenAreClippedToTheClientAreaAndFloatingOnesToTheContainer) {
    const RECT all = {0, 0, 130, 130};
    EXPECT_TRUE(container.Paint(canvas.GetDC(), all, nullptr));
    struct Probe {
        int x;
        int y;
        uint32_t rgb;  // 0xFFFFFFFF: untouched
        const char* what;
    };
    const Probe probes[] = {
        {5, 5, 0xFFFFFFFFu, "outside the container"},
        {15, 15, 0xFF0000u, "floating child inside the container"},
        {25, 25, 0xFF0000u, "floating child over the client area"},
        {50, 50, 0x0000FFu, "child in the client area"},
        {15, 50, 0xFFFFFFFFu, "child under the inset"},
        {105, 50, 0xFFFFFFFFu, "child under the right inset"},
        {120, 120, 0xFFFFFFFFu, "child beyond the container"},
    };
    for (const Probe& p : probes) {
        const uint32_t pixel = canvas.At(p.x, p.y);
        // Rgb clears the top byte, so no masked colour can equal this marker; untouched pixels are
        // compared whole with the sentinel.
        if (p.rgb == 0xFFFFFFFFu)
            EXPECT_EQ(skinuitest::PixelCanvas::kSentinel, pixel) << p.what;
        else
            EXPECT_EQ(p.rgb, Rgb(pixel)) << p.what;
    }
}

TEST_F(ContainerPaintTest, PaintingStopsAtTheStopControl) {
    const RECT all = {0, 0, 130, 130};
    // Children paint in the order they were added: the blue one is done before the stop control
    // ends the walk. The stop control itself is not drawn, so (25, 25) stays blue.
    EXPECT_FALSE(container.Paint(canvas.GetDC(), all, floating));
    EXPECT_EQ(0x0000FFu, Rgb(canvas.At(50, 50)));
    EXPECT_EQ(0x0000FFu, Rgb(canvas.At(25, 25)));
    EXPECT_EQ(skinuitest::PixelCanvas::kSentinel, canvas.At(15, 15));
}

TEST_F(ContainerPaintTest, OnlyThePaintRectangleIsPainted) {
    const RECT part = {40, 40, 60, 60};
    EXPECT_TRUE(container.Paint(canvas.GetDC(), part, nullptr));
    // First the area must be uniform, then its one colour is checked.
    EXPECT_EQ(0, canvas.CountDifferentInside(part, canvas.At(50, 50)));
    EXPECT_EQ(0x0000FFu, Rgb(canvas.At(50, 50)));
    EXPECT_EQ(0, canvas.CountDifferentOutside(part, skinuitest::PixelCanvas::kSentinel));
}

}  // namespace
