/*
 * Checks option buttons and check boxes by the notifications they send, the state they hold, the
 * groups they join and the colours they paint. Most tests share a fixture that builds one window,
 * simulates mouse input and compares the recorded notifications as an exact sequence, so the
 * records must be cleared before the step under test. The groups belong to the paint manager and
 * are looked up by name; options enter and leave them through attributes, SetGroup and
 * destruction. The last two tests build windows of their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/controls/check_box.h"
#include "uiframework/controls/option.h"
#include "uiframework/core/controls/container.h"

using namespace SkinUI;
using skinuitest::ControlWindow;
using skinuitest::PixelCanvas;
using skinuitest::TRecord;

namespace {

// The helpers spell out the expected record as event, sender and state, so that a whole sequence
// can be compared in one line.
const TRecord Click(const wchar_t* sender) { return {L"notify click", sender, 0}; }
// The state is 0 for plain options whether they were switched on or off; check boxes pass 1 for
// checked and 0 for unchecked.
const TRecord Changed(const wchar_t* sender, WPARAM state = 0) { return {L"notify selectchanged", sender, state}; }
const TRecord CheckClick(const wchar_t* sender) { return {L"notify checkclick", sender, 0}; }

// Three options of one group (the first selected by the skin), one option
// without group, and check boxes with and without auto-check.
const wchar_t kSkin[] =
    L"<Window><VerticalLayout>"
    L"<Option name=\"a\" group=\"g\" selected=\"true\" height=\"20\"/>"
    L"<Option name=\"b\" group=\"g\" height=\"20\"/>"
    L"<Option name=\"c\" group=\"g\" height=\"20\"/>"
    L"<Option name=\"solo\" height=\"20\"/>"
    L"<CheckBox name=\"auto\" EnableAutoCheck=\"true\" height=\"20\"/>"
    L"<CheckBox name=\"plain\" height=\"20\"/>"
    L"<Control/></VerticalLayout></Window>";

// The members are constructed in the order of their declaration, so the watchdog already runs
// while the window is built and still runs while it is destroyed.
class OptionTest : public ::testing::Test {
protected:
    OptionTest() : m_dog(20000, "option test"), m_window(kSkin, 200, 160) {}
    void SetUp() override {
        // This sits in SetUp because a fatal assertion cannot be used in a constructor. If it
        // fails, the test body is skipped.
        ASSERT_TRUE(m_window.IsBuilt());
        // Focus and window events are filtered out, since the tests compare complete sequences and
        // would otherwise fail on them.
        m_window.Ignore({L"setfocus", L"killfocus", L"windowinit", L"windowsize"});
    }
    COptionUI* Option(const wchar_t* name) { return m_window.Find<COptionUI>(name); }

    skinuitest::Watchdog m_dog;
    ControlWindow m_window;
};

// The filter of SetUp is lifted first. Comparing the front record then shows that the selection
// was reported ahead of everything else recorded while the window came up.
TEST_F(OptionTest, SelectedInTheSkinNotifiesWhileBuilt) {
    m_window.Ignore({});
    EXPECT_TRUE(Option(L"a")->IsSelected());
    EXPECT_EQ(static_cast<UINT>(StateSelected), Option(L"a")->GetButtonState());
    const std::vector<TRecord>& records = m_window.Notes().Records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(Changed(L"a"), records.front());
    ASSERT_NE(nullptr, m_window.Manager().GetOptionGroup(L"g"));
    // Options a, b and c are members; "solo" has no group attribute and is not counted.
    EXPECT_EQ(3, m_window.Manager().GetOptionGroup(L"g")->GetSize());
}

TEST_F(OptionTest, AGroupSendsOneSelectChangedFromTheNewOption) {
    m_window.Notes().Clear();
    m_window.Click(L"b");
    // The click is reported before the change. Option a loses its selection without a record of
    // its own, so a listener learns of the switch from the new option alone.
    EXPECT_RECORDS(m_window.Notes(), {Click(L"b"), Changed(L"b")});
    EXPECT_FALSE(Option(L"a")->IsSelected());
    EXPECT_TRUE(Option(L"b")->IsSelected());
    EXPECT_FALSE(Option(L"c")->IsSelected());

    // A selected option stays selected and only clicks.
    m_window.Notes().Clear();
    m_window.Click(L"b");
    EXPECT_RECORDS(m_window.Notes(), {Click(L"b")});
    EXPECT_TRUE(Option(L"b")->IsSelected());

    // Selecting in code deselects the others as a click does.
    m_window.Notes().Clear();
    // With false as the second argument the selection changes and the group follows, but no
    // notification is sent.
    Option(L"c")->SetSelected(true, false);
    EXPECT_RECORDS(m_window.Notes(), {});
    EXPECT_FALSE(Option(L"b")->IsSelected());
    EXPECT_TRUE(Option(L"c")->IsSelected());
}

// Two clicks switch the option on and off again. Both changes carry state 0, so a listener has to
// ask the option for its state.
TEST_F(OptionTest, AnOptionWithoutGroupToggles) {
    m_window.Notes().Clear();
    m_window.Click(L"solo");
    m_window.Click(L"solo");
    EXPECT_RECORDS(m_window.Notes(), {Click(L"solo"), Changed(L"solo"), Click(L"solo"), Changed(L"solo")});
    EXPECT_FALSE(Option(L"solo")->IsSelected());
}

TEST_F(OptionTest, GroupMembershipFollowsSetGroupAndDestruction) {
    CPaintManagerUI& pm = m_window.Manager();
    // The group sizes trace each move: g grows from 3 to 4, then falls back to 3 while h appears
    // with 1 member.
    Option(L"solo")->SetGroup(L"g");
    EXPECT_EQ(4, pm.GetOptionGroup(L"g")->GetSize());
    Option(L"solo")->SetGroup(L"h");
    EXPECT_EQ(3, pm.GetOptionGroup(L"g")->GetSize());
    EXPECT_EQ(1, pm.GetOptionGroup(L"h")->GetSize());
    Option(L"solo")->SetGroup(nullptr);
    // A group whose last member leaves is removed from the manager, so the lookup gives null and
    // not an empty group.
    EXPECT_EQ(nullptr, pm.GetOptionGroup(L"h"));
    CContainerUI* root = static_cast<CContainerUI*>(m_window.Root()->GetInterface(L"Container"));
    ASSERT_NE(nullptr, root);
    // Option c is a direct child of the root container, which removes it and deletes it, possibly
    // not until messages are pumped. Its pointer must not be used after this line.
    ASSERT_TRUE(root->Remove(Option(L"c")));
    skinuitest::PumpMessages();  // a delayed deletion happens here
    EXPECT_EQ(2, pm.GetOptionGroup(L"g")->GetSize());
    // Selecting b makes the group go through its members, which would touch c if c had stayed
    // registered.
    m_window.Click(L"b");
    EXPECT_TRUE(Option(L"b")->IsSelected());
}

// The auto-check box changes on the press and reports selectchanged before checkclick, with no
// click record. The other box behaves like an option without group: click first, then the change.
TEST_F(OptionTest, CheckBoxesReportTheirStateAndAutoCheckOnThePress) {
    CCheckBoxUI* autoBox = m_window.Find<CCheckBoxUI>(L"auto");
    CCheckBoxUI* plainBox = m_window.Find<CCheckBoxUI>(L"plain");
    ASSERT_NE(nullptr, autoBox);
    ASSERT_NE(nullptr, plainBox);
    EXPECT_TRUE(autoBox->IsAutoCheck());
    EXPECT_FALSE(plainBox->IsAutoCheck());

    const POINT at = m_window.CenterOf(L"auto");
    // The pointer is moved onto the box before the records are cleared, so that the sequence below
    // holds the effect of the press alone.
    m_window.MouseMove(at);
    m_window.Notes().Clear();
    m_window.MouseDown(at);
    EXPECT_RECORDS(m_window.Notes(), {Changed(L"auto", 1), CheckClick(L"auto")});
    EXPECT_TRUE(autoBox->IsChecked());
    m_window.Notes().Clear();
    // The box already toggled on the press; a release that toggled again would undo it.
    m_window.MouseUp(at);
    EXPECT_RECORDS(m_window.Notes(), {});
    m_window.MouseDown(at);
    m_window.MouseUp(at);
    EXPECT_RECORDS(m_window.Notes(), {Changed(L"auto", 0), CheckClick(L"auto")});
    EXPECT_FALSE(autoBox->IsChecked());

    m_window.Notes().Clear();
    m_window.Click(L"plain");
    m_window.Click(L"plain");
    EXPECT_RECORDS(m_window.Notes(), {Click(L"plain"), Changed(L"plain", 1), Click(L"plain"), Changed(L"plain", 0)});

    m_window.Notes().Clear();
    plainBox->SetChecked(true);
    // Setting the state the box already has sends nothing, so three calls leave two records.
    plainBox->SetChecked(true);
    plainBox->SetChecked(false);
    EXPECT_RECORDS(m_window.Notes(), {Changed(L"plain", 1), Changed(L"plain", 0)});

    // A disabled auto-check box ignores the press.
    autoBox->SetEnabled(false);
    m_window.Notes().Clear();
    m_window.MouseDown(at);
    m_window.MouseUp(at);
    EXPECT_RECORDS(m_window.Notes(), {});
    EXPECT_FALSE(autoBox->IsChecked());
}

TEST(OptionGroupTest, ATreeDeletedBeforeItWasAttachedLeavesItsGroups) {
    skinuitest::Watchdog dog(20000, "option groups of a detached tree");
    ControlWindow window(L"<Window><VerticalLayout><Option name=\"kept\" group=\"g\"/></VerticalLayout></Window>", 100,
                         40);
    ASSERT_TRUE(window.IsBuilt());
    CPaintManagerUI& pm = window.Manager();
    // The builder lends the manager while it reads the attributes: the
    // options join the group then, and the tree is never attached.
    CDialogBuilder builder;
    CControlUI* loose = builder.Create(
        L"<Window><VerticalLayout><Option group=\"g\"/><Option group=\"g\"/></VerticalLayout></Window>", nullptr,
        nullptr, &pm);
    ASSERT_NE(nullptr, loose);
    // One option of the window and two of the loose tree make 3.
    ASSERT_EQ(3, pm.GetOptionGroup(L"g")->GetSize());
    // The tree was not attached to the window, so the test owns it and deletes it. The destructors
    // of its options must take them out of the group, although the manager was merely lent.
    delete loose;
    // The group itself survives, because "kept" is still a member.
    ASSERT_NE(nullptr, pm.GetOptionGroup(L"g"));
    EXPECT_EQ(1, pm.GetOptionGroup(L"g")->GetSize());
    // Selecting in the group reaches only live options.
    window.Click(L"kept");
    EXPECT_TRUE(window.Find<COptionUI>(L"kept")->IsSelected());
}

// Both options have the same normal colours, and "own" adds a pair for the selected state. The
// background is probed one pixel inside the corner, where the text does not reach.
TEST(OptionLookTest, SelectedOptionsPaintTheirOwnColoursAndKeepThemThroughDisabling) {
    skinuitest::Watchdog dog(20000, "option look");
    ControlWindow window(
        L"<Window><Font id=\"0\" name=\"Liberation Sans\" size=\"24\" bold=\"true\"/><VerticalLayout>"
        L"<Option name=\"plain\" height=\"40\" text=\"MM\" font=\"0\" bkcolor=\"#FF102030\" textcolor=\"#FFC00000\" "
        L"selected=\"true\"/>"
        L"<Option name=\"own\" height=\"40\" text=\"MM\" font=\"0\" bkcolor=\"#FF102030\" textcolor=\"#FFC00000\" "
        L"selectedbkcolor=\"#FF405060\" selectedtextcolor=\"#FF0000C0\"/>"
        L"</VerticalLayout></Window>",
        100, 80);
    ASSERT_TRUE(window.IsBuilt());
    COptionUI* own = window.Find<COptionUI>(L"own");
    const RECT plainRect = window.Find(L"plain")->GetPos();
    const RECT ownRect = own->GetPos();
    {
        PixelCanvas canvas(100, 80);
        window.PrintTo(canvas);
        // Selected without a selected background colour: no background at all.
        EXPECT_EQ(PixelCanvas::kSentinel, canvas.At(plainRect.left + 1, plainRect.top + 1));
        EXPECT_GT(canvas.CountColourInside(plainRect, 0xC00000), 10);
        // Not selected: the button's look.
        EXPECT_EQ(0x102030u, canvas.At(ownRect.left + 1, ownRect.top + 1) & 0xFFFFFF);
        EXPECT_GT(canvas.CountColourInside(ownRect, 0xC00000), 10);
    }
    own->SetSelected(true);
    // Switching off and on again must restore exactly StateSelected, with no disabled bit left
    // over and the selection not lost.
    own->SetEnabled(false);
    own->SetEnabled(true);
    EXPECT_EQ(static_cast<UINT>(StateSelected), own->GetButtonState());
    {
        PixelCanvas canvas(100, 80);
        window.PrintTo(canvas);
        EXPECT_EQ(0x405060u, canvas.At(ownRect.left + 1, ownRect.top + 1) & 0xFFFFFF);
        EXPECT_GT(canvas.CountColourInside(ownRect, 0x0000C0), 10);
        // No pixel of the normal text colour may remain, which shows that the selected colour
        // replaces it.
        EXPECT_EQ(0, canvas.CountColourInside(ownRect, 0xC00000));
    }
}

}  // namespace
