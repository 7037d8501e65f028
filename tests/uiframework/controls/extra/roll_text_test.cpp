#include "uiframework/controls/roll_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/held_timers.h"
#include "tests/uiframework/support/message_pump.h"

using namespace SkinUI;
using skinuitest::ControlWindow;
using skinuitest::PixelCanvas;
using skinuitest::TRecord;

namespace {

bool IsInk(uint32_t p) { return (p & 0xFFFFFF) != 0xFFFFFF; }

// A 100 x 40 rolling text at (20, 20) inside a white window, black text.
const wchar_t kSkin[] =
    L"<Window><Font id=\"0\" name=\"Liberation Sans\" size=\"14\"/>"
    L"<VerticalLayout bkcolor=\"#FFFFFFFF\" inset=\"20,20,20,20\"><HorizontalLayout height=\"40\">"
    L"<RollText name=\"roll\" width=\"100\" height=\"40\" font=\"0\" text=\"Roll\" textcolor=\"#FF000000\"/>"
    L"<Control/></HorizontalLayout><Control/></VerticalLayout></Window>";

struct Ink {
    int count = 0;
    int minX = 10000, maxX = -1, minY = 10000, maxY = -1;
};

// Paints once and finds the text's ink in the whole window.
Ink PaintAndFindInk(ControlWindow& window) {
    PixelCanvas canvas(160, 80);
    window.PrintTo(canvas);
    Ink ink;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 160; ++x) {
            if (!IsInk(canvas.At(x, y))) continue;
            ++ink.count;
            if (x < ink.minX) ink.minX = x;
            if (x > ink.maxX) ink.maxX = x;
            if (y < ink.minY) ink.minY = y;
            if (y > ink.maxY) ink.maxY = y;
        }
    return ink;
}

TEST(RollTextTest, NamesAndDefaults) {
    CRollTextUI roll;
    EXPECT_STREQ(L"RollTextUI", roll.GetClass());
    EXPECT_EQ(&roll, roll.GetInterface(L"RollText"));
    EXPECT_NE(nullptr, roll.GetInterface(L"Label"));
    EXPECT_EQ(5, roll.GetStep());
    EXPECT_EQ(RollLeft, roll.GetDirection());
    roll.SetStep(0);
    EXPECT_EQ(5, roll.GetStep());
    // Without a window there is nothing to roll in.
    EXPECT_FALSE(roll.BeginRoll(RollUp, 30));
}

// The text runs in from beyond one edge, crosses the control and leaves by
// the other before the cycle starts again; nothing shows outside the
// control. Every paint moves it one step.
TEST(RollTextTest, TheTextCrossesTheControlInEachDirection) {
    skinuitest::Watchdog dog(30000, "rolling text directions");
    const RollDirection directions[] = {RollLeft, RollRight, RollUp, RollDown};
    for (RollDirection direction : directions) {
        SCOPED_TRACE(static_cast<int>(direction));
        ControlWindow window(kSkin, 160, 80);
        ASSERT_TRUE(window.IsBuilt());
        CRollTextUI* roll = window.Find<CRollTextUI>(L"roll");
        roll->SetStep(10);
        ASSERT_TRUE(roll->BeginRoll(direction, 30));
        // A new direction measures first: that paint draws nothing.
        if (direction != RollLeft) {
            EXPECT_EQ(0, PaintAndFindInk(window).count);
        }
        const bool horizontal = direction == RollLeft || direction == RollRight;
        const int length = roll->GetTextLength();
        ASSERT_GT(length, 10);
        const int cycle = (horizontal ? 100 : 40) + length;
        // The way the ink moves: towards lower coordinates for left and up.
        const int sign = direction == RollLeft || direction == RollUp ? -1 : 1;
        int visiblePaints = 0;
        int lastPos = -1;
        int lastCentre = -1;
        bool wrapped = false;
        for (int paint = 0; paint < 100 && !wrapped; ++paint) {
            const int pos = roll->GetScrollPos();
            const Ink ink = PaintAndFindInk(window);
            // At the start and at the end of the cycle the text is out of view.
            if (pos == 0 || pos >= cycle) {
                EXPECT_EQ(0, ink.count) << "pos " << pos;
            }
            if (ink.count > 0) {
                ++visiblePaints;
                EXPECT_GE(ink.minX, 20);
                EXPECT_LT(ink.maxX, 120);
                EXPECT_GE(ink.minY, 20);
                EXPECT_LT(ink.maxY, 60);
                const int centre = horizontal ? ink.minX + ink.maxX : ink.minY + ink.maxY;
                if (lastCentre >= 0) {
                    EXPECT_GE(sign * (centre - lastCentre), 0) << "pos " << pos;
                }
                lastCentre = centre;
            }
            wrapped = roll->GetScrollPos() == 0 && pos > 0;
            lastPos = pos;
        }
        EXPECT_TRUE(wrapped);
        EXPECT_GT(lastPos, cycle - 10);
        EXPECT_GE(visiblePaints, cycle / 10 - 2);
    }
}

TEST(RollTextTest, ANewTextIsMeasuredFirst) {
    skinuitest::Watchdog dog(20000, "rolling text measuring");
    ControlWindow window(kSkin, 160, 80);
    ASSERT_TRUE(window.IsBuilt());
    CRollTextUI* roll = window.Find<CRollTextUI>(L"roll");
    ASSERT_TRUE(roll->BeginRoll(RollLeft, 30));
    const int shortLength = roll->GetTextLength();
    ASSERT_GT(shortLength, 0);
    for (int i = 0; i < 8; ++i) PaintAndFindInk(window);
    const int pos = roll->GetScrollPos();
    roll->SetText(L"Roll a longer text");
    EXPECT_EQ(0, roll->GetTextLength());
    EXPECT_EQ(0, PaintAndFindInk(window).count);
    EXPECT_EQ(pos, roll->GetScrollPos());
    EXPECT_GT(roll->GetTextLength(), shortLength);
}

// The end timer ends itself once with "textrollend"; the repaint timer goes
// on until EndRoll.
TEST(RollTextTest, TheEndTimerSendsItsEventOnce) {
    skinuitest::Watchdog dog(20000, "rolling text end");
    ControlWindow window(kSkin, 160, 80);
    ASSERT_TRUE(window.IsBuilt());
    CRollTextUI* roll = window.Find<CRollTextUI>(L"roll");
    window.Ignore({L"setfocus", L"killfocus", L"windowinit", L"windowsize"});
    window.Notes().Clear();
    ASSERT_TRUE(roll->BeginRoll(RollLeft, 30, 5000));
    EXPECT_TRUE(window.FireTimer(roll, CRollTextUI::kTickTimerId));
    EXPECT_TRUE(window.FireTimer(roll, CRollTextUI::kEndTimerId));
    EXPECT_FALSE(window.FireTimer(roll, CRollTextUI::kEndTimerId));
    EXPECT_TRUE(window.FireTimer(roll, CRollTextUI::kTickTimerId));
    EXPECT_RECORDS(window.Notes(), {{L"notify textrollend", L"roll", 0}});
    roll->EndRoll();
    EXPECT_FALSE(window.FireTimer(roll, CRollTextUI::kTickTimerId));
    // Rolling again starts from the beginning.
    ASSERT_TRUE(roll->BeginRoll(RollLeft, 30));
    EXPECT_EQ(0, roll->GetScrollPos());
    EXPECT_TRUE(window.FireTimer(roll, CRollTextUI::kTickTimerId));
}

}  // namespace
