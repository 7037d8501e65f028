/*
 * Checks how a control reads attributes given as text: single name and value pairs, whole
 * name="value" lists, styles that a manager keeps under a name, and custom attributes. Plain
 * values are covered by one table, which runs once with a bare control and once with a control
 * tied to a manager, so each expectation must hold in both settings. The style tests share a
 * fixture that ties one control to one manager and unties it at the end. Further tests cover DPI
 * scaling, lists that break off at a defect, and the bounds on nesting, expansion and stored
 * pairs.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/uiframework/support/guarded_memory.h"
#include "tests/uiframework/support/log_capture.h"
#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/paint_manager.h"

using namespace SkinUI;

namespace {

// Copies the text into a std::wstring, so that the expectations compare characters and not
// pointers, and print both sides when they differ.
std::wstring Text(const CUIString& s) { return s.GetData(); }

// One attribute and what the control must hold afterwards. Every value is
// handed over as the last characters before an inaccessible page, so a
// reader that runs past the end of a short list crashes the test.
struct AttributeCase {
    // Printed through SCOPED_TRACE when a check fails, since the line number alone would not tell
    // which row was running.
    const char* what;
    // Applied from first to last. It is a vector of pairs and not a map because some rows give the
    // same key twice and test what the second value does to the first.
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    // Takes the control as non-const, since a check may set a further attribute and look again, as
    // the float TRUE row does.
    std::function<void(CControlUI&)> check;
};

// Each guarded copy lives for one SetAttribute call only. The checks run after that, so a control
// that kept the pointer instead of its own copy of the text would fail here as well.
void ApplyGuarded(CControlUI& control, const AttributeCase& c) {
    for (const auto& attribute : c.attributes) {
        skinuitest::GuardedWideText value(attribute.second);
        control.SetAttribute(attribute.first.c_str(), value.Text());
    }
}

const std::vector<AttributeCase>& GrammarCases() {
    // Built once and shared by both table tests. Rows that repeat a key show what carries over:
    // floatalign "center,vcenter" followed by "left" clears only the horizontal bit and leaves
    // vcenter, while "null center" first drops right and bottom and then sets center.
    static const std::vector<AttributeCase> cases = {
        {"pos with a negative left takes x from the right",
         {{L"pos", L"-1,10,40,30"}},
         [](CControlUI& c) {
             // A negative left makes x the right edge, 40, while the width is still right minus
             // left: 40 - (-1) = 41. The vertical pair is ordinary, so y is 10 and the height 30 -
             // 10 = 20.
             EXPECT_EQ(40, c.GetFixedXY().cx);
             EXPECT_EQ(10, c.GetFixedXY().cy);
             EXPECT_EQ(41, c.GetFixedWidth());
             EXPECT_EQ(20, c.GetFixedHeight());
         }},
        {"pos with a negative top takes y from the bottom",
         {{L"POS", L"5,-2,25,12"}},
         [](CControlUI& c) {
             // The same rule for the vertical pair: y becomes the bottom, 12, and the height is 12
             // - (-2) = 14. The key is in capitals here, so this row also fails if attribute names
             // stop ignoring case.
             EXPECT_EQ(5, c.GetFixedXY().cx);
             EXPECT_EQ(12, c.GetFixedXY().cy);
             EXPECT_EQ(20, c.GetFixedWidth());
             EXPECT_EQ(14, c.GetFixedHeight());
         }},
        {"a too short pos ends with its text",
         {{L"pos", L"5,6,25"}},
         [](CControlUI& c) {
             // The missing bottom lies above the top of 6, yet the expected height is 6 and not
             // -6: the size is the distance between the edges without its sign.
             EXPECT_EQ(5, c.GetFixedXY().cx);
             EXPECT_EQ(6, c.GetFixedXY().cy);
             EXPECT_EQ(20, c.GetFixedWidth());
             EXPECT_EQ(6, c.GetFixedHeight());  // bottom missing: 0
         }},
        {"pos with a trailing separator",
         {{L"pos", L"1,2,"}},
         [](CControlUI& c) {
             // Right and bottom are both missing and count as 0, so the distances to left 1 and
             // top 2 give a size of 1 by 2. The text ends directly after the comma, where a reader
             // that steps over the separator unchecked would hit the guarded page.
             EXPECT_EQ(1, c.GetFixedWidth());
             EXPECT_EQ(2, c.GetFixedHeight());
         }},
        {"float with fractions stores them and floats",
         {{L"float", L"0.1,0.2,0.5,1"}},
         [](CControlUI& c) {
             EXPECT_TRUE(c.IsFloat());
             EXPECT_DOUBLE_EQ(0.1, c.GetFloatPercent().left);
             EXPECT_DOUBLE_EQ(0.2, c.GetFloatPercent().top);
             EXPECT_DOUBLE_EQ(0.5, c.GetFloatPercent().right);
             EXPECT_DOUBLE_EQ(1.0, c.GetFloatPercent().bottom);
         }},
        {"a too short float list ends with its text",
         {{L"float", L"0.5,0.25"}},
         [](CControlUI& c) {
             EXPECT_TRUE(c.IsFloat());
             EXPECT_DOUBLE_EQ(0.5, c.GetFloatPercent().left);
             EXPECT_DOUBLE_EQ(0.25, c.GetFloatPercent().top);
             // A fraction that the list does not reach is 0, just as a missing edge is in pos.
             EXPECT_DOUBLE_EQ(0.0, c.GetFloatPercent().right);
         }},
        {"float TRUE floats without fractions, another word does not",
         {{L"float", L"TRUE"}},
         [](CControlUI& c) {
             EXPECT_TRUE(c.IsFloat());
             EXPECT_DOUBLE_EQ(0.0, c.GetFloatPercent().left);
             // Set on the control that already floats, to show that a word other than true
             // switches floating off again and does not merely leave it alone.
             c.SetAttribute(L"float", L"yes");
             EXPECT_FALSE(c.IsFloat());
         }},
        {"floatalign right and bottom", {{L"floatalign", L"right,bottom"}},
         [](CControlUI& c) { EXPECT_EQ(FloatAlignRight | FloatAlignBottom, c.GetFloatAlign()); }},
        {"floatalign null then center", {{L"floatalign", L"right bottom"}, {L"floatalign", L"null center"}},
         [](CControlUI& c) { EXPECT_EQ(FloatAlignCenter, c.GetFloatAlign()); }},
        {"floatalign builds on the current bits", {{L"floatalign", L"center,vcenter"}, {L"floatalign", L"left"}},
         [](CControlUI& c) { EXPECT_EQ(FloatAlignVCenter, c.GetFloatAlign()); }},
        {"floatalign right replaces center and top clears", {{L"floatalign", L"center vcenter"},
                                                            {L"floatalign", L"right,top"}},
         [](CControlUI& c) { EXPECT_EQ(FloatAlignRight, c.GetFloatAlign()); }},
        {"padding", {{L"padding", L"1,2,3,4"}},
         [](CControlUI& c) {
             const RECT p = c.GetPadding();
             EXPECT_EQ(1, p.left);
             EXPECT_EQ(2, p.top);
             EXPECT_EQ(3, p.right);
             EXPECT_EQ(4, p.bottom);
         }},
        {"a one-number padding", {{L"padding", L"7"}},
         [](CControlUI& c) {
             // The number fills left; the sides the text does not reach become 0 and do not repeat
             // the 7.
             EXPECT_EQ(7, c.GetPadding().left);
             EXPECT_EQ(0, c.GetPadding().bottom);
         }},
        {"bordersize single clears the sides", {{L"bordersize", L"1,2,3,4"}, {L"bordersize", L"2"}},
         [](CControlUI& c) {
             // A value without a comma sets the single size and resets the four sides. Had the
             // earlier 1,2,3,4 survived, the sum below would be 10.
             EXPECT_EQ(2, c.GetBorderSize());
             const RECT s = c.GetBorderSizes();
             EXPECT_EQ(0, s.left + s.top + s.right + s.bottom);
         }},
        {"bordersize per side keeps the single size", {{L"bordersize", L"3"}, {L"bordersize", L"1,2,3,4"}},
         [](CControlUI& c) {
             // The reverse order is not symmetric: a value with commas fills the sides and leaves
             // the single size of 3 in place.
             EXPECT_EQ(3, c.GetBorderSize());
             const RECT s = c.GetBorderSizes();
             EXPECT_EQ(1, s.left);
             EXPECT_EQ(2, s.top);
             EXPECT_EQ(3, s.right);
             EXPECT_EQ(4, s.bottom);
         }},
        {"a short per-side list", {{L"bordersize", L"5,6"}},
         [](CControlUI& c) {
             // The comma alone makes this a per-side list, however short, so the single size is
             // untouched and stays 0.
             EXPECT_EQ(0, c.GetBorderSize());
             EXPECT_EQ(5, c.GetBorderSizes().left);
             EXPECT_EQ(6, c.GetBorderSizes().top);
             EXPECT_EQ(0, c.GetBorderSizes().bottom);
         }},
        {"one side at a time",
         {{L"leftbordersize", L"1"}, {L"topbordersize", L"2"}, {L"rightbordersize", L"3"},
          {L"bottombordersize", L"4"}},
         [](CControlUI& c) {
             // Each of the four keys must change its own side only. If one reset the others, just
             // the last side given would remain.
             const RECT s = c.GetBorderSizes();
             EXPECT_EQ(1, s.left);
             EXPECT_EQ(2, s.top);
             EXPECT_EQ(3, s.right);
             EXPECT_EQ(4, s.bottom);
         }},
        {"borderround and borderstyle", {{L"borderround", L"4,6"}, {L"borderstyle", L"2"}},
         [](CControlUI& c) {
             EXPECT_EQ(4, c.GetBorderRound().cx);
             EXPECT_EQ(6, c.GetBorderRound().cy);
             // The number is taken as a GDI pen style, in which PS_DOT is 2.
             EXPECT_EQ(PS_DOT, c.GetBorderStyle());
         }},
        {"a one-number borderround", {{L"borderround", L"4"}},
         [](CControlUI& c) {
             EXPECT_EQ(4, c.GetBorderRound().cx);
             EXPECT_EQ(0, c.GetBorderRound().cy);
         }},
        {"background colours skip blanks and the hash",
         {{L"bkcolor", L" #FF102030"}, {L"bkcolor2", L"FF405060"}, {L"bkcolor3", L"#80FFFFFF"},
          {L"forecolor", L"  #00000001"}},
         [](CControlUI& c) {
             // Colours are eight hex digits, alpha first. The hash is optional, and for these four
             // keys blanks before it are skipped.
             EXPECT_EQ(0xFF102030u, c.GetBkColor());
             EXPECT_EQ(0xFF405060u, c.GetBkColor2());
             EXPECT_EQ(0x80FFFFFFu, c.GetBkColor3());
             EXPECT_EQ(0x00000001u, c.GetForeColor());
         }},
        {"bkcolor1 is bkcolor", {{L"BkColor1", L"#FFABCDEF"}},
         [](CControlUI& c) { EXPECT_EQ(0xFFABCDEFu, c.GetBkColor()); }},
        {"border colours take no blank in front",
         {{L"bordercolor", L" #FF102030"}, {L"focusbordercolor", L" #FF405060"}},
         [](CControlUI& c) {
             // Unlike the background colours, these two keys do not skip blanks: with one in
             // front, the colour is 0. Sharing one colour reader between both groups would change
             // this result.
             EXPECT_EQ(0u, c.GetBorderColor());
             EXPECT_EQ(0u, c.GetFocusBorderColor());
         }},
        {"border colours with and without the hash",
         {{L"bordercolor", L"#FF102030"}, {L"focusbordercolor", L"FF405060"}},
         [](CControlUI& c) {
             EXPECT_EQ(0xFF102030u, c.GetBorderColor());
             EXPECT_EQ(0xFF405060u, c.GetFocusBorderColor());
         }},
        {"sizes read the number at the start",
         {{L"width", L" 12px"}, {L"height", L"x"}, {L"minwidth", L"3"}, {L"minheight", L"4"},
          {L"maxwidth", L"300"}, {L"maxheight", L"-5"}},
         [](CControlUI& c) {
             // Leading blanks are skipped and reading stops at the first character that is no
             // digit, so " 12px" gives 12, and "x", with no number at all, gives 0.
             EXPECT_EQ(12, c.GetFixedWidth());
             EXPECT_EQ(0, c.GetFixedHeight());
             EXPECT_EQ(3, c.GetMinWidth());
             EXPECT_EQ(4, c.GetMinHeight());
             EXPECT_EQ(300, c.GetMaxWidth());
             EXPECT_EQ(9999, c.GetMaxHeight());  // negative: ignored
         }},
        {"texts", {{L"text", L"a{\\n}b{\\n}"}, {L"tooltip", L"x<n>y"}, {L"userdata", L"data"}, {L"name", L"n1"}},
         [](CControlUI& c) {
             // In the text value the four characters {\n}, with a real backslash, become one line
             // feed, while <n> in a tooltip becomes a carriage return and a line feed. The two
             // keys use different marks and different line ends.
             EXPECT_EQ(L"a\nb\n", Text(c.GetText()));
             EXPECT_EQ(L"x\r\ny", Text(c.GetToolTip()));
             EXPECT_EQ(L"data", Text(c.GetUserData()));
             EXPECT_EQ(L"n1", Text(c.GetName()));
         }},
        {"booleans are true only for the word true",
         {{L"enabled", L"False"}, {L"mouse", L"1"}, {L"keyboard", L"TRUE"}, {L"drag", L"true"},
          {L"drop", L"tRuE"}, {L"richevent", L"true"}, {L"menu", L"true"}, {L"colorhsl", L"true"},
          {L"visible", L"no"}},
         [](CControlUI& c) {
             // Any other word counts as false, even "1": mouse="1" switches the mouse off. Case
             // does not matter, as "tRuE" for drop shows.
             EXPECT_FALSE(c.IsEnabled());
             EXPECT_FALSE(c.IsMouseEnabled());
             EXPECT_TRUE(c.IsKeyboardEnabled());
             EXPECT_TRUE(c.IsDragEnabled());
             EXPECT_TRUE(c.IsDropEnabled());
             EXPECT_TRUE(c.IsRichEvent());
             EXPECT_TRUE(c.IsContextMenuEnabled());
             EXPECT_TRUE(c.IsColorHsl());
             EXPECT_FALSE(c.IsVisible());
         }},
        {"shortcut takes the first character", {{L"shortcut", L"Xyz"}},
         [](CControlUI& c) { EXPECT_EQ(L'X', c.GetShortcut()); }},
        {"cursor names ignore case; an unknown one changes nothing",
         {{L"cursor", L"HAND"}, {L"cursor", L"pointer"}},
         [](CControlUI& c) { EXPECT_EQ(32649, c.GetCursor()); }},
        {"images and gradient", {{L"bkimage", L"file='a.png'"}, {L"foreimage", L"b.png"}, {L"gradient", L"hor"}},
         [](CControlUI& c) {
             // The image texts are kept exactly as given, including the file='...' form.
             EXPECT_EQ(L"file='a.png'", Text(c.GetBkImage()));
             EXPECT_EQ(L"b.png", Text(c.GetForeImage()));
             EXPECT_EQ(L"hor", Text(c.GetGradient()));
         }},
        {"an unknown key becomes a custom attribute; the first value stays",
         {{L"tag_id", L"first"}, {L"tag_id", L"second"}, {L"empty", L""}},
         [](CControlUI& c) {
             // Custom names differ from the built-in ones in two ways: they are matched with their
             // case, so TAG_ID finds nothing, and a second value does not replace the first. An
             // empty value stores no entry.
             EXPECT_STREQ(L"first", c.GetCustomAttribute(L"tag_id"));
             EXPECT_EQ(nullptr, c.GetCustomAttribute(L"empty"));
             EXPECT_EQ(nullptr, c.GetCustomAttribute(L"TAG_ID"));
         }},
        {"innerstyle applies its list", {{L"innerstyle", L"width=\"5\" height=\"6\""}},
         [](CControlUI& c) {
             // The value is itself an attribute list, so one SetAttribute call sets both sizes.
             EXPECT_EQ(5, c.GetFixedWidth());
             EXPECT_EQ(6, c.GetFixedHeight());
         }},
    };
    return cases;
}

// Every row gets a new control, so nothing set by one row can help or spoil the next.
TEST(ControlAttributesTest, GrammarTable) {
    for (const AttributeCase& c : GrammarCases()) {
        SCOPED_TRACE(c.what);
        CControlUI control;
        ApplyGuarded(control, c);
        c.check(control);
    }
}

TEST(ControlAttributesTest, TheSameGrammarWithAManagerAndItsStyles) {
    // A manager with styles must not change how plain values read.
    CPaintManagerUI manager;
    // With a style present, each value has to be compared with the style names. No row uses
    // "unused" as a value, so a width of 99 would mean that the lookup matched wrongly.
    manager.AddStyle(L"unused", L"width=\"99\"");
    for (const AttributeCase& c : GrammarCases()) {
        SCOPED_TRACE(c.what);
        CControlUI control;
        control.SetManager(&manager, nullptr, false);
        ApplyGuarded(control, c);
        c.check(control);
    }
}

// Lengths are stored as written and multiplied by the manager's scale when read. At 144 DPI the
// factor is 144 / 96 = 1.5, so pos 10,20,30,60 is stored as a size of 20 by 40 and read as 30 by
// 60.
TEST(ControlAttributesTest, LengthGettersScaleWithTheManagerAndSettersStoreUnscaled) {
    CPaintManagerUI manager;
    manager.GetDpiScaler()->SetDPI(144);  // 150 %
    CControlUI control;
    control.SetManager(&manager, nullptr, false);
    control.ApplyAttributeList(
        L"pos=\"10,20,30,60\" padding=\"2,4,6,8\" minwidth=\"10\" maxheight=\"100\" bordersize=\"2\" "
        L"borderround=\"4,6\" leftbordersize=\"2\"");
    // Set by a direct call and not by an attribute, to show that setters take unscaled lengths
    // too: 200 goes in and 300 comes out.
    control.SetToolTipWidth(200);
    EXPECT_EQ(15, control.GetFixedXY().cx);
    EXPECT_EQ(30, control.GetFixedXY().cy);
    EXPECT_EQ(30, control.GetFixedWidth());
    EXPECT_EQ(60, control.GetFixedHeight());
    EXPECT_EQ(30, control.GetFixedSize().cx);
    EXPECT_EQ(3, control.GetPadding().left);
    EXPECT_EQ(12, control.GetPadding().bottom);
    EXPECT_EQ(15, control.GetMinWidth());
    EXPECT_EQ(150, control.GetMaxHeight());
    EXPECT_EQ(3, control.GetBorderSize());
    EXPECT_EQ(6, control.GetBorderRound().cx);
    EXPECT_EQ(9, control.GetBorderRound().cy);
    // The list gives leftbordersize after bordersize on purpose, because a single bordersize
    // clears the sides and would wipe it in the other order.
    EXPECT_EQ(3, control.GetBorderSizes().left);
    EXPECT_EQ(300, control.GetToolTipWidth());
    // The desired size comes from the fixed size, which is already scaled. Scaling it a second
    // time would give 45 by 90.
    const SIZE desired = control.GetDesiredSize(SIZE{500, 500});
    EXPECT_EQ(30, desired.cx);
    EXPECT_EQ(60, desired.cy);

    // Unscaled again once the control leaves the manager.
    control.SetManager(nullptr, nullptr, false);
    // The scale was applied on reading only, so without the manager the stored 20 and 200 show
    // again.
    EXPECT_EQ(20, control.GetFixedWidth());
    EXPECT_EQ(200, control.GetToolTipWidth());
}

// Gives each test a new manager without styles and a control tied to it. The manager is declared
// first, so it is destroyed after the control.
class ControlStylesTest : public ::testing::Test {
protected:
    void SetUp() override { m_control.SetManager(&m_manager, nullptr, false); }
    // Unties the control while both objects still exist. Tests that make further controls do the
    // same by hand before those go out of scope.
    void TearDown() override { m_control.SetManager(nullptr, nullptr, false); }
    CPaintManagerUI m_manager;
    CControlUI m_control;
};

// The style lookup looks at the value and comes before the key is considered. The key text is
// therefore not set at all when its value is the name of a style.
TEST_F(ControlStylesTest, AValueNamingAStyleAppliesTheStyleWhateverTheKey) {
    m_manager.AddStyle(L"red", L"bkcolor=\"#FFFF0000\" width=\"33\"");
    m_control.SetAttribute(L"text", L"red");
    EXPECT_EQ(0xFFFF0000u, m_control.GetBkColor());
    EXPECT_EQ(33, m_control.GetFixedWidth());
    EXPECT_TRUE(m_control.GetText().IsEmpty());

    // Without a manager the same value is only text.
    CControlUI alone;
    alone.SetAttribute(L"text", L"red");
    EXPECT_EQ(std::wstring(L"red"), Text(alone.GetText()));
    EXPECT_EQ(0u, alone.GetBkColor());
}

// A whole list is compared with the style names first; only if none matches is it split into
// pairs.
TEST_F(ControlStylesTest, AnAttributeListNamingAStyleAppliesTheStyle) {
    m_manager.AddStyle(L"tall", L"height=\"80\"");
    m_control.ApplyAttributeList(L"tall");
    EXPECT_EQ(80, m_control.GetFixedHeight());
}

// While a style is being applied, its own name is no longer looked up. So name="loop" inside loop
// sets the name to "loop", and the list then goes on to width 7.
TEST_F(ControlStylesTest, AStyleNamingItselfIsAppliedOnceAndItsValueReadPlainly) {
    m_manager.AddStyle(L"loop", L"name=\"loop\" width=\"7\"");
    m_control.SetAttribute(L"whatever", L"loop");
    EXPECT_EQ(7, m_control.GetFixedWidth());
    EXPECT_EQ(std::wstring(L"loop"), Text(m_control.GetName()));

    // The list that is the style's own name, too.
    CControlUI other;
    other.SetManager(&m_manager, nullptr, false);
    m_manager.AddStyle(L"self", L"self");
    other.ApplyAttributeList(L"self");  // ends: "self" is no name="value" list
    EXPECT_EQ(0, other.GetFixedWidth());
    other.SetManager(nullptr, nullptr, false);
}

// The order is: k="ping" enters ping, x="pong" enters pong, y="ping" is plain because ping is
// still in progress, then height 2, then width 1.
TEST_F(ControlStylesTest, TwoStylesNamingEachOtherEndAfterOneRound) {
    m_manager.AddStyle(L"ping", L"x=\"pong\" width=\"1\"");
    m_manager.AddStyle(L"pong", L"y=\"ping\" height=\"2\"");
    m_control.SetAttribute(L"k", L"ping");
    EXPECT_EQ(1, m_control.GetFixedWidth());
    EXPECT_EQ(2, m_control.GetFixedHeight());
    // Inside ping, pong was applied; inside pong, ping is a plain value.
    EXPECT_STREQ(L"ping", m_control.GetCustomAttribute(L"y"));
    // A value used as a style name is consumed, so neither x nor k is stored as a custom
    // attribute.
    EXPECT_EQ(nullptr, m_control.GetCustomAttribute(L"x"));
    EXPECT_EQ(nullptr, m_control.GetCustomAttribute(L"k"));

    // Once done, the styles apply again as usual.
    m_control.SetAttribute(L"k2", L"pong");
    // Now pong is the outer style, so its y="ping" applies ping, and ping's x="pong" is the plain
    // value. The y read here was stored in the first round.
    EXPECT_STREQ(L"ping", m_control.GetCustomAttribute(L"y"));
}

// The loop guard covers styles in progress, not styles already used. The first use of base has
// ended when b="base" is read, so it is applied again, and neither a nor b is left over as a
// custom attribute.
TEST_F(ControlStylesTest, AStyleMayUseAnotherStyleTwiceWithoutLoop) {
    m_manager.AddStyle(L"base", L"minwidth=\"4\"");
    m_manager.AddStyle(L"pair", L"a=\"base\" b=\"base\" height=\"9\"");
    m_control.SetAttribute(L"k", L"pair");
    EXPECT_EQ(4, m_control.GetMinWidth());
    EXPECT_EQ(9, m_control.GetFixedHeight());
    EXPECT_EQ(nullptr, m_control.GetCustomAttribute(L"a"));
    EXPECT_EQ(nullptr, m_control.GetCustomAttribute(L"b"));
}

// Counts what reaches SetAttribute, styles' pairs included.
class CountingControl : public CControlUI {
public:
    // This counts the pairs of a style only because the framework hands them back through the
    // virtual SetAttribute. The call must be passed on to the base class, or no style would be
    // entered and the count would stay at 1.
    void SetAttribute(const wchar_t* name, const wchar_t* value) override {
        ++calls;
        CControlUI::SetAttribute(name, value);
    }
    int calls = 0;
};

// A chain of styles each naming the next, and styles naming ten others each
// (which multiply at every level): both stop at their bounds, with the name
// past them read as a plain value and one log line.
TEST_F(ControlStylesTest, StylesInsideStylesAreBoundedInDepthAndInNumber) {
    for (int i = 0; i < 100; ++i) {
        // The pair naming the next style stands before the height, so each style goes down the
        // chain first and sets its own height on the way back.
        const std::wstring list = L"userdata=\"c" + std::to_wstring(i + 1) + L"\" height=\"" + std::to_wstring(i) + L"\"";
        m_manager.AddStyle((L"c" + std::to_wstring(i)).c_str(), list.c_str());
    }
    std::wstring fan;
    // Ten styles share this one list, and each names all ten. Styles in progress are not entered
    // again, which still leaves 9 choices, then 8, then 7 and so on. The depth is at most ten, so
    // the nesting bound does not help here; only the bound on the number of expansions does.
    for (int i = 0; i < 10; ++i) fan += L"a" + std::to_wstring(i) + L"=\"f" + std::to_wstring(i) + L"\" ";
    fan += L"width=\"3\"";
    for (int i = 0; i < 10; ++i) m_manager.AddStyle((L"f" + std::to_wstring(i)).c_str(), fan.c_str());

    {
        skinuitest::FrameworkLogCapture log;
        CountingControl chain;
        chain.SetManager(&m_manager, nullptr, false);
        chain.SetAttribute(L"k", L"c0");
        const int nesting = CControlUI::kMaxStyleNesting;
        // With a bound of 16, c0 to c15 are entered. The last of them holds userdata="c16", which
        // is then read as plain text, so the number in the user data equals the bound.
        EXPECT_EQ(std::wstring(L"c") + std::to_wstring(nesting), Text(chain.GetUserData()));
        EXPECT_EQ(0, chain.GetFixedHeight());  // the outermost style's pair comes last
        chain.SetManager(nullptr, nullptr, false);
        // The name c16 is written out here while the check above uses the constant, so a change to
        // kMaxStyleNesting needs this text changed too.
        EXPECT_EQ(1, log.Count("Style c16 read as a value: styles nest deeper than")) << log.Text();
    }

    CountingControl fanned;
    fanned.SetManager(&m_manager, nullptr, false);
    fanned.SetAttribute(L"k", L"f0");
    EXPECT_EQ(3, fanned.GetFixedWidth());
    // One call comes from the test itself, and each expanded style adds at most its 11 pairs: ten
    // names and the width.
    EXPECT_LE(fanned.calls, 1 + CControlUI::kMaxStyleExpansions * 11);
    fanned.SetManager(nullptr, nullptr, false);
}

// Zero and the empty text are what an untouched control returns, so a row can only show that a
// pair was applied by using a nonzero size or a text that is not empty.
struct ListCase {
    const wchar_t* list;
    int width;   // 0: not applied
    int height;
    const wchar_t* text;
};

// Pairs are separated by exactly one blank or one comma. Those before a defect stay applied; the
// list is not checked as a whole beforehand.
TEST(ControlAttributesTest, AttributeListsStopAtTheFirstDefect) {
    // In the &quot; row the replacement happens before the list is split, so the value already
    // ends at the quote before hi and the text is "say " with its blank.
    const ListCase cases[] = {
        {L"width=\"1\" height=\"2\" text=\"t\"", 1, 2, L"t"},
        {L"width=\"1\",height=\"2\",text=\"t\"", 1, 2, L"t"},
        {L"width=\"1\"  height=\"2\"", 1, 0, L""},            // two blanks end the list
        {L"width=\"1\";height=\"2\"", 1, 0, L""},             // another separator ends it
        {L"width=\"1\" height=2 text=\"t\"", 1, 0, L""},     // value without quotes
        {L"width=\"1\" height=\"2", 1, 0, L""},              // unterminated value
        {L"width", 0, 0, L""},                               // no "="
        {L"width=\"1\" ", 1, 0, L""},                         // trailing blank
        {L"text=\"say &quot;hi&quot;\"", 0, 0, L"say "},    // &quot; becomes a quote first
        {L"", 0, 0, L""},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.list, c.list + wcslen(c.list)));
        // The list ends right before the guarded page, so a search for a missing closing quote
        // must stop at the terminator.
        skinuitest::GuardedWideText guarded(c.list);
        CControlUI control;
        control.ApplyAttributeList(guarded.Text());
        EXPECT_EQ(c.width, control.GetFixedWidth());
        EXPECT_EQ(c.height, control.GetFixedHeight());
        EXPECT_EQ(std::wstring(c.text), Text(control.GetText()));
        // A list that ended applied nothing after the defect, not even as a
        // custom attribute.
        EXPECT_EQ(nullptr, control.GetCustomAttribute(L" height"));
        EXPECT_EQ(nullptr, control.GetCustomAttribute(L";height"));
    }
}

TEST(ControlAttributesTest, CustomAttributesAreFreedAndCanBeSetAnew) {
    CControlUI control;
    control.AddCustomAttribute(L"a", L"1");
    control.AddCustomAttribute(L"b", L"2");
    // A null name or a null value is ignored and must not crash.
    control.AddCustomAttribute(nullptr, L"3");
    control.AddCustomAttribute(L"c", nullptr);
    EXPECT_STREQ(L"1", control.GetCustomAttribute(L"a"));
    EXPECT_STREQ(L"2", control.GetCustomAttribute(L"b"));
    EXPECT_EQ(nullptr, control.GetCustomAttribute(L"c"));
    control.RemoveAllCustomAttributes();
    EXPECT_EQ(nullptr, control.GetCustomAttribute(L"a"));
    // The rule that the first value stays applies only among stored entries; once they are
    // removed, the same name takes a new value.
    control.AddCustomAttribute(L"a", L"new");
    EXPECT_STREQ(L"new", control.GetCustomAttribute(L"a"));
}

// n pairs "u0" to "u<n-1>" that no control knows, then the given tail.
std::wstring UnknownPairs(int n, const std::wstring& tail = L"") {
    std::wstring list;
    // Each pair ends with its own separator, so the tail can follow directly without a second
    // blank, which would end the list.
    for (int i = 0; i < n; ++i) list += L"u" + std::to_wstring(i) + L"=\"v\" ";
    return list + tail;
}

// A list carries as many pairs as an element may carry attributes, and a
// control keeps as many custom attributes: a style or a default of
// thousands of unknown pairs given to thousands of controls stores no more
// than that for each.
TEST_F(ControlStylesTest, AttributeListsAndCustomAttributesAreBounded) {
    skinuitest::FrameworkLogCapture log;
    const struct {
        const char* what;
        // For the second row this is the name of the style added below, not a list of pairs.
        std::wstring list;
        bool innerStyle;  // given as the value of "innerstyle"
    } cases[] = {
        {"a list", UnknownPairs(700, L"width=\"40\""), false},
        {"a style", L"long", false},
        {"innerstyle", UnknownPairs(100, L"width=\"40\""), true},
    };
    m_manager.AddStyle(L"long", UnknownPairs(40000, L"width=\"40\"").c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CControlUI control;
        control.SetManager(&m_manager, nullptr, false);
        if (c.innerStyle) {
            control.SetAttribute(L"innerstyle", c.list.c_str());
        } else {
            control.ApplyAttributeList(c.list.c_str());
        }
        // The pairs u0 to u63 are the 64 that fit, so u64 is the first one dropped. The width
        // stands at the very end of each list and must be dropped too, although it is a known
        // attribute.
        EXPECT_STREQ(L"v", control.GetCustomAttribute(L"u63"));
        EXPECT_EQ(nullptr, control.GetCustomAttribute(L"u64"));
        EXPECT_EQ(0, control.GetFixedWidth()) << "a pair past the bound is not applied";
        control.SetManager(nullptr, nullptr, false);
    }
    // Three lists ran past the bound, but one line is expected: the message is not repeated for
    // each list.
    EXPECT_EQ(1, log.Count("more than 64 pairs"));
    // Custom attributes given one by one are bounded alike.
    CControlUI control;
    for (int i = 0; i < 100; ++i) control.AddCustomAttribute((L"c" + std::to_wstring(i)).c_str(), L"1");
    EXPECT_STREQ(L"1", control.GetCustomAttribute(L"c63"));
    EXPECT_EQ(nullptr, control.GetCustomAttribute(L"c64"));
    // Removing the entries also frees their places, so c99, which was refused in the loop, is
    // accepted now.
    control.RemoveAllCustomAttributes();
    control.AddCustomAttribute(L"c99", L"again");
    EXPECT_STREQ(L"again", control.GetCustomAttribute(L"c99"));
}

}  // namespace
