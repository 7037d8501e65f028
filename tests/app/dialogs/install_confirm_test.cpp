// CInstallConfirmWnd opened in-process from the program's own skin: every
// way of closing it confirms, the countdown ends in the install, the layout
// follows the title's wrapped height, the folder shown and chosen, and the
// picture.
#include "app/dialogs/install_confirm_wnd.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/system/text_convert.h"
#include "installer/xml_resource.h"
#include "tests/app/dialogs/skinned_dialog_test_kit.h"
#include "tests/support/folder_picker_answer.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/controls/button.h"
#include "uiframework/controls/label.h"

using dialogtest::ClickControl;
using dialogtest::ModalStep;
using dialogtest::RunModalScript;

namespace {

// The tests send WM_TIMER with this id themselves, so a ten-second count runs without waiting; the
// same id given to KillTimer shows whether the timer is still set.
const UINT kCountdownTimer = CInstallConfirmWnd::TIMERID_CONFIRM_COUNTDOWN;
// UseTexts replaces this resource and TearDown puts it back, so both have to go through the same
// constant.
const int kLangResource = 131;

// Keeps one dialog in m_dialog: Open makes it and TearDown destroys it. A test that goes through
// several cases calls TearDown after each, and the test framework then calls it once more at the
// end, so it has to work with nothing open. Tests that need the modal loop use a dialog of their
// own on the stack.
class InstallConfirmTest : public dialogtest::SkinnedDialogTest {
protected:
    void SetUp() override {
        dialogtest::SkinnedDialogTest::SetUp();
        mgr.runConfig.InstallPath = L"D:\\Apps\\";
        mgr.productConfig.ProductBrand = L"Talvenor";
        mgr.productConfig.ProductName = L"Quillory";
    }
    // The window goes before the object that handles its messages. A test may have ended the
    // window already, hence the IsWindow check. The resource is put back even when nothing
    // replaced it.
    void TearDown() override {
        if (m_dialog && IsWindow(m_dialog->GetHWND())) DestroyWindow(m_dialog->GetHWND());
        m_dialog.reset();
        RestoreXmlResource(kLangResource);
    }

    // Loads strings of the given items in place of the program's own.
    void UseTexts(const std::string& title, const std::string& install) {
        // The texts go into the XML as they are, so a title with < or & in it would break the
        // markup. Call this before Open, for the dialog is given the table when it is made.
        ReplaceXmlResource(kLangResource, "<Lang><item name=\"change_install_location\">" + title +
                                              "</item><item name=\"Btn_Install\">" + install + "</item></Lang>");
        // A failed ASSERT_TRUE returns from this helper alone; the calling test carries on and
        // would then compare against the wrong strings.
        ASSERT_TRUE(lang.loadLangXML(L"Talvenor"));
    }
    // Shown without a modal loop, so the test decides when messages are delivered. Painting gives
    // the controls the places that PosOf reads. Call TearDown before opening again, because the
    // assignment drops the old object without first destroying its window here.
    CInstallConfirmWnd& Open() {
        m_dialog = std::make_unique<CInstallConfirmWnd>(mgr, lang, nullptr);
        EXPECT_NE(m_dialog->GetHWND(), nullptr);
        dialogtest::ShowAndPaint(m_dialog->GetHWND());
        return *m_dialog;
    }
    // PosOf and TextOf use the result unchecked, so the names given to them have to exist in the
    // skin.
    SkinUI::CControlUI* Find(const wchar_t* name) { return m_dialog->GetPaintManager().FindControl(name); }
    RECT PosOf(const wchar_t* name) { return Find(name)->GetPos(); }
    std::wstring TextOf(const wchar_t* name) { return Find(name)->GetText().GetData(); }
    SIZE WindowSize() {
        // The outer size of the window. The layout test expects lay_main to fill the same width
        // and height from 0,0, which holds only for a window without a frame.
        RECT rc = {};
        GetWindowRect(m_dialog->GetHWND(), &rc);
        return SIZE{rc.right - rc.left, rc.bottom - rc.top};
    }
    // Measured here, on the screen, in a label's font of the dialog.
    int WrappedHeight(const wchar_t* name, const std::wstring& text, int width, int* lineHeight) {
        HDC dc = GetDC(nullptr);
        // The cast is not checked: the name has to belong to a control with a label's font, and
        // TextWidth relies on the same for btn_install.
        const int font = static_cast<SkinUI::CLabelUI*>(Find(name))->GetFont();
        HGDIOBJ old = SelectObject(dc, m_dialog->GetPaintManager().GetFont(font));
        // DT_CALCRECT draws nothing: it keeps the given width for wrapping and moves the bottom
        // down to the height needed. A title of three lines, each 19 high, gives 57.
        RECT rc = {0, 0, width, 0};
        DrawTextW(dc, text.c_str(), -1, &rc, DT_CALCRECT | DT_WORDBREAK);
        TEXTMETRICW metrics = {};
        // DrawTextW spaces its lines by tmHeight unless told to add external leading, so the
        // height divides by this value into a whole number of lines.
        GetTextMetricsW(dc, &metrics);
        *lineHeight = metrics.tmHeight;
        // The font belongs to the dialog's manager, so it must leave the device context before
        // that is released.
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        return rc.bottom - rc.top;
    }
    int TextWidth(const wchar_t* name, const std::wstring& text) {
        HDC dc = GetDC(nullptr);
        const int font = static_cast<SkinUI::CLabelUI*>(Find(name))->GetFont();
        HGDIOBJ old = SelectObject(dc, m_dialog->GetPaintManager().GetFont(font));
        SIZE size = {};
        // Measures a single line without wrapping, which is how the button's width is worked out;
        // the length is passed because this call does not look for a terminating zero.
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        return size.cx;
    }

    std::unique_ptr<CInstallConfirmWnd> m_dialog;
};

// ---- closing -------------------------------------------------------------------

void Tick(HWND hwnd) { SendMessageW(hwnd, WM_TIMER, kCountdownTimer, 0); }

// Delivers this thread's messages (the dialog's own timer included) until the
// condition holds; false after limitMs.
bool PumpUntil(const std::function<bool()>& condition, DWORD limitMs) {
    // The deadline is fixed once, so time spent handling messages counts against the limit too.
    const ULONGLONG end = GetTickCount64() + limitMs;
    while (!condition()) {
        // The clock is read after the condition, so a condition that already holds succeeds even
        // when the time is up.
        if (GetTickCount64() >= end) return false;
        // Wakes for a new message or after 20 ms, whichever comes first. The result does not
        // matter: the queue is emptied and the condition looked at again either way.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        skinuitest::PumpMessages();
    }
    return true;
}

// The modal result and the confirmation are separate answers: the button and the countdown return
// 1, Alt+F4 and the system menu return 0, yet IsConfirmed is true after all of them. Code that
// took a result of 0 for a refusal would be wrong about this dialog.
TEST_F(InstallConfirmTest, EveryWayOfClosingConfirmsTheFolder) {
    const struct {
        const char* what;
        // A plain function pointer, so these lambdas capture nothing. The dialog does not exist
        // until the loop below makes it, and is handed in there for the steps to capture.
        std::vector<ModalStep> (*script)(CInstallConfirmWnd& dialog);
        UINT result;
    } cases[] = {
        {"install button",
         [](CInstallConfirmWnd& d) { return std::vector<ModalStep>{[&d] { ClickControl(d, L"btn_install"); }}; }, 1},
        {"countdown",
         [](CInstallConfirmWnd& d) {
             HWND hwnd = d.GetHWND();
             return std::vector<ModalStep>{[hwnd] {
                 // With ten seconds the tenth tick confirms. Should the dialog's own timer add a
                 // tick in between, the surplus ones change nothing.
                 for (int i = 0; i < CInstallConfirmWnd::kCountdownSeconds; ++i) Tick(hwnd);
             }};
         },
         1},
        {"Escape is ignored",
         [](CInstallConfirmWnd& d) {
             HWND hwnd = d.GetHWND();
             // Escape is posted in a step of its own, so that it has been delivered when the next
             // step looks at the window. The install button then ends the loop, which is where the
             // result 1 comes from.
             return std::vector<ModalStep>{[hwnd] { skinuitest::PostKey(hwnd, VK_ESCAPE); },
                                           [hwnd] { EXPECT_TRUE(IsWindowVisible(hwnd)); },
                                           [&d] { ClickControl(d, L"btn_install"); }};
         },
         1},
        {"Alt+F4",
         [](CInstallConfirmWnd& d) {
             HWND hwnd = d.GetHWND();
             return std::vector<ModalStep>{[hwnd] { dialogtest::PostAltF4(hwnd); }};
         },
         0},
        {"system menu close",
         [](CInstallConfirmWnd& d) {
             HWND hwnd = d.GetHWND();
             // Posted, not sent, so the step returns to the modal loop before the close is
             // handled.
             return std::vector<ModalStep>{[hwnd] { PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); }};
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CInstallConfirmWnd dialog(mgr, lang, nullptr);
        ASSERT_NE(dialog.GetHWND(), nullptr);
        // Kept apart from the dialog, because the checks after the loop ask about this very handle
        // once its window is gone.
        HWND hwnd = dialog.GetHWND();
        dialog.CenterWindow();
        EXPECT_FALSE(dialog.IsConfirmed());
        EXPECT_EQ(c.result, RunModalScript(dialog, c.script(dialog)));
        EXPECT_TRUE(dialog.IsConfirmed());
        // The folder comes back as it was set, without the brand and product that the edit shows
        // under it.
        EXPECT_EQ(L"D:\\Apps\\", dialog.GetInstallPath());
        EXPECT_FALSE(IsWindow(hwnd));
        // The countdown's timer went with the window.
        EXPECT_FALSE(KillTimer(hwnd, kCountdownTimer));
    }
}

// There is no modal loop here, so the close that the dialog posts at zero stays in the queue,
// where the test can take it out and look at it.
TEST_F(InstallConfirmTest, TheCountdownShowsTheSecondsLeftAndInstallsAtZero) {
    CInstallConfirmWnd& dialog = Open();
    HWND hwnd = dialog.GetHWND();
    EXPECT_EQ(L"Install (10s)", TextOf(L"btn_install"));
    for (int left = 9; left >= 1; --left) {
        Tick(hwnd);
        EXPECT_EQ(L"Install (" + std::to_wstring(left) + L"s)", TextOf(L"btn_install"));
        EXPECT_FALSE(dialog.IsConfirmed());
    }
    // The tenth tick: the first nine took the text from 10 down to 1, and this one confirms
    // instead of showing a zero.
    Tick(hwnd);
    EXPECT_TRUE(dialog.IsConfirmed());
    // A tick that was already queued changes nothing more.
    Tick(hwnd);
    // The text stays at the last count shown, since neither the tick that confirmed nor the late
    // one wrote a new one.
    EXPECT_EQ(L"Install (1s)", TextOf(L"btn_install"));
    MSG msg = {};
    // Takes the close message out before the window sees it. Its wParam carries the modal result,
    // 1 for an install.
    ASSERT_TRUE(PeekMessageW(&msg, hwnd, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    EXPECT_EQ(1u, msg.wParam);
    EXPECT_FALSE(PeekMessageW(&msg, hwnd, WM_CLOSE, WM_CLOSE, PM_REMOVE)) << "closed twice";
}

// ---- layout --------------------------------------------------------------------

TEST_F(InstallConfirmTest, TheLayoutFollowsTheTitlesHeightAndTheButtonsText) {
    // The places below the title are checked as offsets from its height t, so one set of formulas
    // serves titles of one line and of three.
    const std::string longTitle =
        "Change the installation location of Quillory and of the companion products that come with it";
    const std::string longInstall =
        "Install now into the folder shown above and start the product when the installation has finished";
    const struct {
        const char* what;
        std::string title;
        std::string install;
        int titleLines;
    } cases[] = {
        {"program texts", "", "", 1},
        {"three-line title", longTitle, "Install", 3},
        {"long install text", "Change the installation location", longInstall, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The row with empty texts uses the strings already in lang, so it has to come first:
        // TearDown restores the resource but does not load the table again.
        if (!c.title.empty()) UseTexts(c.title, c.install);
        Open();
        const std::wstring title = lang.GetString(L"change_install_location");
        EXPECT_EQ(title, TextOf(L"lbl_title"));
        int lineHeight = 0;
        // The title wraps within the column that ends with the install
        // button, inside the window.
        const int measured = WrappedHeight(L"lbl_title", title, 420 - 106, &lineHeight);
        EXPECT_EQ(c.titleLines, measured / lineHeight);
        // A title lower than 24 pixels still takes 24. A line of 19 gives t = 24, which puts the
        // folder row at 70 and the button at 130.
        const int t = std::max(measured, 24);

        EXPECT_EQ((RECT{106, 22, 420, 22 + t}), PosOf(L"lbl_title"));
        EXPECT_EQ((RECT{30, 22, 86, 78}), PosOf(L"lab_icon"));
        // The row starts 24 pixels under the title's bottom at 22 + t and is 32 high. The edit
        // lies one pixel inside it, and the 24-pixel browse button has 4 pixels above and below.
        EXPECT_EQ((RECT{106, t + 46, 390, t + 78}), PosOf(L"lbl_folder_bk"));
        EXPECT_EQ((RECT{107, t + 47, 361, t + 77}), PosOf(L"edit_path"));
        EXPECT_EQ((RECT{361, t + 50, 385, t + 74}), PosOf(L"btn_browse"));
        EXPECT_EQ((RECT{358, t + 46, 359, t + 78}), PosOf(L"line_browse"));

        const std::wstring buttonText = lang.GetString(L"Btn_Install") + L" (10s)";
        EXPECT_EQ(buttonText, TextOf(L"btn_install"));
        // The text plus 30 pixels, held between 92 and 390. A text of 50 gives 80 and is raised to
        // 92; one of 500 gives 530 and is cut to 390, so that the button starts at 30, level with
        // the icon's left edge.
        const int buttonWidth = std::min(std::max(TextWidth(L"btn_install", buttonText) + 30, 92), 390);
        EXPECT_EQ((RECT{420 - buttonWidth, t + 106, 420, t + 134}), PosOf(L"btn_install"));

        // The button's bottom at t + 134 plus 18 pixels. As t is at least 24, the sum is at least
        // 176 and the lower limit does not come into play in these cases.
        const int height = std::max(t + 152, 166);
        EXPECT_EQ((SIZE{450, height}), WindowSize());
        EXPECT_EQ((RECT{0, 0, 450, height}), PosOf(L"lay_main"));
        TearDown();
    }
}

// ---- the folder ------------------------------------------------------------------

TEST_F(InstallConfirmTest, TheEditShowsTheFolderWithTheBrandAndProductUnderIt) {
    // This name alone is longer than MAX_PATH (260), so a path buffer of that size could not hold
    // it.
    const std::wstring longBrand(300, L'B');
    const std::wstring longProduct(300, L'P');
    const struct {
        const wchar_t* path;
        std::wstring brand;
        std::wstring product;
        std::wstring shown;
    } cases[] = {
        {L"D:\\Apps\\", L"Talvenor", L"Quillory", L"D:\\Apps\\Talvenor\\Quillory\\"},
        {L"D:\\Apps", L"Talvenor", L"Quillory", L"D:\\Apps\\Talvenor\\Quillory\\"},
        {L"D:\\Apps", L"", L"Quillory", L"D:\\Apps\\Quillory\\"},
        {L"D:\\Apps", L"Talvenor", L"", L"D:\\Apps\\Talvenor\\"},
        // Names from the server and the registry of any length are shown whole.
        {L"D:\\Apps", longBrand, longProduct, L"D:\\Apps\\" + longBrand + L"\\" + longProduct + L"\\"},
    };
    // The first two rows differ in the folder's last backslash and must look the same. A missing
    // brand or product must leave no doubled backslash behind.
    for (const auto& c : cases) {
        mgr.runConfig.InstallPath = c.path;
        mgr.productConfig.ProductBrand = c.brand;
        mgr.productConfig.ProductName = c.product;
        Open();
        EXPECT_EQ(c.shown, TextOf(L"edit_path"));
        // The stored folder keeps the form it was given: D:\Apps gets no backslash, although the
        // edit shows one after it.
        EXPECT_EQ(std::wstring(c.path), m_dialog->GetInstallPath());
        TearDown();
    }
}

TEST_F(InstallConfirmTest, BrowseTakesAChosenFolderAndTheCountGoesOn) {
    testsupport::ScratchDir scratch(testsupport::PickerDrive());
    // Drops the backslash that ends the scratch path; the comparisons further down add it again.
    const std::wstring chosen = scratch.Path().substr(0, scratch.Path().size() - 1);
    CInstallConfirmWnd dialog(mgr, lang, nullptr);
    HWND hwnd = dialog.GetHWND();
    auto text = [&dialog](const wchar_t* name) {
        return std::wstring(dialog.GetPaintManager().FindControl(name)->GetText().GetData());
    };
    // Declared outside the steps because one step sets the answer up and a later one asks whether
    // it was used.
    std::unique_ptr<testsupport::FolderPickerAnswer> answer;
    const UINT result = RunModalScript(
        dialog,
        {
            [&] {
                // Two ticks bring the count from 10 to 8, a value that tells a count that was kept
                // from one that started afresh.
                Tick(hwnd);
                Tick(hwnd);
                // The answer has to be waiting before the click, since the folder dialog runs to
                // its end inside that click.
                answer = std::make_unique<testsupport::FolderPickerAnswer>(L"");
            },
            [&] {
                ClickControl(dialog, L"btn_browse");
                // The click has run the folder dialog to its end. The count's
                // timer is set again, and nothing has run on this thread to
                // let it fire: however slow the machine, it still shows 8.
                EXPECT_TRUE(answer->Answered()) << answer->Why();
                EXPECT_EQ(L"Install (8s)", text(L"btn_install"));
            },
            [&] {
                // Cancelled: the folder stays, and the count goes on from 8
                // by itself.
                EXPECT_EQ(L"D:\\Apps\\", dialog.GetInstallPath());
                EXPECT_EQ(L"D:\\Apps\\Talvenor\\Quillory\\", text(L"edit_path"));
                // Moved on from 8: on a busy machine more than one second may
                // pass between two looks, so any lower count will do.
                EXPECT_TRUE(PumpUntil(
                    [&] {
                        // Read once, so that both comparisons look at the same text even though
                        // the count is running.
                        const std::wstring shown = text(L"btn_install");
                        return shown.compare(0, 9, L"Install (") == 0 && shown != L"Install (8s)";
                    },
                    60000))
                    << "the count did not go on after the folder dialog; it shows " << WideToUtf8(text(L"btn_install"));
                answer = std::make_unique<testsupport::FolderPickerAnswer>(chosen);
            },
            [&] { ClickControl(dialog, L"btn_browse"); },
            [&] {
                EXPECT_TRUE(answer->Answered()) << answer->Why();
                // Compared without regard to case, because the file system may spell the same
                // folder differently. The dialog adds the final backslash to the folder it took.
                EXPECT_EQ(0, _wcsicmp((chosen + L"\\").c_str(), dialog.GetInstallPath().c_str()));
                EXPECT_EQ(0, _wcsicmp((chosen + L"\\Talvenor\\Quillory\\").c_str(), text(L"edit_path").c_str()));
                EXPECT_FALSE(dialog.IsConfirmed());
                // The count was at 7 or lower when the second folder dialog opened, so seven ticks
                // are enough to reach zero, and any left over do nothing.
                for (int i = 0; i < 7; ++i) Tick(hwnd);
            },
        },
        60000);
    EXPECT_EQ(1u, result);
    EXPECT_TRUE(dialog.IsConfirmed());
}

// ---- dragging and the picture ------------------------------------------------------

TEST_F(InstallConfirmTest, TheBackgroundDragsTheDialogAndThePictureIsSaved) {
    Open();
    HWND hwnd = m_dialog->GetHWND();
    // With a title 24 high, the third point lies in the browse button (361 to 385 across, 74 to 98
    // down) and the fourth in the edit. The first two are on bare background, which answers as a
    // caption so that Windows drags the window.
    const struct {
        POINT client;
        LRESULT hit;
    } cases[] = {{{10, 150}, HTCAPTION}, {{440, 10}, HTCAPTION}, {{373, 70 + 12}, HTCLIENT}, {{200, 84}, HTCLIENT}};
    for (const auto& c : cases) {
        POINT screen = c.client;
        // WM_NCHITTEST carries screen coordinates, while the points are given within the client
        // area.
        ClientToScreen(hwnd, &screen);
        EXPECT_EQ(c.hit, SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)))
            << c.client.x << "," << c.client.y;
    }
    dialogtest::SavePicture(hwnd, "dialog_installconfirm.png");
}

}  // namespace
