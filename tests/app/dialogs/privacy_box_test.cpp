// The privacy box: its answers and what it reports, the policy links, and its
// two layouts computed from the measured widths of its texts (narrow: lines
// of 195 pixels on a box 248 wide; wide: 430 wide).
#include <gtest/gtest.h>

#include <algorithm>

#include "app/dialogs/privacy_box_wnd.h"
#include "foundation/system/text_convert.h"
#include "installer/ixo_mgr.h"
#include "tests/app/dialogs/dialogs_b_fixture.h"
#include "tests/uiframework/support/message_pump.h"
#include "tests/uiframework/support/window_capture.h"
#include "uiframework/controls/button.h"

using dialogstest::AnalyticsRecorder;
using dialogstest::OwnerWindow;
using dialogstest::ShellRecorder;

namespace {

// The design argument of the box's constructor: zero stands for the narrow layout, and the wide
// one uses the box's own constant.
const int kNarrow = 0;
const int kWide = CPrivacyBoxWnd::kWideDesign;
// The report expected once per opened box, before any click. The expected lists below start with
// it and are compared whole, so a missing, doubled or late report fails the test.
const std::string kShown = "track pop_view page=Privacy_Policy";

using BoxPtr = dialogstest::DialogPtr<CPrivacyBoxWnd>;

// The caller's texts for one box, with short defaults so that a test sets only what it varies.
// Pictures fills it by position, so the order of the members matters: a swap would compile and put
// texts on the wrong controls.
struct PrivacyBoxTexts {
    std::wstring title = L"Before you install";
    std::wstring content = L"Please read and agree to the following before installing:";
    std::wstring agree = L"Agree and install";
    std::wstring notAgree = L"Disagree";
};

// Shared setup for boxes opened over a real owner window, with recorders standing in for the shell
// and the analytics. Boxes are locals of the tests, so each is destroyed before the owner, the
// manager, the recorder and the language table it was built with.
class PrivacyBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialogstest::UseProgramSkin();
        // Both links have an address by default, so a test that needs one missing has to empty it
        // before calling Open.
        m_mgr.productConfig.PrivacyAgreementUrl = L"https://www.talvenor.example/privacy";
        m_mgr.productConfig.UserAgreementUrl = L"https://www.talvenor.example/eula";
        m_lang = dialogstest::ProgramLangTable();
    }

    // Builds, centres, shows and lays out one box. A null lang means the fixture's program table.
    // A caller passing its own table declares it before the box, so that the table is destroyed
    // after it.
    BoxPtr Open(int design, const PrivacyBoxTexts& texts = PrivacyBoxTexts(), const LangTable* lang = nullptr)
    {
        BoxPtr box(new CPrivacyBoxWnd(m_mgr, lang ? *lang : *m_lang, m_owner.Get(), texts.title, texts.content,
                                      texts.agree, design, texts.notAgree, m_analytics));
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
        // The window calls below are therefore guarded by their own check.
        EXPECT_NE(nullptr, box->GetHWND());
        if (box->GetHWND()) {
            box->CenterWindow();
            box->ShowWindow(true, false);
            // Callers read positions and capture pixels as soon as Open returns, so the layout has
            // to be done here.
            dialogstest::Layout(box->GetHWND());
        }
        return box;
    }

    // The first member, so it is destroyed last and still covers the teardown of the others.
    skinuitest::Watchdog m_dog{60000, "privacy box test"};
    ShellRecorder m_shell;
    OwnerWindow m_owner;
    // Built with an empty factory: these tests touch only the manager's productConfig and
    // serverConfig, the sources of the policy addresses.
    IxoMgr m_mgr{DownloadManagerFactory{}};
    AnalyticsRecorder m_analytics;
    std::unique_ptr<LangTable> m_lang;
};

// Callers dereference the result at once, so the name must exist in the layout of the design that
// was opened.
SkinUI::CControlUI* Find(CPrivacyBoxWnd& box, const wchar_t* name) { return box.GetPaintManager().FindControl(name); }

// The width of the control's text on one line in its own font.
int Width(CPrivacyBoxWnd& box, const wchar_t* name)
{
    SkinUI::CControlUI* control = Find(box, name);
    // Used on buttons as well as labels, so each control measured has to answer to the Label
    // interface. The font is taken from the control, which keeps the measurement right if the
    // layout gives it another one.
    auto* label = static_cast<SkinUI::CLabelUI*>(control->GetInterface(L"Label"));
    return dialogstest::MeasuredWidth(box, label->GetFont(), control->GetText().GetData());
}

SIZE ClientSize(HWND hwnd)
{
    // A client rectangle starts at 0,0, so right and bottom are the width and height.
    RECT rc = {};
    ::GetClientRect(hwnd, &rc);
    return {rc.right, rc.bottom};
}

// The first and last columns (x, y) whose pixels differ from the box's
// background between the rows top and bottom.
POINT InkColumns(const skinuitest::WindowPixels& pixels, int top, int bottom)
{
    // The pixel in column 1 of the top row is taken as the background, so the caller must pass a
    // row where nothing is drawn at that place.
    const uint32_t background = pixels.RgbAt(1, top);
    // Starts beyond both ends, so the first differing pixel sets both columns and later ones can
    // only widen the range.
    POINT columns = {pixels.width, -1};
    for (int y = top; y < bottom && y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            if (pixels.RgbAt(x, y) == background) continue;
            columns.x = std::min(columns.x, static_cast<LONG>(x));
            columns.y = std::max(columns.y, static_cast<LONG>(x));
        }
    }
    return columns;
}

// Compares a control's rectangle with the expected one. A negative width or height means that side
// is not checked, as for the narrow agree button, where only the position is given.
void ExpectPlace(SkinUI::CControlUI* control, int x, int y, int width, int height, const std::string& what)
{
    const RECT rc = control->GetPos();
    EXPECT_EQ(x, rc.left) << what << " x";
    EXPECT_EQ(y, rc.top) << what << " y";
    if (width >= 0) {
        EXPECT_EQ(width, rc.right - rc.left) << what << " width";
    }
    if (height >= 0) {
        EXPECT_EQ(height, rc.bottom - rc.top) << what << " height";
    }
}

// Runs each way of answering through the modal loop and compares the result and the reports: agree
// gives 1, disagree 2, and Alt+F4 gives 0 with no click reported. Escape neither closes the box
// nor reports anything, which the following agree click shows.
TEST_F(PrivacyBoxTest, EachAnswerClosesTheBoxWithItsResultAndIsReported)
{
    const struct {
        int design;
        const char* what;
        // The steps take the box as a parameter because the table is built before any box exists;
        // the loop below binds them to the one it opens.
        std::vector<std::function<void(CPrivacyBoxWnd&)>> input;
        UINT result;
        std::vector<std::string> clicks;
    } cases[] = {
        {kNarrow, "agree", {[](CPrivacyBoxWnd& b) { dialogstest::Click(b, L"btn_agree_install"); }}, 1,
         {"click privacy_policy agree 0"}},
        {kNarrow, "disagree link", {[](CPrivacyBoxWnd& b) { dialogstest::Click(b, L"btn_not_agree"); }}, 2,
         {"click privacy_policy disagree 0"}},
        {kWide, "agree", {[](CPrivacyBoxWnd& b) { dialogstest::Click(b, L"btn_agree_install"); }}, 1,
         {"click privacy_policy agree 0"}},
        {kWide, "disagree", {[](CPrivacyBoxWnd& b) { dialogstest::Click(b, L"btn_not_agree"); }}, 2,
         {"click privacy_policy disagree 0"}},
        {kNarrow, "Escape, then agree",
         {[](CPrivacyBoxWnd& b) { skinuitest::PostKey(b.GetHWND(), VK_ESCAPE); },
          [](CPrivacyBoxWnd& b) {
              EXPECT_TRUE(::IsWindowVisible(b.GetHWND()));
              dialogstest::Click(b, L"btn_agree_install");
          }},
         1, {"click privacy_policy agree 0"}},
        {kNarrow, "Alt+F4", {[](CPrivacyBoxWnd& b) { dialogstest::PostAltF4(b.GetHWND()); }}, 0, {}},
        {kWide, "Alt+F4", {[](CPrivacyBoxWnd& b) { dialogstest::PostAltF4(b.GetHWND()); }}, 0, {}},
    };
    for (const auto& c : cases) {
        // The recorder belongs to the fixture and outlives each box, so the reports of the
        // previous case must go first.
        m_analytics.calls.clear();
        BoxPtr box = Open(c.design);
        CPrivacyBoxWnd& b = *box;
        std::vector<std::function<void()>> steps;
        for (const auto& step : c.input) steps.push_back([&b, step] { step(b); });
        EXPECT_EQ(c.result, dialogstest::RunModal(b, steps, c.what)) << c.what << " design " << c.design;
        std::vector<std::string> expected = {kShown};
        expected.insert(expected.end(), c.clicks.begin(), c.clicks.end());
        EXPECT_EQ(expected, m_analytics.calls) << c.what << " design " << c.design;
        EXPECT_TRUE(m_shell.Calls().empty());
        // A modal loop disables its owner; whichever way the box was closed, the owner must accept
        // input again.
        EXPECT_TRUE(::IsWindowEnabled(m_owner.Get()));
    }
}

// Clicks each link with its own address set and with only the other one set, in both designs. The
// second half shows that a link without an address opens nothing, does not fall back to the other
// page, and still reports its click.
TEST_F(PrivacyBoxTest, ThePolicyLinksOpenTheirPagesAndTheBoxStaysOpen)
{
    const struct {
        const wchar_t* link;
        const wchar_t* privacyUrl;
        const wchar_t* eulaUrl;
        const char* button;
        const wchar_t* opened;  // null: nothing
    } cases[] = {
        {L"box_btn_privacy", L"https://www.talvenor.example/privacy", L"", "privacy_policy",
         L"https://www.talvenor.example/privacy"},
        {L"box_btn_eula", L"", L"https://www.talvenor.example/eula", "eula", L"https://www.talvenor.example/eula"},
        {L"box_btn_privacy", L"", L"https://www.talvenor.example/eula", "privacy_policy", nullptr},
        {L"box_btn_eula", L"https://www.talvenor.example/privacy", L"", "eula", nullptr},
    };
    for (int design : {kNarrow, kWide}) {
        for (const auto& c : cases) {
            const std::string what = std::string(c.button) + (c.opened ? " with" : " without") + " its page";
            m_mgr.productConfig.PrivacyAgreementUrl = c.privacyUrl;
            m_mgr.productConfig.UserAgreementUrl = c.eulaUrl;
            m_analytics.calls.clear();
            // A new recorder for each case, so the count of exactly one call further down is not
            // disturbed by earlier cases.
            ShellRecorder shell;
            BoxPtr box = Open(design);
            CPrivacyBoxWnd& b = *box;
            const UINT result = dialogstest::RunModal(
                b,
                {[&] { dialogstest::Click(b, c.link); },
                 [&] {
                     // This step runs after the link click. The box must still be showing, and the
                     // disagree click then ends the modal loop, hence the result 2 in every case.
                     EXPECT_TRUE(::IsWindowVisible(b.GetHWND())) << what;
                     dialogstest::Click(b, L"btn_not_agree");
                 }},
                what.c_str());
            EXPECT_EQ(2u, result) << what;
            EXPECT_EQ((std::vector<std::string>{kShown, "click privacy_policy " + std::string(c.button) + " 0",
                                                "click privacy_policy disagree 0"}),
                      m_analytics.calls)
                << what;
            const std::vector<std::wstring> calls = shell.Calls();
            if (!c.opened) {
                EXPECT_TRUE(calls.empty()) << what;
                continue;
            }
            // ASSERT, since the next line indexes the first call.
            ASSERT_EQ(1u, calls.size()) << what;
            // Position 0 means the call starts with this text; whatever follows the address is
            // left unchecked.
            EXPECT_EQ(0u, calls[0].find(std::wstring(L"desktop|") + c.opened)) << what << ": as the desktop's user";
        }
    }
}

// An address of 3041 characters, 41 plus 3000, must reach both the shell and the log uncut. It
// comes from serverConfig while SetUp has also filled productConfig, so the test also shows that
// the server's address wins.
TEST_F(PrivacyBoxTest, ALongServerAddressIsOpenedAndLoggedWhole)
{
    // Set up before the box is opened, so that lines written from its construction on are caught.
    dialogstest::ScopedProgramLog log;
    std::wstring url = L"https://www.talvenor.example/privacy?ref=";
    url.append(3000, L'x');
    m_mgr.serverConfig.privacy_agreement_url = url;
    BoxPtr box = Open(kNarrow);
    CPrivacyBoxWnd& b = *box;
    EXPECT_EQ(2u, dialogstest::RunModal(b, {[&] { dialogstest::Click(b, L"box_btn_privacy"); },
                                            [&] { dialogstest::Click(b, L"btn_not_agree"); }},
                                        "long address"));
    const std::vector<std::wstring> calls = m_shell.Calls();
    ASSERT_EQ(1u, calls.size());
    // The whole address: it ends where the shell's argument ends (the file, or a browser's quoted argument).
    EXPECT_TRUE(calls[0].find(url + L"|") != std::wstring::npos || calls[0].find(url + L"\"") != std::wstring::npos);
    EXPECT_TRUE(log.HasLine("[INFO] PrivacyAgreementUrl = " + WideToUtf8(url)));
}

// ---- the narrow layout -----------------------------------------------------

// The texts the box's language table gives the link row and the tail.
struct RowTexts {
    std::wstring privacy;
    std::wstring andText;
    std::wstring eula;
    std::wstring tail;
};

// The table holds these four keys and no others. An empty tail text is how the layout tests ask
// for a hidden tail.
std::unique_ptr<LangTable> RowLang(const RowTexts& row)
{
    return dialogstest::LangTableOf({{L"privacy_wnd_privacy", row.privacy},
                                     {L"privacy_wnd_and", row.andText},
                                     {L"privacy_wnd_eula", row.eula},
                                     {L"privacy_wnd_tip_tail", row.tail}});
}

// Checks the narrow box from the title down; the link lines are given as the
// line (0, 1, 2) of privacy, "and" and eula. Returns nothing: every place is
// an expectation.
void ExpectNarrowLayout(CPrivacyBoxWnd& box, int titleLines, int contentLines, const int linkLine[3],
                        int tailLines, const std::string& what)
{
    // Every line of text in this layout is 20 pixels high.
    const int titleHeight = titleLines * 20;
    ExpectPlace(Find(box, L"lbl_title"), 24, 36, 200, titleHeight, what + " title");
    // The title's top of 36, its height and a gap of 8: a title of one line puts the content at
    // 64, one of two lines at 84.
    const int contentTop = titleHeight + 44;
    ExpectPlace(Find(box, L"lbl_content"), 24, contentTop, 200, contentLines * 20, what + " content");

    // Each line of links, as drawn, stands centred on the box.
    const int y = contentTop + contentLines * 20;
    // In the same order as linkLine, whose index picks the control and whose value is the line it
    // should stand on.
    const wchar_t* links[3] = {L"box_btn_privacy", L"box_lbl_and", L"box_btn_eula"};
    const skinuitest::WindowPixels pixels = skinuitest::CaptureClient(box.GetHWND());
    int lastLine = 0;
    for (int line = 0; line < 3; ++line) {
        bool used = false;
        for (int i = 0; i < 3; ++i) {
            // Controls sharing a line are checked together, then the line's ink once below. For 0,
            // 1, 1 the first pass checks privacy alone and the second checks "and" with eula.
            if (linkLine[i] != line) continue;
            const RECT rc = Find(box, links[i])->GetPos();
            EXPECT_EQ(y + 20 * line, rc.top) << what << " link " << i;
            // Each control is 40 pixels wider than its text, so its rectangle does not show where
            // the text is drawn. That is why centring is judged from the captured pixels.
            EXPECT_EQ(Width(box, links[i]) + 40, rc.right - rc.left) << what << " link " << i;
            used = true;
            lastLine = line;
        }
        // A line that holds no link is skipped, since its rows may belong to the tail.
        if (!used) continue;
        const POINT ink = InkColumns(pixels, y + 20 * line, y + 20 * line + 20);
        // 124 is half of the box's 248 pixels, compared with the middle between the first and last
        // inked columns. The 3 pixels allow for the uneven edges of the glyphs and the rounding of
        // the division.
        EXPECT_NEAR(124, (ink.x + ink.y) / 2, 3) << what << " line " << line << " is centred";
    }
    // The top of the last line that holds a link; the tail, when shown, starts 20 pixels lower.
    int row = y + 20 * lastLine;

    SkinUI::CControlUI* tail = Find(box, L"box_lbl_tail");
    EXPECT_EQ(tailLines > 0, tail->IsVisible()) << what;
    if (tailLines > 0) {
        row += 20;
        ExpectPlace(tail, 24, row, 200, tailLines * 20, what + " tail");
    }
    // A hidden tail counts as one line.
    const int height = row + std::max(tailLines, 1) * 20 + 128;
    const SIZE client = ClientSize(box.GetHWND());
    EXPECT_EQ(248, client.cx) << what;
    EXPECT_EQ(height, client.cy) << what;
    // The buttons are placed from the bottom edge, so they move down as the texts grow: at a
    // height of 252 the agree button starts at 148.
    ExpectPlace(Find(box, L"btn_agree_install"), 24, height - 104, -1, -1, what + " agree");
    SkinUI::CControlUI* notAgree = Find(box, L"btn_not_agree");
    const RECT link = notAgree->GetPos();
    // The link's bottom edge meets the bottom of the client area whatever its own height, so y is
    // worked out from the measured height.
    ExpectPlace(notAgree, 10, height - (link.bottom - link.top), Width(box, L"btn_not_agree") + 20, -1,
                what + " disagree link");
}

// The number of lines is the measured width divided by 195, rounded down, plus one. So 60, 100 and
// 120 give one line, 195 already gives two although it would just fit, and 390 gives three.
TEST_F(PrivacyBoxTest, NarrowTitleAndTextTakeOneLineFor195PixelsAndOneMore)
{
    // Texts of measured widths: below one line, from one line on, from two lines on.
    BoxPtr ruler = Open(kNarrow);
    // The ruler is an open box that serves only for measuring, so it must live as long as these
    // lambdas are called. Font 4 is the title's and font 3 the content's.
    const auto titleOf = [&](int width) { return dialogstest::TextOfWidth(*ruler, 4, width); };
    const auto contentOf = [&](int width) { return dialogstest::TextOfWidth(*ruler, 3, width); };
    const struct {
        std::wstring title;
        std::wstring content;
        int titleLines;
        int contentLines;
    } cases[] = {
        {titleOf(60), contentOf(120), 1, 1},
        {titleOf(195), contentOf(195), 2, 2},
        {titleOf(100), contentOf(390), 1, 3},
    };
    const int linkLine[3] = {0, 1, 1};  // the program's own link texts take two lines
    for (const auto& c : cases) {
        PrivacyBoxTexts texts;
        texts.title = c.title;
        texts.content = c.content;
        BoxPtr box = Open(kNarrow, texts);
        const std::string what = "title " + std::to_string(Width(*box, L"lbl_title")) + " content " +
                                 std::to_string(Width(*box, L"lbl_content"));
        // The 0 says that the program's own table shows no tail.
        ExpectNarrowLayout(*box, c.titleLines, c.contentLines, linkLine, 0, what);
    }
}

// Widens the links until they wrap. Texts of 40, 15 and 40 share one line; with 80, 20 and 110
// privacy stands alone above the other two; with 180, 20 and 180 each takes its own line. The tail
// never joins a link line and follows the 195 rule: 100 gives one line, 300 gives two.
TEST_F(PrivacyBoxTest, NarrowLinksTakeOneTwoOrThreeLinesAndTheTailItsOwn)
{
    BoxPtr ruler = Open(kNarrow);
    // Link texts in the links' font (5) and "and" in the text font (3).
    const auto linkOf = [&](int width) { return dialogstest::TextOfWidth(*ruler, 5, width, L"policy "); };
    const auto textOf = [&](int width) { return dialogstest::TextOfWidth(*ruler, 3, width); };
    const struct {
        RowTexts row;
        int linkLine[3];
        int tailLines;
    } cases[] = {
        {{linkOf(40), textOf(15), linkOf(40), L""}, {0, 0, 0}, 0},
        {{linkOf(80), textOf(20), linkOf(110), L""}, {0, 1, 1}, 0},
        {{linkOf(180), textOf(20), linkOf(180), L""}, {0, 1, 2}, 0},
        {{linkOf(40), textOf(15), linkOf(40), textOf(100)}, {0, 0, 0}, 1},
        {{linkOf(80), textOf(20), linkOf(110), textOf(300)}, {0, 1, 1}, 2},
    };
    for (const auto& c : cases) {
        std::unique_ptr<LangTable> lang = RowLang(c.row);
        PrivacyBoxTexts texts;
        // Short enough for one line, so only the links and the tail change the height.
        texts.content = L"Please agree first.";
        BoxPtr box = Open(kNarrow, texts, lang.get());
        // The widths really measured, used only to name the case in a failure message.
        const int sum = Width(*box, L"box_btn_privacy") + Width(*box, L"box_lbl_and") + Width(*box, L"box_btn_eula");
        const std::string what = "links " + std::to_string(sum) + " tail " + std::to_string(Width(*box, L"box_lbl_tail"));
        ExpectNarrowLayout(*box, 1, 1, c.linkLine, c.tailLines, what);
    }
}

// ---- the wide layout -------------------------------------------------------

TEST_F(PrivacyBoxTest, WideLayoutFollowsTheTextsAndKeepsItsButtonsRight)
{
    // Opened in the wide design so that texts are measured in the box they are meant for.
    BoxPtr ruler = Open(kWide);
    const auto textOf = [&](int width) { return dialogstest::TextOfWidth(*ruler, 3, width); };
    const struct {
        std::wstring content;
        std::wstring tail;
        std::wstring agree;
        std::wstring notAgree;
    } cases[] = {
        {L"Please agree first.", L"", L"Agree and install", L"Disagree"},  // the least height: 166
        {textOf(500), textOf(400), L"Agree and install", L"Disagree"},
        {textOf(800), L"", L"", L"No"},                                        // both buttons at their least width
        {L"Please agree first.", textOf(100), L"Agree and install now", textOf(120)},
    };
    for (const auto& c : cases) {
        RowTexts row = {L"Privacy Policy", L"and", L"License Agreement", c.tail};
        std::unique_ptr<LangTable> lang = RowLang(row);
        PrivacyBoxTexts texts;
        texts.content = c.content;
        texts.agree = c.agree;
        texts.notAgree = c.notAgree;
        BoxPtr box = Open(kWide, texts, lang.get());
        CPrivacyBoxWnd& b = *box;
        const std::string what = "content " + std::to_string(Width(b, L"lbl_content")) + " tail " +
                                 std::to_string(Width(b, L"box_lbl_tail"));

        // The title keeps this size whatever its text; only the content and the tail grow in this
        // layout.
        ExpectPlace(Find(b, L"lbl_title"), 32, 22, 382, 26, what + " title");
        EXPECT_EQ(4, static_cast<SkinUI::CLabelUI*>(Find(b, L"lbl_title"))->GetFont());
        // DT_LEFT is zero and cannot be tested as a bit, so left alignment is shown by the absence
        // of the other two.
        EXPECT_EQ(0u, static_cast<SkinUI::CLabelUI*>(Find(b, L"lbl_title"))->GetTextStyle() & (DT_CENTER | DT_RIGHT));
        // The integer division has to come first: it counts the full lines of 382 pixels, and one
        // more is added. A width of 500 gives 1 * 20 + 20 = 40, and 800 gives 60.
        const int contentHeight = Width(b, L"lbl_content") / 382 * 20 + 20;
        ExpectPlace(Find(b, L"lbl_content"), 32, 52, 382, contentHeight, what + " content");

        const int y = 52 + contentHeight;
        const int privacy = Width(b, L"box_btn_privacy");
        const int andWidth = Width(b, L"box_lbl_and");
        ExpectPlace(Find(b, L"box_btn_privacy"), 32, y, privacy + 2, 20, what + " privacy");
        // Each control is 2 pixels wider than its text and 3 pixels separate neighbours: 32 +
        // privacy + 2 + 3 is privacy + 37, and the same step again gives the 42 for eula.
        ExpectPlace(Find(b, L"box_lbl_and"), privacy + 37, y, andWidth + 2, 20, what + " and");
        ExpectPlace(Find(b, L"box_btn_eula"), privacy + andWidth + 42, y, Width(b, L"box_btn_eula") + 2, 20,
                    what + " eula");

        // The links stay on one line here, so what follows starts 20 pixels below them, or below
        // the tail when there is one.
        int bottom = y + 20;
        SkinUI::CControlUI* tail = Find(b, L"box_lbl_tail");
        EXPECT_EQ(!c.tail.empty(), tail->IsVisible()) << what;
        if (!c.tail.empty()) {
            const int tailHeight = Width(b, L"box_lbl_tail") / 382 * 20 + 20;
            ExpectPlace(tail, 32, bottom, 382, tailHeight, what + " tail");
            bottom += tailHeight;
        }

        const int top = bottom + 24;
        // An empty caption counts as width 0 and leaves the least width of 80. The padding differs
        // between the two buttons, 26 here and 20 for disagree.
        const int agree = std::max(c.agree.empty() ? 0 : Width(b, L"btn_agree_install") + 26, 80);
        const int notAgree = std::max(Width(b, L"btn_not_agree") + 20, 80);
        // The right edge stays at 414, so a longer caption grows to the left and pushes the
        // disagree button along. With both at 80, agree starts at 334 and disagree at 256.
        ExpectPlace(Find(b, L"btn_agree_install"), 414 - agree, top, agree, 26, what + " agree");
        // Long captions could make the sum pass 416; the position then stops at the left edge
        // instead of going negative.
        ExpectPlace(Find(b, L"btn_not_agree"), std::max(416 - notAgree - agree, 0), top, notAgree, 26,
                    what + " disagree");
        // The caption must be stored unchanged, including the empty one and the one wider than the
        // least width.
        EXPECT_EQ(c.agree, std::wstring(Find(b, L"btn_agree_install")->GetText().GetData()));
        EXPECT_EQ(c.notAgree, std::wstring(Find(b, L"btn_not_agree")->GetText().GetData()));
        const SIZE client = ClientSize(b.GetHWND());
        EXPECT_EQ(430, client.cx) << what;
        // With one line of content and no tail, top is 52 + 20 + 20 + 24 = 116, and 116 + 46 = 162
        // is raised to 166. With a content of 500 and a tail of 400, top is 176 and the height
        // 222.
        EXPECT_EQ(std::max(top + 46, 166), client.cy) << what;
        EXPECT_EQ(12, b.GetPaintManager().GetRoundCorner().cx);
    }
}

// Here the keys are absent, unlike an empty text under an existing key. Privacy and "and" then
// show nothing, eula shows the name of its key, and the tail is hidden.
TEST_F(PrivacyBoxTest, MissingLinkTextsGiveNothingButTheLicenceKey)
{
    std::unique_ptr<LangTable> empty = dialogstest::LangTableOf({});
    BoxPtr box = Open(kNarrow, PrivacyBoxTexts(), empty.get());
    EXPECT_EQ(L"", std::wstring(Find(*box, L"box_btn_privacy")->GetText().GetData()));
    EXPECT_EQ(L"", std::wstring(Find(*box, L"box_lbl_and")->GetText().GetData()));
    EXPECT_EQ(L"privacy_wnd_eula", std::wstring(Find(*box, L"box_btn_eula")->GetText().GetData()));
    EXPECT_FALSE(Find(*box, L"box_lbl_tail")->IsVisible());
}

TEST_F(PrivacyBoxTest, IsDraggedByItsBackgroundInBothDesigns)
{
    // Windows moves a window by any point that answers HTCAPTION. The content label must do so
    // too, as it covers much of the background, while the buttons and links must answer HTCLIENT
    // or they would get no ordinary clicks.
    for (int design : {kNarrow, kWide}) {
        BoxPtr box = Open(design);
        const HWND hwnd = box->GetHWND();
        // One buffer serves both the class name and the window title; each call overwrites it with
        // a terminated string.
        wchar_t text[64] = {};
        ::GetClassNameW(hwnd, text, 64);
        EXPECT_STREQ(L"ixo_privacybox", text);
        ::GetWindowTextW(hwnd, text, 64);
        EXPECT_STREQ(L"privacybox", text);
        EXPECT_EQ(HTCAPTION, dialogstest::HitTest(hwnd, {4, 4})) << design;
        EXPECT_EQ(HTCAPTION, dialogstest::HitTest(hwnd, dialogstest::CenterOf(Find(*box, L"lbl_content")))) << design;
        for (const wchar_t* button : {L"btn_agree_install", L"btn_not_agree", L"box_btn_privacy", L"box_btn_eula"})
            EXPECT_EQ(HTCLIENT, dialogstest::HitTest(hwnd, dialogstest::CenterOf(Find(*box, button)))) << design;
    }
}

// Saves both designs with the program's own texts for looking at; the pictures are not compared
// with anything here.
TEST_F(PrivacyBoxTest, Pictures)
{
    // Filled in the order of the members: title, content, agree, disagree.
    const PrivacyBoxTexts texts = {m_lang->GetString(L"privacy_wnd_title"), m_lang->GetString(L"privacy_wnd_tip"),
                            m_lang->GetString(L"privacy_wnd_agree_install"),
                            m_lang->GetString(L"privacy_wnd_not_agree")};
    BoxPtr narrow = Open(kNarrow, texts);
    dialogstest::SavePicture(narrow->GetHWND(), "dialog_privacybox_narrow.png");
    BoxPtr wide = Open(kWide, texts);
    dialogstest::SavePicture(wide->GetHWND(), "dialog_privacybox_wide.png");
}

}  // namespace
