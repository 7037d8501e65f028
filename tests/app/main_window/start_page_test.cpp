// The start page: its texts from the language table, the language list, the
// agreement row laid out from measured text, the fold-out areas and the
// folder choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "foundation/system/text_convert.h"
#include "installer/xml_resource.h"
#include "tests/app/main_window/main_window_fixture.h"
#include "tests/support/folder_picker_answer.h"
#include "uiframework/controls/combo.h"

namespace mainwindowtest {
namespace {

using StartPageTest = MainWindowTest;

// A control that was not found gives a readable mismatch in the test's output instead of a null
// access.
std::wstring TextOf(const SkinUI::CControlUI* control)
{
    return control ? std::wstring(control->GetText().GetData()) : std::wstring(L"<missing>");
}

// Measures the client area, so the heights the tests expect do not include any window frame.
int ClientHeight(HWND hwnd)
{
    RECT rc = {};
    GetClientRect(hwnd, &rc);
    return rc.bottom - rc.top;
}

TEST_F(StartPageTest, ShowsTheLanguageTablesTexts)
{
    OpenWindow();
    struct Row {
        const wchar_t* control;
        const wchar_t* key;
    };
    const Row rows[] = {
        {L"btn_install", L"Btn_Install"},          {L"btn_settings", L"Btn_Modify"},
        {L"lbl_install_dir", L"Lbl_InstallFolder"}, {L"lbl_language", L"Lbl_selectlang"},
        {L"lbl_agree", L"main_privacy_tip"},       {L"btn_privacy", L"privacy_wnd_privacy"},
        {L"lbl_and", L"privacy_wnd_and"},          {L"btn_eula", L"privacy_wnd_eula"},
        {L"lbl_install_failed", L"install_failed"}, {L"lbl_tip1", L"if_install_failed_tip"},
        {L"lbl_tip4", L"retry"},                   {L"btn_download_pkg", L"download_pkg"},
        {L"btn_help", L"get_help"},                {L"btn_send_report", L"send_error_report"},
    };
    for (const Row& row : rows) {
        // GetString answers an unknown key with the key itself. Without this check a text absent
        // from the table would pass the next line, since both sides would show the key.
        EXPECT_NE(lang->GetString(row.key), row.key) << "the table lacks " << WideToUtf8(row.key);
        EXPECT_EQ(TextOf(Find(row.control)), lang->GetString(row.key)) << WideToUtf8(row.control);
    }
    // No progress text is shown before an installation has been started.
    EXPECT_EQ(TextOf(Find(L"lbl_progress_tip")), L"");
    EXPECT_EQ(ClientHeight(Hwnd()), 400);
    EXPECT_TRUE(C().layBefore->IsVisible());
    EXPECT_FALSE(C().layDownload->IsVisible());
    SavePicture("main_start_page.png");
}

TEST_F(StartPageTest, AMissingTextShowsItsKeyAndAMissingTailHidesIt)
{
    // A table without the agreement's texts: the keys stand in, the empty
    // tail is hidden.
    OpenWindow({{}, {{L"privacy_wnd_and", L""}, {L"main_privacy_tip_tail", L""}}});
    EXPECT_EQ(TextOf(C().lblAnd), L"privacy_wnd_and");
    EXPECT_FALSE(C().lblTail->IsVisible());
}

// ---- the language list ---------------------------------------------------------

TEST_F(StartPageTest, TheLanguageListKeepsTheAllowedLanguagesInTheTablesOrder)
{
    OpenWindow();
    // The prepare thread filtered by the configuration's list already.
    EXPECT_EQ(ComboItems(C().cmbLanguage), (std::vector<std::wstring>{L"English", L"Deutsch", L"Fran\u00e7ais",
                                                                       L"\u65e5\u672c\u8a9e"}));
    struct Case {
        const char* what;
        const wchar_t* current;  // before the filter
        const wchar_t* allowed;
        std::vector<std::wstring> items;
        const wchar_t* after;  // the current language after it
    };
    // Every native name in the table's own order, which is what an empty filter must leave in the
    // combo.
    const std::vector<std::wstring> all = [this] {
        std::vector<std::wstring> names;
        for (const LangInfo& info : lang->GetLangInfos()) names.push_back(info.nativeName);
        return names;
    }();
    // Two orders are at work. The items follow the table, but a replaced current language is the
    // first piece of the allowed list: "Svenska,Deutsch" lists Deutsch first and still makes
    // Svenska current. Empty pieces are skipped, so ",,Dutch," gives Dutch. When no name is known
    // the combo is empty, while the current language still becomes Klingon.
    const Case cases[] = {
        {"the server's order does not matter", L"Deutsch", L"\u0e44\u0e17\u0e22,English,Deutsch",
         {L"English", L"Deutsch", L"\u0e44\u0e17\u0e22"}, L"Deutsch"},
        {"the current language filtered out: the first allowed one", L"English", L"Svenska,Deutsch",
         {L"Deutsch", L"Svenska"}, L"Svenska"},
        {"empty pieces are no languages", L"English", L",,Dutch,", {L"Dutch"}, L"Dutch"},
        {"an empty list allows every language", L"Italiano", L"", all, L"Italiano"},
        {"no known language: an empty list", L"English", L"Klingon,Elvish", {}, L"Klingon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one window and the filter may change the current language, so each case
        // sets its own starting point first.
        lang->SetCurLangName(c.current);
        Window().FilterLanglist(c.allowed);
        EXPECT_EQ(ComboItems(C().cmbLanguage), c.items);
        EXPECT_EQ(lang->GetCurLangName(), c.after);
        EXPECT_EQ(mgr->GetRunConfig().SelectLang, c.after);
        // With an empty combo nothing can be selected, although the current language has a name.
        EXPECT_EQ(SelectedItem(C().cmbLanguage), c.items.empty() ? L"" : c.after);
    }
}

TEST_F(StartPageTest, TheServersLanguagesReachTheComboFromThePrepareThread)
{
    // The configuration's list is the one the prepare thread gets when the
    // server names none: English is not in it.
    OpenWindow({{{"Languages", "Deutsch,\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"}}});
    EXPECT_EQ(ComboItems(C().cmbLanguage), (std::vector<std::wstring>{L"Deutsch", L"\u65e5\u672c\u8a9e"}));
    // English is not allowed here, so the selection moves to the first allowed name, and the table
    // and the run configuration must follow it.
    EXPECT_EQ(SelectedItem(C().cmbLanguage), L"Deutsch");
    EXPECT_EQ(lang->GetCurLangName(), L"Deutsch");
    EXPECT_EQ(mgr->GetRunConfig().SelectLang, L"Deutsch");
}

TEST_F(StartPageTest, AChosenLanguageReachesTheInstallersSwitches)
{
    OpenWindow();
    const std::vector<std::wstring> items = ComboItems(C().cmbLanguage);
    // Looked up by name, so the test does not depend on the position of the language in the combo.
    const auto deutsch = std::find(items.begin(), items.end(), L"Deutsch");
    ASSERT_NE(deutsch, items.end());
    C().cmbLanguage->SelectItem(static_cast<int>(deutsch - items.begin()));
    Pump();
    EXPECT_EQ(lang->GetCurLangName(), L"Deutsch");
    EXPECT_EQ(mgr->GetRunConfig().SelectLang, L"Deutsch");

    // The scratch folder goes into both the run configuration and the edit field, so that the
    // installation started below has one and the same target in both places.
    testsupport::ScratchDir folder;
    mgr->UpdateRunConfig([&folder](RunConfig& config) { config.InstallPath = folder.Path(); });
    Window().setEditInstallFolder(folder.Path());
    Click(L"cbx_agree");
    Click(L"btn_install");
    // Waits for any language line and not for the expected one. A wrong language then fails at the
    // next check at once instead of running into the time limit.
    EXPECT_TRUE(PumpUntil([this] { return LogSince().find("lang_code=[") != std::string::npos; }));
    EXPECT_NE(LogSince().find("[INFO] lang_name=[Deutsch], lang_code=[DEU]"), std::string::npos);
}

// ---- the agreement row ----------------------------------------------------------

// Columns and rows of a capture that carry ink: anything clearly darker than
// the page's near-white background.
struct Ink {
    // The bounds start inside out, so the first dark pixel sets all four of them. A right edge
    // still at -1 means that no pixel was found.
    int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
    bool Empty() const { return right < 0; }
};

// Returns the smallest box around the dark pixels, with all four edges inclusive. The area is
// first cut to the capture, so a band that reaches beyond the picture is harmless.
Ink InkIn(const skinuitest::WindowPixels& capture, RECT area)
{
    Ink ink;
    area.left = std::max(0L, area.left);
    area.top = std::max(0L, area.top);
    area.right = std::min(static_cast<LONG>(capture.width), area.right);
    area.bottom = std::min(static_cast<LONG>(capture.height), area.bottom);
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const uint32_t rgb = capture.RgbAt(x, y);
            const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
            // One channel below 0xD8 (216) is enough to count as ink. Coloured text such as (0,
            // 100, 255) is therefore found although its blue is at full brightness, and near-white
            // pixels such as (240, 240, 240) are skipped.
            if (std::min({r, g, b}) >= 0xD8) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

// Checks the agreement row in two ways: by the positions the window assigned and by the pixels
// really painted. TextOfWidth builds texts that hit a wanted width, LayOut puts them into the
// window, and ExpectInkGaps examines the picture control by control through InkAlone.
class AgreementRowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        OpenWindow();
        // All the controls of the row, the tail included even when it is hidden; the ink helpers
        // walk this list.
        row = {C().cbxAgree, C().lblAgree, C().btnPrivacy, C().lblAnd, C().btnEula, C().lblTail};
    }

    // The agreement's texts replaced (the others the program's), laid out
    // again as the window lays them out.
    void LayOut(const std::map<std::wstring, std::wstring>& texts)
    {
        // The replaced resource is needed only while the table is loaded. The layout below works
        // from the table in memory, so the program's resource can be back in place before it.
        ReplaceXmlResource(131, LangXml(texts));
        ASSERT_TRUE(lang->loadLangXML(mgr->productConfig.ProductBrand));
        RestoreXmlResource(131);
        // A layout with a tail after one without shows it again.
        C().lblTail->SetVisible(true);
        Window().LayoutAgreementRow();
        Pump();
        // Paints at once, so that a capture taken next shows the new layout and not the previous
        // one.
        UpdateWindow(Hwnd());
    }

    // The width the window measured for the control's text.
    static int Measured(SkinUI::CControlUI* control) { return control->GetFixedWidth() - 2; }
    static int Top(SkinUI::CControlUI* control) { return control->GetFixedXY().cy; }
    static int Left(SkinUI::CControlUI* control) { return control->GetFixedXY().cx; }

    // The band of the row: both lines (320 to 358) with a margin, above the
    // settings toggle (366).
    Ink InkOfRow(const skinuitest::WindowPixels& capture)
    {
        return InkIn(capture, RECT{0, 312, capture.width, 363});
    }

    // The ink of one control of the row drawn alone; with extra, in a box
    // that much wider than the window made it.
    Ink InkAlone(SkinUI::CControlUI* alone, int extra = 0)
    {
        // The visibility of each control is remembered because the tail may be hidden; showing the
        // whole row afterwards would bring it back.
        std::vector<bool> shown;
        for (SkinUI::CControlUI* control : row) {
            shown.push_back(control->IsVisible());
            control->SetVisible(control == alone);
        }
        const int width = alone->GetFixedWidth();
        // If the window made the box too narrow, the wider box uncovers more of the text and the
        // right edge of the ink moves. The caller compares both edges.
        if (extra) alone->SetFixedWidth(width + extra);
        Pump();
        const Ink ink = InkOfRow(Capture(Hwnd()));
        if (extra) alone->SetFixedWidth(width);
        for (size_t i = 0; i < row.size(); ++i) row[i]->SetVisible(shown[i]);
        Pump();
        return ink;
    }

    // Every shown control of the row paints its whole text, and on each line
    // blank columns separate one control's ink from the next one's.
    void ExpectInkGaps(const std::string& what)
    {
        SCOPED_TRACE(what);
        struct Placed {
            SkinUI::CControlUI* control;
            Ink ink;
        };
        // The map is sorted by its key, so the loop further down meets the upper line first and
        // can compare each line with the one above it.
        std::map<int, std::vector<Placed>> lines;  // by the control's top
        for (SkinUI::CControlUI* control : row) {
            if (!control->IsVisible()) continue;
            const std::string name = WideToUtf8(control->GetName().GetData());
            const Ink ink = InkAlone(control);
            ASSERT_FALSE(ink.Empty()) << name << " paints nothing";
            if (control != C().cbxAgree) {
                // 40 more pixels of room must not change the ink. If the last letter were cut off,
                // its missing part would appear and push the right edge outwards.
                const Ink wide = InkAlone(control, 40);
                EXPECT_EQ(ink.right, wide.right) << name << " loses the end of its text";
                EXPECT_EQ(ink.left, wide.left) << name;
            }
            // The check box sits one pixel lower than its label, for example 331 beside 330. Under
            // its own top it would count as a separate line, so it is filed under the label's.
            const int top = control == C().cbxAgree ? Top(C().lblAgree) : Top(control);
            lines[top].push_back({control, ink});
        }
        ASSERT_LE(lines.size(), 2u);
        int previousBottom = -1;
        for (auto& line : lines) {
            std::vector<Placed>& placed = line.second;
            // Sorted by where the ink begins, so that neighbours in the vector are neighbours on
            // the screen whatever the order of the row list.
            std::sort(placed.begin(), placed.end(),
                      [](const Placed& a, const Placed& b) { return a.ink.left < b.ink.left; });
            for (size_t i = 1; i < placed.size(); ++i) {
                // Both edges are inclusive, so a difference of 2 leaves one blank column: ink
                // ending at 100 and starting again at 102 leaves 101 free.
                EXPECT_GE(placed[i].ink.left - placed[i - 1].ink.right, 2)
                    << WideToUtf8(placed[i - 1].control->GetName().GetData()) << " runs into "
                    << WideToUtf8(placed[i].control->GetName().GetData());
            }
            int top = INT_MAX, bottom = -1;
            for (const Placed& p : placed) {
                top = std::min(top, p.ink.top);
                bottom = std::max(bottom, p.ink.bottom);
                EXPECT_GE(p.ink.left, 0);
                // The page is 600 wide and the right edge is inclusive, so 599 is the last column
                // allowed.
                EXPECT_LT(p.ink.right, 600);
            }
            // The first line is compared with -1 and so passes; the second must begin below the
            // lowest ink of the first.
            EXPECT_GT(top, previousBottom) << "the lines overlap";
            previousBottom = bottom;
        }
    }

    // A text for the key whose measured width is exactly width: 'n's, then
    // narrower letters to fill up, measured by the window's own layout. The
    // letters are ones drawn as wide as they measure.
    std::wstring TextOfWidth(std::map<std::wstring, std::wstring> texts, const std::wstring& key,
                             SkinUI::CControlUI* control, int width)
    {
        // Works on the function's own copy of the texts, so the caller's map stays as it was.
        // Every measurement lays out the whole row again, with the candidate in place.
        const auto measure = [&](const std::wstring& text) {
            texts[key] = text;
            LayOut(texts);
            return Measured(control);
        };
        const wchar_t fill[] = {L'c', L'r', L'i', L'l'};
        // The first try fills up with 'n's as far as they fit and then with the narrower letters.
        // If that misses the width, each further try takes away one 'n' more, which leaves more
        // room for the narrow letters to combine into the exact sum.
        for (int drop = 0; drop < 6; ++drop) {
            std::wstring text = L"n";
            while (measure(text + L"n") <= width) text += L"n";
            // At least one 'n' stays, however many are to be dropped.
            text.erase(0, std::min<size_t>(drop, text.size() - 1));
            for (wchar_t ch : fill) {
                while (measure(text + ch) <= width) text += ch;
            }
            // Measured once more because the last measurement in the loops was of a text one
            // letter too long.
            if (measure(text) == width) return text;
        }
        // The failure is recorded without ending the test, so the caller still gets a usable text.
        ADD_FAILURE() << "no text of width " << width;
        return L"n";
    }

    // Pointers borrowed from the open window; the fixture does not own the controls.
    std::vector<SkinUI::CControlUI*> row;
};

TEST_F(AgreementRowTest, TheTablesTextsLeaveGapsOnOneLine)
{
    ExpectInkGaps("the program's texts");
    EXPECT_EQ(Top(C().lblAgree), 330);
    EXPECT_EQ(Top(C().btnEula), 330);
    EXPECT_EQ(Top(C().cbxAgree), 331);
    // Centred: the check box and the last text equally far from the edges.
    const Ink ink = InkOfRow(Capture(Hwnd()));
    // The columns run from 0 to 599, so ink from 70 to 529 has 70 free columns on either side. A
    // few pixels of difference are allowed because the ink does not fill its boxes exactly.
    EXPECT_LE(std::abs(ink.left - (599 - ink.right)), 4) << ink.left << " .. " << ink.right;

    LayOut({{L"main_privacy_tip_tail", L"as well."}});
    EXPECT_TRUE(C().lblTail->IsVisible());
    ExpectInkGaps("with a tail");
}

TEST_F(AgreementRowTest, TextsOfEveryLanguageLeaveGaps)
{
    // The table has one language's strings; every language's script is laid
    // out from its own name.
    for (const LangInfo& info : lang->GetLangInfos()) {
        const std::wstring& name = info.nativeName;
        // The agreement text is the name twice and the joining word its first two characters, so
        // the width of the row grows with the length of the name.
        LayOut({{L"main_privacy_tip", name + L" " + name},
                {L"privacy_wnd_privacy", name},
                {L"privacy_wnd_and", name.substr(0, 2)},
                {L"privacy_wnd_eula", name},
                {L"main_privacy_tip_tail", name}});
        ExpectInkGaps(WideToUtf8(name));
    }
}

TEST_F(AgreementRowTest, SwitchesToTwoLinesAtATotalOf480)
{
    // total = A + P + N + E + 36 without a tail.
    std::map<std::wstring, std::wstring> texts = {{L"main_privacy_tip_tail", L""}};
    LayOut(texts);
    // Everything in the total but the agreement text. That text then gets what is left: with a
    // rest of 250 it must measure 229 for a total of 479 and 230 for 480.
    const int rest = Measured(C().btnPrivacy) + Measured(C().lblAnd) + Measured(C().btnEula) + 36;
    struct Case {
        int total;
        int firstLineTop;
        int eulaTop;
    };
    // One pixel on either side of the limit: at 479 all controls stay on the line at 330, at 480
    // they split into lines at 320 and 340.
    for (const Case& c : {Case{479, 330, 330}, Case{480, 320, 340}}) {
        SCOPED_TRACE(c.total);
        texts[L"main_privacy_tip"] = TextOfWidth(texts, L"main_privacy_tip", C().lblAgree, c.total - rest);
        // TextOfWidth tried its candidates on a copy, so the chosen text has to be laid out from
        // this map before anything is checked.
        LayOut(texts);
        EXPECT_NE(LogSince().rfind("totalWidth = " + std::to_string(c.total)), std::string::npos);
        EXPECT_EQ(Top(C().lblAgree), c.firstLineTop);
        EXPECT_EQ(Top(C().cbxAgree), c.firstLineTop + 1);
        EXPECT_EQ(Top(C().btnEula), c.eulaTop);
        EXPECT_EQ(Top(C().btnPrivacy), c.eulaTop) << "the privacy link leads the second line";
        ExpectInkGaps("total " + std::to_string(c.total));
    }
    // The two lines are centred on their own widths.
    const int second = Measured(C().btnPrivacy) + Measured(C().lblAnd) + Measured(C().btnEula) + 10;
    EXPECT_EQ(Left(C().btnPrivacy), (600 - second) / 2);
    EXPECT_EQ(Left(C().cbxAgree), (600 - (Measured(C().lblAgree) + 21)) / 2);
}

TEST_F(AgreementRowTest, MovesThePrivacyLinkUpWhenTheSecondLineReaches481)
{
    // second = P + N + E + 10 without a tail; the agreement text is long
    // enough for two lines in any case.
    std::map<std::wstring, std::wstring> texts = {{L"main_privacy_tip_tail", L""},
                                                  {L"main_privacy_tip", L"I have read and agree to the"}};
    LayOut(texts);
    // The second line without the end-user link's text. Subtracting this from the wanted width
    // gives the width which that text has to measure.
    const int pn = Measured(C().btnPrivacy) + Measured(C().lblAnd) + 10;
    struct Case {
        int second;
        bool privacyUp;
    };
    for (const Case& c : {Case{480, false}, Case{481, true}}) {
        SCOPED_TRACE(c.second);
        texts[L"privacy_wnd_eula"] = TextOfWidth(texts, L"privacy_wnd_eula", C().btnEula, c.second - pn);
        LayOut(texts);
        // When the privacy link moves up, the second line loses its width and one gap of 5. With a
        // link 120 wide, 481 becomes 356, and the line then starts at 122.
        const int logged = c.privacyUp ? c.second - Measured(C().btnPrivacy) - 5 : c.second;
        EXPECT_NE(LogSince().rfind("secondLineWidth = " + std::to_string(logged)), std::string::npos);
        EXPECT_EQ(Top(C().lblAgree), 320);
        EXPECT_EQ(Top(C().btnPrivacy), c.privacyUp ? 320 : 340);
        EXPECT_EQ(Top(C().lblAnd), 340);
        EXPECT_EQ(Top(C().btnEula), 340);
        // Without the privacy link the joining word leads the second line, so it is the control
        // that shows the centring.
        if (c.privacyUp) {
            EXPECT_EQ(Left(C().lblAnd), (600 - logged) / 2);
        }
        ExpectInkGaps("second line " + std::to_string(c.second));
    }
}

// ---- the fold-out areas ----------------------------------------------------------

struct AreaState {
    int height;
    bool folderRow;  // "lbl_install_dir", "edit_install_dir", "btn_select_dir"
    bool license;    // "lay_license"
    bool upIcon;     // "btn_upIcon" shown, "btn_downIcon" hidden
};

// Compares the whole page with one state, so an area that stays open by mistake is noticed as well
// as one that fails to open. The two arrow icons must be opposites of each other.
void ExpectArea(HWND hwnd, const IxoWnd::Controls& c, const AreaState& want)
{
    EXPECT_EQ(ClientHeight(hwnd), want.height);
    EXPECT_EQ(c.lblInstallDir->IsVisible(), want.folderRow);
    EXPECT_EQ(c.editInstallDir->IsVisible(), want.folderRow);
    EXPECT_EQ(c.btnSelectDir->IsVisible(), want.folderRow);
    EXPECT_EQ(c.layLicense->IsVisible(), want.license);
    EXPECT_EQ(c.btnUpIcon->IsVisible(), want.upIcon);
    EXPECT_EQ(c.btnDownIcon->IsVisible(), !want.upIcon);
    // The language choice stays hidden in all the states that are checked here.
    EXPECT_FALSE(c.cmbLanguage->IsVisible());
    EXPECT_FALSE(c.lblLanguage->IsVisible());
}

TEST_F(StartPageTest, TheSettingsButtonAndTheLinksFoldTheAreasOutAndIn)
{
    OpenWindow();
    const AreaState folded{400, false, false, false};
    const AreaState settings{440, true, false, true};
    const AreaState license{536, false, true, false};
    ExpectArea(Hwnd(), C(), folded);
    struct Step {
        const wchar_t* click;
        AreaState after;
    };
    // Each step starts from the state the one before it left, so their order matters. Clicking the
    // other link while the agreement area is open keeps it open; clicking the same link again
    // folds it. The settings button closes the agreement area and opens its own.
    const Step steps[] = {
        {L"btn_settings", settings}, {L"btn_upIcon", folded},   {L"btn_downIcon", settings},
        {L"btn_eula", license},      {L"btn_privacy", license}, {L"btn_privacy", folded},
        {L"btn_privacy", license},   {L"btn_settings", settings}, {L"btn_settings", folded},
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(index++) + ": " + WideToUtf8(step.click));
        Click(step.click);
        ExpectArea(Hwnd(), C(), step.after);
        // The index was already raised for the trace, so 1 means the first step, with the settings
        // area open.
        if (index == 1) SavePicture("main_start_page_settings.png");
    }
    EXPECT_TRUE(Shell().Calls().empty()) << "no agreement URL: nothing is opened";
}

TEST_F(StartPageTest, AConfiguredAgreementUrlOpensTheBrowserInsteadOfTheArea)
{
    OpenWindow({{{"UserAgreementUrl", "https://127.0.0.1:9/eula"}, {"PrivacyAgreementUrl", "https://127.0.0.1:9/pp"}}});
    Click(L"btn_eula");
    Click(L"btn_privacy");
    EXPECT_EQ(ClientHeight(Hwnd()), 400);
    EXPECT_FALSE(C().layLicense->IsVisible());
    const std::vector<std::wstring> calls = Shell().Calls();
    // Stops the test when the count is wrong, because the lines below index into the list.
    ASSERT_EQ(calls.size(), 2u);
    // Through the desktop's shell, as the desktop's user.
    EXPECT_EQ(calls[0], L"desktop|https://127.0.0.1:9/eula|");
    EXPECT_EQ(calls[1], L"desktop|https://127.0.0.1:9/pp|");
}

TEST_F(StartPageTest, TheCompanionOfferOpensTheSettingsAreaAt472)
{
    // Open from the start (FoldBottom 0) at 440; the prepare thread finds the
    // companion to install beside and opens it again at 472.
    const std::string companion =
        "<item><ProductID>10819</ProductID><ProductName>Lumahub</ProductName><ProductExe>Lumahub.exe</ProductExe>"
        "<Url_Down>https://127.0.0.1:9/lhb.exe</Url_Down><ForkInstall>1</ForkInstall></item>";
    OpenWindow({{{"FoldBottom", "0"}, {"Dependent", companion}}});
    ASSERT_TRUE(mgr->NeedForkInstall());
    // The new height is a result of the prepare thread's work, so the test has to keep the
    // messages running until it arrives.
    EXPECT_TRUE(PumpUntil([this] { return Window().CurrentHeight() == 472; }, 60000));
    const AreaState offer{472, true, false, true};
    ExpectArea(Hwnd(), C(), offer);
    EXPECT_EQ(TextOf(C().cbxExtInstall), lang->GetString(L"Lbl_Install_Lhb"));
    // Folding in and out again must return to 472 and not to the 440 of a settings area without
    // the offer.
    Click(L"btn_upIcon");
    ExpectArea(Hwnd(), C(), AreaState{400, false, false, false});
    Click(L"btn_settings");
    ExpectArea(Hwnd(), C(), offer);
}

// ---- the folder choice -------------------------------------------------------------

TEST_F(StartPageTest, TheFolderButtonTakesTheChosenFolder)
{
    testsupport::ScratchDir chosen(testsupport::PickerDrive());
    // The scratch path ends with a backslash and the picker is to return a folder without one, so
    // the last character is cut off.
    const std::wstring chosenFolder = chosen.Path().substr(0, chosen.Path().size() - 1);
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    struct Case {
        const char* what;
        std::wstring pick;     // "" cancels the picker
        const char* adminRule; // IsAllowInstallAdminPath
        bool refused;          // the administrator-folder box
        bool taken;
    };
    const Case cases[] = {
        {"a folder of the user", chosenFolder, "0", false, true},
        {"cancelled", L"", "0", false, false},
        {"the Windows folder where it is not allowed", windows, "0", true, false},
        {"the Windows folder where it is allowed", windows, "1", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rule comes from the configuration, so each case opens a window of its own and closes
        // it at the end.
        OpenWindow({{{"IsAllowInstallAdminPath", c.adminRule}}});
        Click(L"btn_settings");
        // Read after the settings area has opened and before the picker, so that a cancelled or
        // refused choice can be compared with exactly what stood there.
        const std::wstring before = mgr->GetRunConfig().InstallPath;
        const std::wstring shownBefore = TextOf(C().editInstallDir);
        {
            // Both answers must be waiting before the click, since the picker and the message box
            // come up in the course of it.
            BoxAnswer box(L"ixo_messagebox", {L"btn_ok"});
            testsupport::FolderPickerAnswer picker(c.pick);
            Click(L"btn_select_dir");
            EXPECT_TRUE(picker.Answered()) << picker.Why();
            EXPECT_EQ(box.Answered(), c.refused ? 1 : 0);
            // The count is checked again because a box that never came has no text to index, and
            // the failure is already recorded above.
            if (c.refused && box.Answered()) {
                EXPECT_EQ(box.Texts()[0], lang->GetString(L"tipmsg_adminpath"));
            }
        }
        const std::wstring base = c.pick + L"\\";
        if (c.taken) {
            EXPECT_EQ(mgr->GetRunConfig().InstallPath, base);
            EXPECT_EQ(TextOf(C().editInstallDir),
                      base + mgr->productConfig.ProductBrand + L"\\" + mgr->GetStartupProductName() + L"\\");
        } else {
            EXPECT_EQ(mgr->GetRunConfig().InstallPath, before);
            EXPECT_EQ(TextOf(C().editInstallDir), shownBefore);
        }
        CloseWindow();
    }
}

}  // namespace
}  // namespace mainwindowtest
