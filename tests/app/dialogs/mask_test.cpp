// The mask window over the main window: its buttons forwarded to the owner,
// the redeem tip and its timer, the close button's two places, and the two
// windows moving as one.
#include <gtest/gtest.h>

#include "app/dialogs/mask_wnd.h"
#include "app/main_window/window_messages.h"
#include "tests/app/dialogs/dialogs_b_fixture.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/controls/label.h"

using dialogstest::OwnerWindow;
using Message = dialogstest::OwnerWindow::Message;

namespace {

// Ties a mask to a recording owner window in both directions. The members' order matters: the mask
// object goes before the owner, and the watchdog, made first, outlasts both.
class MaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialogstest::UseProgramSkin();
        // As the main window makes it with its first download page.
        RECT rc = {};
        ::GetWindowRect(m_owner.Get(), &rc);
        // The mask starts at the owner's top-left corner, so the two are already aligned before a
        // test moves one of them.
        ASSERT_NE(nullptr, m_mask.Create(m_owner.Get(), L"ixo_mask", 0x80B, 0, rc.left, rc.top, 640, 300));
        m_mask.ShowCloseButton(true);
        m_mask.SetOwnerWindow(m_owner.Get());
        // Possible only after Create, which makes the handle. SetOwnerWindow gives the mask its
        // way to the owner, and this gives the owner its way back; the test of moving both needs
        // the two.
        m_owner.SetFollower(m_mask.GetHWND());
        m_mask.ShowWindow(true, true);
        dialogstest::Layout(m_mask.GetHWND());
    }
    void TearDown() override
    {
        // One test destroys the window itself, hence the check. Pumping afterwards clears messages
        // that would otherwise reach the next test on this thread.
        if (m_mask.GetHWND()) ::DestroyWindow(m_mask.GetHWND());
        skinuitest::PumpMessages();
    }

    SkinUI::CControlUI* Find(const wchar_t* name) { return m_mask.GetPaintManager().FindControl(name); }
    // The tip is three controls that have to appear and vanish together. The background's state is
    // the answer, and the other two are checked against it at each call.
    bool TipShown()
    {
        const bool shown = Find(L"lbl_tips_bkg")->IsVisible();
        EXPECT_EQ(shown, Find(L"lbl_tips")->IsVisible());
        EXPECT_EQ(shown, Find(L"btn_close_tip")->IsVisible());
        return shown;
    }
    std::wstring TipText() { return Find(L"lbl_tips")->GetText().GetData(); }
    POINT TopLeft(HWND hwnd)
    {
        RECT rc = {};
        ::GetWindowRect(hwnd, &rc);
        return {rc.left, rc.top};
    }

    skinuitest::Watchdog m_dog{30000, "mask test"};
    OwnerWindow m_owner;
    CMaskWnd m_mask;
};

// The coordinates are compared one by one, as POINT has no comparison of its own and a failure
// then names the one that is off.
void ExpectAt(POINT expected, POINT actual, const char* what)
{
    EXPECT_EQ(expected.x, actual.x) << what;
    EXPECT_EQ(expected.y, actual.y) << what;
}

TEST_F(MaskTest, ItsButtonsAreSentToTheOwnerAndTheMaskStays)
{
    // Pins the numbers, so that renumbering a message fails here. Both lie above WM_APP (0x8000),
    // the range from which the owner window records.
    EXPECT_EQ(0x8069u, WM_MASK_MINIMIZE);
    EXPECT_EQ(0x806Cu, WM_MASK_CLOSE);
    const struct {
        const wchar_t* button;
        UINT message;
    } cases[] = {{L"btn_minimal", WM_MASK_MINIMIZE}, {L"btn_close", WM_MASK_CLOSE}};
    for (const auto& c : cases) {
        // Emptied for each button, so the comparison below demands exactly one message from this
        // click, with both parameters zero.
        m_owner.messages.clear();
        dialogstest::Click(m_mask, c.button);
        skinuitest::PumpMessages();
        EXPECT_EQ((std::vector<Message>{{c.message, 0, 0}}), m_owner.messages) << c.message;
        EXPECT_TRUE(::IsWindowVisible(m_mask.GetHWND()));
    }
}

TEST_F(MaskTest, EscapeDoesNothingAndAltF4IsTheOwnersCloseCommand)
{
    skinuitest::PostKey(m_mask.GetHWND(), VK_ESCAPE);
    skinuitest::PumpMessages();
    EXPECT_TRUE(::IsWindowVisible(m_mask.GetHWND()));
    EXPECT_TRUE(m_owner.messages.empty());

    dialogstest::PostAltF4(m_mask.GetHWND());
    skinuitest::PumpMessages();
    EXPECT_TRUE(::IsWindowVisible(m_mask.GetHWND()));
    // The owner records the command without acting on it. That the mask is still visible therefore
    // shows that Alt+F4 did not close the mask itself.
    EXPECT_EQ((std::vector<Message>{{WM_SYSCOMMAND, SC_CLOSE, 0}}), m_owner.messages);
}

TEST_F(MaskTest, TheRedeemTipShowsItsTextUntilItsTimerOrItsCloseButton)
{
    EXPECT_FALSE(TipShown());
    // The text comes in as UTF-8: the two bytes C3 BC must arrive in the label as the single
    // character U+00FC.
    m_mask.PopRedeemTips("Die Vorteile f\xC3\xBCr Sie sind bereits vergeben.");
    EXPECT_TRUE(TipShown());
    EXPECT_EQ(L"Die Vorteile f\u00FCr Sie sind bereits vergeben.", TipText());
    EXPECT_NE(0u, static_cast<SkinUI::CLabelUI*>(Find(L"lbl_tips"))->GetTextStyle() & DT_WORDBREAK);

    // Another timer of the window leaves the tip; the tip's own hides it and ends.
    ::SendMessageW(m_mask.GetHWND(), WM_TIMER, 2, 0);
    EXPECT_TRUE(TipShown());
    ::SendMessageW(m_mask.GetHWND(), WM_TIMER, CMaskWnd::TIMERID_REDEEM_TIP, 0);
    EXPECT_FALSE(TipShown());
    // KillTimer fails when there is no such timer, so this shows that the tick which hid the tip
    // also stopped it.
    EXPECT_FALSE(::KillTimer(m_mask.GetHWND(), CMaskWnd::TIMERID_REDEEM_TIP));

    m_mask.PopRedeemTips("Try again later.");
    dialogstest::Click(m_mask, L"btn_close_tip");
    EXPECT_FALSE(TipShown());
    EXPECT_TRUE(m_owner.messages.empty());
}

TEST_F(MaskTest, EachTipStartsTheFifteenSecondsAgainWithItsOwnText)
{
    m_mask.PopRedeemTips("first");
    // Success proves that the first tip had set its timer. It also removes it, so the next tip has
    // to set a new one.
    EXPECT_TRUE(::KillTimer(m_mask.GetHWND(), CMaskWnd::TIMERID_REDEEM_TIP));
    m_mask.PopRedeemTips("first");
    // Setting a timer again under the same id replaces the old one, so two tips in a row still
    // leave a single period running.
    m_mask.PopRedeemTips("second");
    EXPECT_TRUE(TipShown());
    EXPECT_EQ(L"second", TipText());
    // One period is running: its tick hides the tip and stops it.
    ::SendMessageW(m_mask.GetHWND(), WM_TIMER, CMaskWnd::TIMERID_REDEEM_TIP, 0);
    EXPECT_FALSE(TipShown());
    EXPECT_FALSE(::KillTimer(m_mask.GetHWND(), CMaskWnd::TIMERID_REDEEM_TIP));
    EXPECT_EQ(15000u, CMaskWnd::kRedeemTipMs);
}

TEST_F(MaskTest, TheMinimiseButtonTakesTheCloseButtonsPlaceWhenThatIsHidden)
{
    // Hidden, shown and hidden again, so the way back is tested as well. The shift is 568 - 536 =
    // 32 pixels: the button's 24 and a gap of 8.
    const struct {
        bool show;
        int minimalX;
    } cases[] = {{false, 568}, {true, 536}, {false, 568}};
    for (const auto& c : cases) {
        m_mask.ShowCloseButton(c.show);
        // The places are worked out when the window is laid out, so they are read after this.
        dialogstest::Layout(m_mask.GetHWND());
        const RECT minimal = Find(L"btn_minimal")->GetPos();
        const RECT close = Find(L"btn_close")->GetPos();
        EXPECT_EQ(c.minimalX, minimal.left) << c.show;
        EXPECT_EQ(4, minimal.top) << c.show;
        EXPECT_EQ(24, minimal.right - minimal.left);
        EXPECT_EQ(c.show, Find(L"btn_close")->IsVisible());
        // The close button keeps its place even while it is hidden.
        EXPECT_EQ(568, close.left);
        EXPECT_EQ(4, close.top);
    }
}

TEST_F(MaskTest, TheMaskAndTheMainWindowMoveAsOne)
{
    const POINT ownerMoved = {130, 90};
    // Each window moves the other, so the owner's moves are counted: more than two for one change
    // would mean that they keep answering each other.
    m_owner.moves = 0;
    ::SetWindowPos(m_owner.Get(), nullptr, ownerMoved.x, ownerMoved.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ExpectAt(ownerMoved, TopLeft(m_mask.GetHWND()), "the mask follows the owner");
    EXPECT_LE(m_owner.moves, 2);

    // As a drag of the mask ends: the owner goes to the mask's corner.
    const POINT maskMoved = {70, 150};
    m_owner.moves = 0;
    ::SetWindowPos(m_mask.GetHWND(), nullptr, maskMoved.x, maskMoved.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ExpectAt(maskMoved, TopLeft(m_owner.Get()), "the owner follows the mask");
    // The owner's own move sends the mask to the owner's corner; as that is where the mask already
    // is, it must not shift.
    ExpectAt(maskMoved, TopLeft(m_mask.GetHWND()), "the mask stays where it was dragged");
    EXPECT_LE(m_owner.moves, 2);
}

TEST_F(MaskTest, ItsEmptySurfaceDragsAndItsButtonsAreClientArea)
{
    // The tip has to be up and laid out first, or its close button would have no place to be
    // tested.
    m_mask.PopRedeemTips("tip");
    dialogstest::Layout(m_mask.GetHWND());
    EXPECT_EQ(HTCAPTION, dialogstest::HitTest(m_mask.GetHWND(), {300, 250}));
    EXPECT_EQ(HTCAPTION, dialogstest::HitTest(m_mask.GetHWND(), {10, 10}));
    for (const wchar_t* button : {L"btn_minimal", L"btn_close", L"btn_close_tip"})
        EXPECT_EQ(HTCLIENT, dialogstest::HitTest(m_mask.GetHWND(), dialogstest::CenterOf(Find(button))));
}

// Only its owner ends the mask: a close request from outside (taskkill
// without /F sends WM_CLOSE to every top-level window) is ignored, and the
// owner, which gets its own, is not told twice.
TEST_F(MaskTest, ACloseMessageLeavesTheMask)
{
    ::SendMessageW(m_mask.GetHWND(), WM_CLOSE, 0, 0);
    ::PostMessageW(m_mask.GetHWND(), WM_CLOSE, 0, 0);
    // Delivers the posted request; the one sent before it was handled at once, so both ways of
    // arriving are covered.
    skinuitest::PumpMessages();
    ASSERT_NE(nullptr, m_mask.GetHWND());
    EXPECT_TRUE(::IsWindowVisible(m_mask.GetHWND()));
    EXPECT_TRUE(Find(L"btn_minimal")->IsVisible());
    EXPECT_TRUE(m_owner.messages.empty());
}

TEST_F(MaskTest, ATipAfterTheWindowIsGoneChangesNothing)
{
    ::DestroyWindow(m_mask.GetHWND());
    // The object outlives its window and has to report no handle, which is how the calls below can
    // tell that nothing is left to change.
    ASSERT_EQ(nullptr, m_mask.GetHWND());
    m_mask.PopRedeemTips("late");
    m_mask.ShowRedeemTip(true);
    m_mask.ShowCloseButton(false);
    EXPECT_TRUE(m_owner.messages.empty());
}

TEST_F(MaskTest, PictureWithTheTip)
{
    m_mask.PopRedeemTips("The benefits could not be claimed. Please try again later.");
    // On the colour of the main window under it.
    dialogstest::SavePicture(m_mask.GetHWND(), "dialog_mask.png", 0xFFF5F7FAu);
}

}  // namespace
