// WindowImplBase: the skin at creation, the message split, the hit test,
// track sizes, system commands, the window region, the Enter/Escape filter,
// and what happens to the window when its object ends.
#include <gtest/gtest.h>

#include <string>

#include "tests/uiframework/core/window/window_test_kit.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/core/controls/control.h"

using namespace SkinUI;
using windowtest::TestWindow;

namespace {

const int kX = 100;
const int kY = 80;
// Has to match size="300,200" in CaptionSkin: the hit-test tables below use literal coordinates
// worked out from these values.
const int kWidth = 300;
const int kHeight = 200;

// A 300 x 200 window: a 40-pixel title row (a label, a button, a plain
// control) over a body, in a vertical root.
std::wstring CaptionSkin(const wchar_t* caption, const wchar_t* extra = L"") {
    // The caption text goes into the attribute as it is, and extra is added as further attributes
    // of the Window tag. The row places the label at x 0 to 99, the button at 100 to 149 and the
    // plain control from 150 on, with the body starting at y = 40.
    return std::wstring(L"<Window size=\"300,200\" sizebox=\"4,4,4,4\" caption=\"") + caption + L"\" " + extra +
           L"><VerticalLayout name=\"root\" bkcolor=\"#FF303030\">"
           L"<HorizontalLayout name=\"titlebar\" height=\"40\">"
           L"<TestLabel name=\"title\" width=\"100\" text=\"title\"/>"
           L"<TestButton name=\"btn\" width=\"50\"/>"
           L"<Control name=\"blank\"/>"
           L"</HorizontalLayout>"
           L"<Control name=\"body\"/>"
           L"</VerticalLayout></Window>";
}

// Takes client coordinates and converts them, because WM_NCHITTEST carries screen coordinates.
// MAKELPARAM keeps 16 bits of each, so -150 travels as 0xFF6A and the receiver has to read it back
// as a signed value. SendMessageW returns the window's answer directly.
LRESULT HitTest(HWND hwnd, int clientX, int clientY) {
    POINT pt = {clientX, clientY};
    ClientToScreen(hwnd, &pt);
    return SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
}

class WindowImplBaseTest : public ::testing::Test {
protected:
    // Runs after the test body, when its local window objects are already gone, and empties the
    // thread's queue so that a leftover posted message does not reach the next test.
    void TearDown() override { skinuitest::PumpMessages(); }
};

}  // namespace

TEST_F(WindowImplBaseTest, CreateBuildsTheSkinAttachesTheRootAndRunsInitWindowOnce) {
    TestWindow window(CaptionSkin(L"0,0,0,40"));
    // The 50 x 50 asked for here differs from the skin's 300 x 200, so the size check below shows
    // that the skin decides.
    HWND hwnd = window.CreateAt(kX, kY, 50, 50);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(window.GetHWND(), hwnd);
    EXPECT_EQ(window.initCount, 1);
    ASSERT_NE(window.Manager().GetRoot(), nullptr);
    EXPECT_EQ(window.Manager().GetPaintWindow(), hwnd);
    EXPECT_NE(window.Find(L"title"), nullptr);
    // The skin's size was applied; the window is borderless and clips.
    RECT rc = {};
    GetWindowRect(hwnd, &rc);
    EXPECT_EQ(rc.right - rc.left, kWidth);
    EXPECT_EQ(rc.bottom - rc.top, kHeight);
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME; zero means that neither is set.
    EXPECT_EQ(style & WS_CAPTION, 0);
    EXPECT_EQ(style & (WS_CLIPCHILDREN | WS_CLIPSIBLINGS), WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
    // The whole window is client area.
    RECT client = {};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, kWidth);
    EXPECT_EQ(client.bottom, kHeight);
    EXPECT_EQ(GetClassLongPtrW(hwnd, GCL_STYLE) & CS_DBLCLKS, static_cast<ULONG_PTR>(CS_DBLCLKS));
    // The window's user data holds the object's address, which links the handle to the object. The
    // test that deletes the object first checks that this link is cleared.
    EXPECT_EQ(reinterpret_cast<TestWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)), &window);
    DestroyWindow(hwnd);
    EXPECT_EQ(window.destroyedCount, 1);
    // The object outlives its window here, so it must drop the handle when the window goes and not
    // keep a dead one.
    EXPECT_EQ(window.GetHWND(), nullptr);
}

TEST_F(WindowImplBaseTest, NotificationsReachTheMessageMapAndTheClickRowCallsTheOverride) {
    TestWindow window(CaptionSkin(L"0,0,0,40"));
    HWND hwnd = window.CreateAt(kX, kY, kWidth, kHeight);
    ASSERT_NE(hwnd, nullptr);
    CControlUI* button = window.Find(L"btn");
    ASSERT_NE(button, nullptr);
    // The click is recorded before SendNotify returns, so the count can be checked without pumping
    // messages.
    window.Manager().SendNotify(button, L"click");
    window.Manager().SendNotify(button, L"Click");  // no row: types are case-sensitive
    ASSERT_EQ(window.clicks.size(), 1u);
    EXPECT_EQ(window.clicks[0], L"btn");
    DestroyWindow(hwnd);
    // The window left the manager's notifiers with its last message.
    window.Manager().SendNotify(button, L"click");
    EXPECT_EQ(window.clicks.size(), 1u);
}

TEST_F(WindowImplBaseTest, TheCloseButtonClosesWithResultOne) {
    // The two names differ only in the case of the first letter, so the same click sent from each
    // separates an exact comparison from a loose one.
    TestWindow window(L"<Window size=\"100,50\"><VerticalLayout><TestButton name=\"closebtn\"/>"
                      L"<TestButton name=\"Closebtn\"/></VerticalLayout></Window>");
    HWND hwnd = window.CreateAt(kX, kY, 100, 50);
    ASSERT_NE(hwnd, nullptr);
    // Names compare case-sensitively: "Closebtn" does nothing.
    window.Manager().SendNotify(window.Find(L"Closebtn"), L"click");
    MSG msg;
    // The filter looks for WM_CLOSE alone and leaves the queue as it was. Looking in the queue
    // works because the close is posted, not sent.
    EXPECT_FALSE(PeekMessageW(&msg, hwnd, WM_CLOSE, WM_CLOSE, PM_NOREMOVE));
    window.Manager().SendNotify(window.Find(L"closebtn"), L"click");
    // Taking the message off the queue means it is never dispatched. The window stays alive for
    // the wParam check, which holds the close result, and DestroyWindow ends it afterwards.
    ASSERT_TRUE(PeekMessageW(&msg, hwnd, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u);
    DestroyWindow(hwnd);
}

TEST_F(WindowImplBaseTest, HitTestGivesTheSizingBordersOfAFourPixelSizeBox) {
    TestWindow window(CaptionSkin(L"0,0,0,0"));
    HWND hwnd = window.CreateAt(kX, kY, kWidth, kHeight);
    ASSERT_NE(hwnd, nullptr);
    window.ShowAndPaint();
    // With a 4-pixel size box on 300 x 200, the borders are x 0 to 3 and 296 to 299, and y 0 to 3
    // and 196 to 199. The table takes the outermost and innermost pixel of each border, then the
    // first pixels inside (4, 295 and 195). Where two borders meet, the corner code is expected.
    struct Case {
        int x, y;
        LRESULT expected;
    } cases[] = {
        {0, 0, HTTOPLEFT},          {3, 3, HTTOPLEFT},        {150, 0, HTTOP},
        {150, 3, HTTOP},            {299, 0, HTTOPRIGHT},     {296, 3, HTTOPRIGHT},
        {0, 100, HTLEFT},           {3, 100, HTLEFT},         {299, 100, HTRIGHT},
        {296, 100, HTRIGHT},        {0, 199, HTBOTTOMLEFT},   {3, 196, HTBOTTOMLEFT},
        {150, 199, HTBOTTOM},       {150, 196, HTBOTTOM},     {299, 199, HTBOTTOMRIGHT},
        {296, 196, HTBOTTOMRIGHT},  {4, 100, HTCLIENT},       {295, 100, HTCLIENT},
        {150, 4, HTCLIENT},         {150, 195, HTCLIENT},     {4, 4, HTCLIENT},
        {295, 195, HTCLIENT},
    };
    // Also left of and above the primary monitor's origin, where the mouse
    // message carries negative screen coordinates.
    const POINT origins[] = {{kX, kY}, {-150, -60}};
    // At the second origin, client x 0 to 149 has negative screen coordinates and 150 to 299 does
    // not, so one pass covers both signs. Reading the packed halves as unsigned would fail only
    // here.
    for (const POINT& origin : origins) {
        SetWindowPos(hwnd, nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        for (const Case& c : cases) {
            EXPECT_EQ(HitTest(hwnd, c.x, c.y), c.expected)
                << "at " << c.x << "," << c.y << " with the window at " << origin.x << "," << origin.y;
        }
    }
    DestroyWindow(hwnd);
}

TEST_F(WindowImplBaseTest, HitTestInsideTheCaptionDragsOnlyByStaticControls) {
    TestWindow window(CaptionSkin(L"0,0,0,40"));
    HWND hwnd = window.CreateAt(kX, kY, kWidth, kHeight);
    ASSERT_NE(hwnd, nullptr);
    window.ShowAndPaint();
    // The points below are literals, so this stops the test if the row is not laid out as assumed:
    // label up to 99, button from 100, plain control from 150.
    ASSERT_EQ(window.Find(L"btn")->GetPos().left, 100);
    // The label in a horizontal layout in a vertical root drags.
    EXPECT_EQ(HitTest(hwnd, 50, 20), HTCAPTION);
    // A button never drags.
    EXPECT_EQ(HitTest(hwnd, 120, 20), HTCLIENT);
    // A plain control in the title row drags.
    EXPECT_EQ(HitTest(hwnd, 200, 20), HTCAPTION);
    // The caption's bottom is exclusive; below it the body is client area.
    EXPECT_EQ(HitTest(hwnd, 50, 39), HTCAPTION);
    EXPECT_EQ(HitTest(hwnd, 50, 40), HTCLIENT);
    EXPECT_EQ(HitTest(hwnd, 50, 100), HTCLIENT);
    // The sizing borders come first.
    EXPECT_EQ(HitTest(hwnd, 2, 20), HTLEFT);
    DestroyWindow(hwnd);
}

TEST_F(WindowImplBaseTest, CaptionEdgesAndAWholeHeightCaption) {
    // Caption insets 10 left and 20 right; bottom -1 means the whole height.
    TestWindow window(CaptionSkin(L"10,0,20,-1"));
    HWND hwnd = window.CreateAt(kX, kY, kWidth, kHeight);
    ASSERT_NE(hwnd, nullptr);
    window.ShowAndPaint();
    // The left inset makes 10 the first caption column. On the right the edge is 300 - 20 = 280
    // and is exclusive, so 279 still drags and 280 does not. All four points lie inside the
    // 4-pixel sizing border.
    EXPECT_EQ(HitTest(hwnd, 9, 20), HTCLIENT);
    EXPECT_EQ(HitTest(hwnd, 10, 20), HTCAPTION);
    EXPECT_EQ(HitTest(hwnd, 279, 20), HTCAPTION);
    EXPECT_EQ(HitTest(hwnd, 280, 20), HTCLIENT);
    EXPECT_EQ(HitTest(hwnd, 150, 150), HTCAPTION);  // the body: a plain control
    DestroyWindow(hwnd);
}

TEST_F(WindowImplBaseTest, AnEmptyCaptionRectangleGivesNoDragArea) {
    TestWindow window(CaptionSkin(L"0,0,0,0"));
    HWND hwnd = window.CreateAt(kX, kY, kWidth, kHeight);
    ASSERT_NE(hwnd, nullptr);
    window.ShowAndPaint();
    // Starts at 4 and stops before the far borders, so no sizing code can appear. The step of 7
    // gives 42 x 28 points, and the assertion ends the test at the first wrong one instead of
    // reporting each.
    for (int x = 4; x < 296; x += 7)
        for (int y = 4; y < 196; y += 7) ASSERT_EQ(HitTest(hwnd, x, y), HTCLIENT) << x << "," << y;
    DestroyWindow(hwnd);
}

TEST_F(WindowImplBaseTest, AMaximisedWindowHasNoSizingBorders) {
    TestWindow window(CaptionSkin(L"0,0,0,40"));
    HWND hwnd = window.CreateAt(kX, kY, kWidth, kHeight);
    ASSERT_NE(hwnd, nullptr);
    window.ShowAndPaint();
    ShowWindow(hwnd, SW_MAXIMIZE);
    ASSERT_TRUE(IsZoomed(hwnd));
    UpdateWindow(hwnd);
    RECT client = {};
    // The maximised size depends on the display, so the points below are derived from the client
    // rectangle and not written as literals.
    GetClientRect(hwnd, &client);
    const int w = client.right;
    const int h = client.bottom;
    // Makes sure that the window really grew; otherwise the points would only test the normal size
    // again.
    ASSERT_GT(w, kWidth);
    // The corners and edges: the title label drags, the rest is client area.
    EXPECT_EQ(HitTest(hwnd, 0, 0), HTCAPTION);
    EXPECT_EQ(HitTest(hwnd, 0, 20), HTCAPTION);
    EXPECT_EQ(HitTest(hwnd, w - 1, 0), HTCAPTION);  // the plain control at the end of the title row
    // The body is a plain control that could drag, but it lies below the 40-pixel caption, so the
    // bottom corners and edges are client area.
    EXPECT_EQ(HitTest(hwnd, 0, h - 1), HTCLIENT);
    EXPECT_EQ(HitTest(hwnd, w - 1, h - 1), HTCLIENT);
    EXPECT_EQ(HitTest(hwnd, w / 2, h - 1), HTCLIENT);
    EXPECT_EQ(HitTest(hwnd, w - 1, h / 2), HTCLIENT);
    ShowWindow(hwnd, SW_RESTORE);
    // The same point gave HTCAPTION while maximised. The borders depend on the current state and
    // have to come back after a restore.
    EXPECT_EQ(HitTest(hwnd, 0, 0), HTTOPLEFT);
    DestroyWindow(hwnd);
}

TEST_F(WindowImplBaseTest, IsOverStaticControlNeedsTheControlAndEveryAncestorStatic) {
    TestWindow window(L"<Window size=\"200,100\"><VerticalLayout name=\"root\">"
                      L"<HorizontalLayout name=\"row\"><TestLabel name=\"label\"/></HorizontalLayout>"
                      L"<Container name=\"box\"><TestLabel name=\"boxed\"/></Container>"
                      L"<TabLayout name=\"tabs\"><Control name=\"page\"/></TabLayout>"
                      L"</VerticalLayout></Window>");
    HWND hwnd = window.CreateAt(kX, kY, 200, 100);
    ASSERT_NE(hwnd, nullptr);
    // Null stands for a point with no control under it, and it must not drag.
    EXPECT_FALSE(window.IsOverStaticControl(nullptr));
    EXPECT_TRUE(window.IsOverStaticControl(window.Find(L"label")));
    EXPECT_TRUE(window.IsOverStaticControl(window.Find(L"boxed")));
    EXPECT_TRUE(window.IsOverStaticControl(window.Find(L"root")));
    EXPECT_TRUE(window.IsOverStaticControl(window.Find(L"tabs")));
    EXPECT_TRUE(window.IsOverStaticControl(window.Find(L"page")));

    // The last two entries differ from LabelUI only in case, so class names match without regard
    // to case, unlike the control names in notifications.
    const wchar_t* statics[] = {L"ControlUI",        L"TextUI",           L"LabelUI",
                                L"ContainerUI",      L"HorizontalLayoutUI", L"VerticalLayoutUI",
                                L"TabLayoutUI",      L"ChildLayoutUI",    L"DialogLayoutUI",
                                L"ProgressContainerUI", L"labelUI",       L"LABELUI"};
    for (const wchar_t* name : statics) EXPECT_TRUE(WindowImplBase::IsStaticControlClass(name)) << name;
    // LabelUIx shows that the whole name has to match and not just its beginning, and ProgressUI
    // that it is not taken for ProgressContainerUI.
    const wchar_t* others[] = {L"ButtonUI", L"EditUI", L"OptionUI", L"ScrollBarUI", L"TileLayoutUI",
                               L"ProgressUI", L"", L"LabelUIx"};
    for (const wchar_t* name : others) EXPECT_FALSE(WindowImplBase::IsStaticControlClass(name)) << name;
    EXPECT_FALSE(WindowImplBase::IsStaticControlClass(nullptr));
    DestroyWindow(hwnd);
}

TEST_F(WindowImplBaseTest, ALabelUnderANonStaticAncestorDoesNotDrag) {
    // A tile layout is not in the static list: its children never drag.
    TestWindow window(L"<Window size=\"200,100\" caption=\"0,0,0,-1\"><VerticalLayout>"
                      L"<TileLayout name=\"tiles\" columns=\"1\"><TestLabel name=\"tile\" height=\"50\"/></TileLayout>"
                      L"</VerticalLayout></Window>");
    HWND hwnd = window.CreateAt(kX, kY, 200, 100);
    ASSERT_NE(hwnd, nullptr);
    window.ShowAndPaint();
    CControlUI* tile = window.Find(L"tile");
    ASSERT_NE(tile, nullptr);
    // The control itself is a label, which counts as static, so the false answer has to come from
    // the tile layout above it.
    EXPECT_FALSE(window.IsOverStaticControl(tile));
    const RECT pos = tile->GetPos();
    // The caption covers the whole height here, so this point is inside the drag area. Only the
    // check of the ancestors turns the answer from HTCAPTION into HTCLIENT.
    EXPECT_EQ(HitTest(hwnd, (pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2), HTCLIENT);
    DestroyWindow(hwnd);
}

TEST_F(WindowImplBaseTest, MinMaxInfoUsesTheWorkAreaAndTheSkinsTrackSizes) {
    // The two maximum values differ in kind on purpose: 0 sets no limit for the width, while 500
    // limits the height. Each axis is decided separately.
    TestWindow window(L"<Window size=\"300,200\" mininfo=\"200,150\" maxinfo=\"0,500\"><VerticalLayout/></Window>");
    HWND hwnd = window.CreateAt(kX, kY, kWidth, kHeight);
    ASSERT_NE(hwnd, nullptr);
    RECT work = {};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    // Starts zeroed and goes straight to the window, without the defaults that the system fills in
    // when it sends this message itself. The nonzero sizes checked below must therefore have been
    // written by the window.
    MINMAXINFO info = {};
    SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMaxPosition.x, work.left);
    EXPECT_EQ(info.ptMaxPosition.y, work.top);
    EXPECT_EQ(info.ptMaxSize.x, work.right - work.left);
    EXPECT_EQ(info.ptMaxSize.y, work.bottom - work.top);
    EXPECT_EQ(info.ptMaxTrackSize.x, work.right - work.left);  // 0: the work area
    EXPECT_EQ(info.ptMaxTrackSize.y, 500);
    EXPECT_EQ(info.ptMinTrackSize.x, 200);
    EXPECT_EQ(info.ptMinTrackSize.y, 150);
    DestroyWindow(hwnd);
}

TEST_F(WindowImplBaseTest, SysCloseWithTheSystemsLowBitsBecomesWmClose) {
    TestWindow window(CaptionSkin(L"0,0,0,0"));
    window.RecordSavedProcedure();
    HWND hwnd = window.CreateAt(kX, kY, kWidth, kHeight);
    ASSERT_NE(hwnd, nullptr);
    // Other commands go to the saved procedure with their low bits.
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_MINIMIZE | 0x2, 0);
    ASSERT_EQ(windowtest::SavedProcedureSysCommands().size(), 1u);
    // SC_MINIMIZE is 0xF020, so 0xF022 has to arrive unchanged. The low bits may be masked off to
    // compare commands, but not in the value passed on.
    EXPECT_EQ(windowtest::SavedProcedureSysCommands()[0], static_cast<WPARAM>(SC_MINIMIZE | 0x2));
    // The recording procedure also has to carry the command out, or the window would not be
    // minimised.
    EXPECT_TRUE(IsIconic(hwnd));
    ShowWindow(hwnd, SW_RESTORE);
    // The low four bits are the system's own (SC_CLOSE | 2 as a menu sends
    // it): still a close, answered with a sent WM_CLOSE, not by the saved
    // procedure.
    EXPECT_EQ(SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE | 0x2, 0), 0);
    // Still one entry: neither the ShowWindow restore nor the close went through the saved
    // procedure.
    EXPECT_EQ(windowtest::SavedProcedureSysCommands().size(), 1u);
    EXPECT_EQ(window.closeCount, 1);
    // The close is sent and not posted, so the window is already gone when SendMessageW returns.
    // That is why this test has no DestroyWindow at its end.
    EXPECT_FALSE(IsWindow(hwnd));  // WM_CLOSE declined: the default destroys the window
    EXPECT_EQ(window.destroyedCount, 1);
}

TEST_F(WindowImplBaseTest, SysCommandsSwapTheMaximiseAndRestoreButtons) {
    TestWindow window(L"<Window size=\"300,200\"><HorizontalLayout>"
                      L"<TestButton name=\"maxbtn\" width=\"20\"/><TestButton name=\"restorebtn\" width=\"20\" "
                      L"visible=\"false\"/></HorizontalLayout></Window>");
    HWND hwnd = window.CreateAt(kX, kY, kWidth, kHeight);
    ASSERT_NE(hwnd, nullptr);
    window.ShowAndPaint();
    CControlUI* maxButton = window.Find(L"maxbtn");
    CControlUI* restoreButton = window.Find(L"restorebtn");
    ASSERT_TRUE(maxButton && restoreButton);
    // The buttons are swapped by the system command and not by the click itself, so the restore
    // sent directly below has to swap them back as well.
    window.Manager().SendNotify(maxButton, L"click");  // sends SC_MAXIMIZE
    EXPECT_TRUE(IsZoomed(hwnd));
    EXPECT_FALSE(maxButton->IsVisible());
    EXPECT_TRUE(restoreButton->IsVisible());
    // Low bits are set here too (0xF122 for SC_RESTORE 0xF120). Comparing the raw value would
    // restore the window but leave the wrong button showing.
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE | 0x2, 0);
    EXPECT_FALSE(IsZoomed(hwnd));
    EXPECT_TRUE(maxButton->IsVisible());
    EXPECT_FALSE(restoreButton->IsVisible());
    DestroyWindow(hwnd);
}

TEST_F(WindowImplBaseTest, SizeSetsAPlainRegionOnePixelBeyondTheWindowWithRoundCornerZero) {
    TestWindow window(L"<Window size=\"300,200\" roundcorner=\"0,0\"><VerticalLayout/></Window>");
    HWND hwnd = window.CreateAt(kX, kY, kWidth, kHeight);
    ASSERT_NE(hwnd, nullptr);
    // GetWindowRgn copies into a region that must already exist, so an empty one is made first.
    // The copy belongs to the test and is deleted at the end; the window's own region is not
    // touched.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(hwnd, region), ERROR);
    RECT box = {};
    // SIMPLEREGION means a single rectangle, so a zero corner leaves no rounding at all.
    EXPECT_EQ(GetRgnBox(region, &box), SIMPLEREGION);
    // CreateRoundRectRgn leaves out its right and bottom edge: the region
    // made to (width + 1, height + 1) covers exactly the whole window.
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, kWidth);
    EXPECT_EQ(box.bottom, kHeight);
    // The last pixel is the one lost if the region is made without the extra one in width and
    // height.
    EXPECT_TRUE(PtInRegion(region, kWidth - 1, kHeight - 1));
    EXPECT_TRUE(PtInRegion(region, 0, 0));

    // A new size gives a new region.
    SetWindowPos(hwnd, nullptr, 0, 0, 250, 120, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The same handle is used again, because GetWindowRgn replaces its old contents. The resize
    // has to have set the new region by the time SetWindowPos returns.
    ASSERT_NE(GetWindowRgn(hwnd, region), ERROR);
    GetRgnBox(region, &box);
    EXPECT_EQ(box.right, 250);
    EXPECT_EQ(box.bottom, 120);
    DeleteObject(region);
    DestroyWindow(hwnd);
}

TEST_F(WindowImplBaseTest, ARoundCornerCutsTheCorners) {
    TestWindow window(L"<Window size=\"300,200\" roundcorner=\"20,20\"><VerticalLayout/></Window>");
    HWND hwnd = window.CreateAt(kX, kY, kWidth, kHeight);
    ASSERT_NE(hwnd, nullptr);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(hwnd, region), ERROR);
    // A 20 x 20 corner ellipse has a radius of 10, so the outermost corner pixels fall outside the
    // curve, while the middle of the top edge stays inside.
    EXPECT_FALSE(PtInRegion(region, 0, 0));
    EXPECT_FALSE(PtInRegion(region, kWidth - 1, kHeight - 1));
    EXPECT_TRUE(PtInRegion(region, kWidth / 2, 0));
    EXPECT_TRUE(PtInRegion(region, kWidth / 2, kHeight / 2));
    DeleteObject(region);
    DestroyWindow(hwnd);
}

TEST_F(WindowImplBaseTest, ARegionIsDeletedOnlyWhenTheWindowRefusesIt) {
    TestWindow window(L"<Window size=\"100,60\"><VerticalLayout/></Window>");
    HWND hwnd = window.CreateAt(kX, kY, 100, 60);
    ASSERT_NE(hwnd, nullptr);
    // The size passed is 80 x 40 on a 100 x 60 window, so the box read back shows that the
    // arguments are used and not the window's real size.
    EXPECT_TRUE(WindowImplBase::ApplyWindowRegion(hwnd, 80, 40, SIZE{0, 0}));
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(hwnd, region), ERROR);
    RECT box = {};
    GetRgnBox(region, &box);
    EXPECT_EQ(box.right, 80);
    EXPECT_EQ(box.bottom, 40);
    DeleteObject(region);
    // Taken: the window shows it.
    HRGN taken = CreateRectRgn(0, 0, 50, 30);
    // Once the window accepts a region, the system owns it. The handle must not be used or deleted
    // after this, so the test reads the region back through a copy of its own.
    EXPECT_TRUE(WindowImplBase::SetWindowRegion(hwnd, taken));
    HRGN shown = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(hwnd, shown), ERROR);
    GetRgnBox(shown, &box);
    EXPECT_EQ(box.right, 50);
    DeleteObject(shown);
    // Refused (the handle names no window any more): freed here, not leaked.
    DestroyWindow(hwnd);
    HRGN refused = CreateRectRgn(0, 0, 10, 10);
    // GetObjectType gives OBJ_REGION for a live region and 0 for a handle that is no longer valid.
    // Checking it before the call is what gives the 0 afterwards its meaning.
    ASSERT_EQ(GetObjectType(refused), static_cast<DWORD>(OBJ_REGION));
    EXPECT_FALSE(WindowImplBase::SetWindowRegion(hwnd, refused));
    EXPECT_EQ(GetObjectType(refused), 0u);
    // A null region has nothing to free and must simply give false. The window is already gone
    // here as well, so this does not cover a null region on a live window.
    EXPECT_FALSE(WindowImplBase::SetWindowRegion(hwnd, nullptr));
}

TEST_F(WindowImplBaseTest, EnterAndEscapeGoToOnDefaultKeyWithoutBeingConsumed) {
    TestWindow window(CaptionSkin(L"0,0,0,0"));
    HWND hwnd = window.CreateAt(kX, kY, kWidth, kHeight);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_TRUE(window.OnDefaultKey(VK_ESCAPE));
    EXPECT_FALSE(window.OnDefaultKey(VK_RETURN));
    // The two direct calls above were recorded too, so the list is emptied before the posted keys
    // are counted.
    window.defaultKeys.clear();
    skinuitest::PostKey(hwnd, VK_RETURN);
    skinuitest::PostKey(hwnd, VK_ESCAPE);
    skinuitest::PostKey(hwnd, 'A');
    skinuitest::PumpMessages();
    // Three keys are posted but only two are recorded here: A passes the filter without being
    // offered to OnDefaultKey.
    ASSERT_EQ(window.defaultKeys.size(), 2u);
    EXPECT_EQ(window.defaultKeys[0], static_cast<UINT>(VK_RETURN));
    EXPECT_EQ(window.defaultKeys[1], static_cast<UINT>(VK_ESCAPE));
    // The base filter leaves handled false: the keys still reach the window.
    ASSERT_EQ(window.keyDowns.size(), 3u);
    EXPECT_EQ(window.keyDowns[0], static_cast<UINT>(VK_RETURN));

    // An override that sets handled consumes them.
    window.consumeDefaultKeys = true;
    window.keyDowns.clear();
    skinuitest::PostKey(hwnd, VK_ESCAPE);
    skinuitest::PostKey(hwnd, 'B');
    skinuitest::PumpMessages();
    // Escape stops at the filter, and only B, which is not a default key, reaches the window.
    ASSERT_EQ(window.keyDowns.size(), 1u);
    EXPECT_EQ(window.keyDowns[0], static_cast<UINT>('B'));
    bool handled = false;
    // The qualified name calls the base version directly, past any override in TestWindow. The 1
    // is the true that OnDefaultKey gives for Escape, while handled stays false, so the result
    // alone does not consume the key.
    EXPECT_EQ(window.WindowImplBase::MessageHandler(WM_KEYDOWN, VK_ESCAPE, 0, handled), 1);
    EXPECT_FALSE(handled);
    // The filter looks at key-down messages only: the same code in a WM_CHAR gives 0.
    EXPECT_EQ(window.WindowImplBase::MessageHandler(WM_CHAR, VK_ESCAPE, 0, handled), 0);
    DestroyWindow(hwnd);
}

TEST_F(WindowImplBaseTest, NonClientMessagesAreAnsweredByTheWindow) {
    TestWindow window(CaptionSkin(L"0,0,0,0"));
    HWND hwnd = window.CreateAt(kX, kY, kWidth, kHeight);
    ASSERT_NE(hwnd, nullptr);
    // For a deactivation, TRUE lets the system go on with the change, while FALSE would refuse it.
    // For an activation the system ignores the result.
    EXPECT_EQ(SendMessageW(hwnd, WM_NCACTIVATE, FALSE, 0), TRUE);
    EXPECT_EQ(SendMessageW(hwnd, WM_NCACTIVATE, TRUE, 0), FALSE);
    RECT rc = {10, 10, 110, 60};
    // With FALSE the message carries a single rectangle, the proposed window area, and expects the
    // client area back in it. Leaving it unchanged makes the client area fill the whole window.
    EXPECT_EQ(SendMessageW(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rc)), 0);
    EXPECT_EQ(rc.left, 10);  // untouched: no frame
    EXPECT_EQ(rc.right, 110);
    EXPECT_EQ(SendMessageW(hwnd, WM_NCPAINT, 1, 0), 0);
    DestroyWindow(hwnd);
}

TEST_F(WindowImplBaseTest, AWindowWhoseObjectEndsFirstNoLongerReachesIt) {
    // Made on the heap so that the object can end while its window still exists, the reverse of
    // the usual order in these tests.
    TestWindow* window = new TestWindow(CaptionSkin(L"0,0,0,40"));
    HWND hwnd = window->CreateAt(kX, kY, kWidth, kHeight);
    ASSERT_NE(hwnd, nullptr);
    window->ShowAndPaint();
    delete window;
    ASSERT_TRUE(IsWindow(hwnd));
    // The cleared user data is what keeps later messages from reaching the deleted object. If the
    // address stayed there, the paint forced below would run on freed memory.
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 0);
    // The window's messages go to DefWindowProcW now: nothing crashes, a
    // hit test is the default one.
    EXPECT_EQ(SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(kX + 5, kY + 5)), HTCLIENT);
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
    skinuitest::PumpMessages();
    // Deleting the object did not destroy the window, so the test has to do it through the handle.
    EXPECT_TRUE(DestroyWindow(hwnd));
}

// ---- a window whose object deletes itself with the window ------------------

TEST_F(WindowImplBaseTest, AWindowClosedInsideTheSystemsMoveLoopIsNotTouchedAfterwards) {
    // The count is static and carries over from other tests, so only its growth by one is
    // meaningful.
    const int deletedBefore = windowtest::SelfDeletingWindow::DeletedCount();
    // The object deletes itself together with its window, so the test neither deletes it nor uses
    // the pointer after the message below; only the handle and the static count are read.
    windowtest::SelfDeletingWindow* window = new windowtest::SelfDeletingWindow(CaptionSkin(L"0,0,0,40"));
    window->SetSavedProcedure(windowtest::MoveLoopSavedProcedure);
    HWND hwnd = window->CreateAt(kX, kY, kWidth, kHeight);
    ASSERT_NE(hwnd, nullptr);
    // A close posted while the user drags the window by its caption: the
    // move loop dispatches it, the window goes and its object deletes itself.
    window->Close(3);
    // SC_MOVE | HTCAPTION is 0xF012, a move with the caption's hit code in the low bits. When the
    // saved procedure returns, the object is gone, so the code after that call must not touch its
    // members.
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(windowtest::SelfDeletingWindow::DeletedCount(), deletedBefore + 1);
}

TEST_F(WindowImplBaseTest, AHandlerThatDestroysTheWindowAndDeclinesEndsTheMessageThere) {
    const int deletedBefore = windowtest::SelfDeletingWindow::DeletedCount();
    windowtest::SelfDeletingWindow* window = new windowtest::SelfDeletingWindow(CaptionSkin(L"0,0,0,40"));
    window->destroyOnKey = VK_F5;
    HWND hwnd = window->CreateAt(kX, kY, kWidth, kHeight);
    ASSERT_NE(hwnd, nullptr);
    // The object is deleted while its own handler is still on the call stack. Having declined, the
    // handler would normally pass the key on, but no object or window is left to continue with, so
    // the answer is 0.
    EXPECT_EQ(SendMessageW(hwnd, WM_KEYDOWN, VK_F5, 0), 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(windowtest::SelfDeletingWindow::DeletedCount(), deletedBefore + 1);
}

namespace {

// A window that answers WM_DESTROY itself, so its paint manager never sees it.
class DestroyHandlingWindow : public TestWindow {
public:
    using TestWindow::TestWindow;

protected:
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, bool& handled) override {
        // Setting handled ends the processing of WM_DESTROY here. Any cleanup that hangs on the
        // manager seeing that message is skipped, which is the case the next test needs.
        handled = true;
        return 0;
    }
};

}  // namespace

TEST_F(WindowImplBaseTest, TheDropRegistrationEndsWithTheWindowEvenWhenItsDestroyIsHandled) {
    // OLE has to be initialised on this thread before a window can be registered as a drop target.
    // SUCCEEDED also accepts S_FALSE, the answer when it was initialised already.
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    {
        // The inner block ends the window object before OleUninitialize runs, so nothing in its
        // destructor happens after OLE is shut down.
        DestroyHandlingWindow window(CaptionSkin(L"0,0,0,40"));
        HWND hwnd = window.CreateAt(kX, kY, kWidth, kHeight);
        ASSERT_NE(hwnd, nullptr);
        // Creation alone has registered the window. Without this check, the false expected after
        // the destroy could also mean that it was never registered.
        EXPECT_TRUE(window.Manager().IsDropWindowRegistered());
        // The registration is checked while the object still lives, so it has to end with the
        // window and not in the object's destructor.
        DestroyWindow(hwnd);
        EXPECT_EQ(window.destroyedCount, 1);
        // OLE holds no reference to the manager once its window is gone.
        EXPECT_FALSE(window.Manager().IsDropWindowRegistered());
    }
    // Balances the successful OleInitialize above; OLE counts the calls for each thread.
    OleUninitialize();
}
