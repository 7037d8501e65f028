// The redeem box: its e-mail check, the hints of a refused address, the
// consent the main window asks for, and where an accepted address goes.
#include <gtest/gtest.h>

#include "app/dialogs/redeem_box_wnd.h"
#include "foundation/system/text_convert.h"
#include "installer/ixo_mgr.h"
#include "tests/app/dialogs/dialogs_b_fixture.h"
#include "tests/uiframework/controls/edit/edit_controls.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/controls/edit.h"
#include "uiframework/controls/label.h"

using dialogstest::OwnerWindow;

namespace {

using RedeemBoxPtr = dialogstest::DialogPtr<CRedeemBoxWnd>;

const wchar_t kOffer[] = L"Claim three months of Quillory Plus for free: enter your e-mail address.";

// The main window as the redeem box sees it.
class MainWindowStandIn : public IRedeemBoxOwner {
public:
    // Read when the OK button has an acceptable address: true stores it without asking, false
    // leads to ShowPrivacyBox.
    bool IsAgreementChecked() override { return agreed; }
    int ShowPrivacyBox() override
    {
        ++privacyBoxes;
        // The visibility has to be noted during the call, since the test gets control back only
        // after the modal loop has ended. A null handle counts as not visible.
        boxVisibleWhileAsked = box && ::IsWindowVisible(box);
        return privacyAnswer;
    }

    bool agreed = true;
    // 1 is consent. The tests also answer 2 (declined) and 0 (closed), and both must end the box
    // with result 2 and nothing stored.
    int privacyAnswer = 1;
    int privacyBoxes = 0;
    HWND box = nullptr;
    bool boxVisibleWhileAsked = false;
};

class RedeemBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialogstest::UseProgramSkin();
        m_lang = dialogstest::ProgramLangTable();
    }

    // As the main window opens it.
    RedeemBoxPtr Open(const std::wstring& offer = kOffer)
    {
        const LangTable& lang = *m_lang;
        RedeemBoxPtr box(new CRedeemBoxWnd(m_mgr, m_main, m_owner.Get(), L"", offer, lang.GetString(L"continue_to_install"),
                                     lang.GetString(L"give_up")));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and Open has to return
        // the box. A failure here does not stop the test.
        EXPECT_NE(nullptr, box->GetHWND());
        // Five strings in a row, so a swapped pair still compiles. The order is the hint for an
        // empty address, for a malformed one, for one that is too long, then the grey text in the
        // field and the tip below it.
        box->SetTexts(lang.GetString(L"please_input_email"), lang.GetString(L"please_input_correct_email"),
                      lang.GetString(L"email_long_than_50"), lang.GetString(L"email_address"),
                      lang.GetString(L"redeem_tip"));
        box->CenterWindow();
        box->ShowWindow(true, false);
        dialogstest::Layout(box->GetHWND());
        // The handle exists only once the box is created, and each case of a loop opens a new one,
        // so it is handed over on every opening.
        m_main.box = box->GetHWND();
        return box;
    }

    // Declared first, so it is built before the other members and destroyed after them; their
    // construction and teardown fall within its 60 seconds too.
    skinuitest::Watchdog m_dog{60000, "redeem box test"};
    OwnerWindow m_owner;
    // The empty factory leaves the manager without a download engine. The tests only look at its
    // redeemEmail.
    IxoMgr m_mgr{DownloadManagerFactory{}};
    MainWindowStandIn m_main;
    std::unique_ptr<LangTable> m_lang;
};

SkinUI::CControlUI* Find(CRedeemBoxWnd& box, const wchar_t* name) { return box.GetPaintManager().FindControl(name); }
// The result of Find is dereferenced at once, so the name must belong to a control of the box.
std::wstring TextOf(CRedeemBoxWnd& box, const wchar_t* name) { return Find(box, name)->GetText().GetData(); }

// A click into the address field and the address typed there, key by key.
void TypeAddress(CRedeemBoxWnd& box, const std::wstring& address)
{
    dialogstest::Click(box, L"edit_email");
    auto* edit = static_cast<SkinUI::CEditUI*>(Find(box, L"edit_email"));
    const HWND native = edittest::NativeOf(edit);
    // ASSERT leaves only this helper. The calling test goes on, with nothing typed.
    ASSERT_NE(nullptr, native);
    edittest::Type(native, address);
}

TEST(RedeemBoxCheckEmail, AcceptsNamesAroundOneAtWithDottedPartsAndAtMostFiftyBytes)
{
    const std::string fifty = "abcdefghij.klmnopqrst" + std::string();
    const struct {
        std::string address;
        // 0 accepts, 1 is empty, 2 malformed and 3 too long. Length is judged before form: 60
        // blanks give 3, although a single blank inside a short address gives 2.
        int code;
    } cases[] = {
        {"a@b.c", 0},
        {"user_name-1@mail-host.example.com", 0},
        {"a@b.c.d", 0},
        {"", 1},
        {"ab@cd", 2},          // no dot after the at sign
        {"a.b@c.d", 2},        // a dot before it
        {"a@b..c", 2},         // two dots in a row
        {"a@.b", 2},
        {"a@b.", 2},
        {"@b.c", 2},
        {"a@@b.c", 2},
        {"a@b.c@d.e", 2},
        {"a b@c.d", 2},        // a blank inside
        {"a@b.c ", 2},
        {"a+b@c.d", 2},
        {"caf\xE9@b.c", 2},    // a letter beyond ASCII in the code page
        {"?@b.c", 2},
        {std::string(44, 'a') + "@b.com", 0},    // exactly 50 bytes
        {std::string(45, 'a') + "@b.com", 3},    // 51
        {std::string(51, 'a'), 3},               // 51 of any form
        {std::string(60, ' '), 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.code, CRedeemBoxWnd::CheckEmail(c.address)) << "\"" << c.address << "\"";
    }
    // Guards the boundary case itself: 44 letters plus the six bytes of "@b.com" make 50, the
    // longest accepted length, and 45 letters make the 51 that is refused.
    EXPECT_EQ(50u, (std::string(44, 'a') + "@b.com").size());
}

TEST_F(RedeemBoxTest, AnAcceptedAddressIsStoredOnceThePrivacyTermsAreAgreed)
{
    const struct {
        const char* what;
        bool agreed;
        int privacyAnswer;
        int privacyBoxes;
        // What the modal loop returns: 1 for an accepted address. Refusing consent does not lead
        // back to the address field but ends the box with 2, the same result as the cancel button.
        UINT result;
        std::string stored;
    } cases[] = {
        {"agreement ticked", true, 1, 0, 1, "max_muster@mail.example.com"},
        {"consent given", false, 1, 1, 1, "max_muster@mail.example.com"},
        {"consent declined", false, 2, 1, 2, ""},
        {"privacy box closed", false, 0, 1, 2, ""},
    };
    for (const auto& c : cases) {
        // The manager outlives the cases, so an address stored by an earlier one would otherwise
        // still be there when a declined case expects none.
        m_mgr.redeemEmail.clear();
        m_main.agreed = c.agreed;
        m_main.privacyAnswer = c.privacyAnswer;
        m_main.privacyBoxes = 0;
        // Preset to the wrong answer: the check below can pass only if ShowPrivacyBox ran and
        // found the box hidden.
        m_main.boxVisibleWhileAsked = true;
        RedeemBoxPtr box = Open();
        CRedeemBoxWnd& b = *box;
        // The steps run from inside the modal loop, one after the other, so the click on OK comes
        // when the address is already in the field.
        const UINT result = dialogstest::RunModal(
            b, {[&] { TypeAddress(b, L"max_muster@mail.example.com"); }, [&] { dialogstest::Click(b, L"btn_ok"); }},
            c.what);
        EXPECT_EQ(c.result, result) << c.what;
        EXPECT_EQ(c.privacyBoxes, m_main.privacyBoxes) << c.what;
        if (c.privacyBoxes > 0) {
            EXPECT_FALSE(m_main.boxVisibleWhileAsked) << c.what << ": the box steps aside";
        }
        EXPECT_EQ(c.stored, m_mgr.redeemEmail) << c.what;
    }
}

TEST_F(RedeemBoxTest, ARefusedAddressShowsItsHintUntilTheFieldIsClickedAgain)
{
    const struct {
        std::wstring typed;
        const wchar_t* hintKey;
    } cases[] = {
        {L"", L"please_input_email"},
        {L"max.muster", L"please_input_correct_email"},
        {L"max muster@mail.example.com", L"please_input_correct_email"},
        {L"max.muster@mail.example.com", L"please_input_correct_email"},
        {std::wstring(45, L'm') + L"@b.com", L"email_long_than_50"},
        // Full-width look-alikes are not the address they resemble.
        {L"\uFF4D\uFF41\uFF58@\uFF4D\uFF41\uFF49\uFF4C.\uFF43\uFF4F\uFF4D", L"please_input_correct_email"},
    };
    for (const auto& c : cases) {
        m_mgr.redeemEmail.clear();
        m_main.agreed = true;
        m_main.privacyBoxes = 0;
        RedeemBoxPtr box = Open();
        CRedeemBoxWnd& b = *box;
        // Copying wide characters one by one into a narrow string works here because the language
        // keys are plain ASCII.
        const std::string what = "hint " + std::string(c.hintKey, c.hintKey + wcslen(c.hintKey));
        const UINT result = dialogstest::RunModal(
            b,
            {[&] {
                 EXPECT_FALSE(Find(b, L"lbl_error_tip")->IsVisible());
                 // For the empty case the field is not even clicked, so OK meets a box nobody has
                 // touched.
                 if (!c.typed.empty()) TypeAddress(b, c.typed);
             },
             [&] { dialogstest::Click(b, L"btn_ok"); },
             [&] {
                 // A refusal must not end the modal loop; the user gets another try in the same
                 // box.
                 EXPECT_TRUE(::IsWindowVisible(b.GetHWND())) << what;
                 EXPECT_TRUE(Find(b, L"lbl_error_tip")->IsVisible()) << what;
                 // The tip and the error hint take turns: one is hidden whenever the other shows.
                 EXPECT_FALSE(Find(b, L"lbl_tip")->IsVisible()) << what;
                 EXPECT_EQ(m_lang->GetString(c.hintKey), TextOf(b, L"lbl_error_tip")) << what;
                 // The click alone must bring the tip back, before any key is typed.
                 dialogstest::Click(b, L"edit_email");
             },
             [&] {
                 EXPECT_FALSE(Find(b, L"lbl_error_tip")->IsVisible()) << what;
                 EXPECT_TRUE(Find(b, L"lbl_tip")->IsVisible()) << what;
                 dialogstest::Click(b, L"btn_cancel");
             }},
            what.c_str());
        // The 2 comes from the cancel click of the last step. A refused address has no result of
        // its own.
        EXPECT_EQ(2u, result) << what;
        EXPECT_EQ("", m_mgr.redeemEmail) << what;
        EXPECT_EQ(0, m_main.privacyBoxes) << what;
    }
}

TEST_F(RedeemBoxTest, CancelCloseEscapeAndAltF4StoreNothing)
{
    const struct {
        const char* what;
        // Each step takes the box as a parameter because the table is built before any box is
        // open.
        std::vector<std::function<void(CRedeemBoxWnd&)>> input;
        UINT result;
    } cases[] = {
        {"cancel", {[](CRedeemBoxWnd& b) { dialogstest::Click(b, L"btn_cancel"); }}, 2},
        {"close",
         {[](CRedeemBoxWnd& b) {
             // This box keeps its close button hidden, so the step shows it before clicking. It
             // ends with 8, which tells it apart from cancel.
             Find(b, L"btn_close")->SetVisible(true);
             dialogstest::Click(b, L"btn_close");
         }},
         8},
        {"Escape, then cancel",
         {[](CRedeemBoxWnd& b) { skinuitest::PostKey(b.GetHWND(), VK_ESCAPE); },
          [](CRedeemBoxWnd& b) {
              // Checked one step after the key was posted, when the loop has had the chance to
              // handle it. Escape must leave the box open, so cancel is needed to end the case.
              EXPECT_TRUE(::IsWindowVisible(b.GetHWND()));
              dialogstest::Click(b, L"btn_cancel");
          }},
         2},
        {"Alt+F4", {[](CRedeemBoxWnd& b) { dialogstest::PostAltF4(b.GetHWND()); }}, 0},
    };
    for (const auto& c : cases) {
        RedeemBoxPtr box = Open();
        CRedeemBoxWnd& b = *box;
        // A valid address is typed first, so an empty redeemEmail shows that leaving discards it,
        // not that there was nothing to store.
        std::vector<std::function<void()>> steps = {[&b] { TypeAddress(b, L"max@mail.example.com"); }};
        // The step is copied into the closure, while the box is captured by reference and must
        // outlive RunModal.
        for (const auto& step : c.input) steps.push_back([&b, step] { step(b); });
        EXPECT_EQ(c.result, dialogstest::RunModal(b, steps, c.what)) << c.what;
        EXPECT_EQ("", m_mgr.redeemEmail) << c.what;
        EXPECT_EQ(0, m_main.privacyBoxes) << c.what;
        // The owner must take input again after every way out, or the user would be left with a
        // main window that does not react.
        EXPECT_TRUE(::IsWindowEnabled(m_owner.Get())) << c.what;
    }
}

TEST_F(RedeemBoxTest, ShowsTheOfferTheButtonTextsTheGreyHintAndTheTip)
{
    RedeemBoxPtr box = Open();
    CRedeemBoxWnd& b = *box;
    EXPECT_EQ(kOffer, TextOf(b, L"lbl_content"));
    EXPECT_EQ(m_lang->GetString(L"continue_to_install"), TextOf(b, L"btn_ok"));
    EXPECT_EQ(m_lang->GetString(L"give_up"), TextOf(b, L"btn_cancel"));
    // The grey text is the edit's tip value and not its content, so OK on an untouched field still
    // reports an empty address.
    EXPECT_EQ(m_lang->GetString(L"email_address"),
              std::wstring(static_cast<SkinUI::CEditUI*>(Find(b, L"edit_email"))->GetTipValue().GetData()));
    EXPECT_EQ(m_lang->GetString(L"redeem_tip"), TextOf(b, L"lbl_tip"));
    // DT_LEFT is zero and cannot be tested as a bit; left alignment shows as the absence of the
    // other two.
    EXPECT_EQ(0u, static_cast<SkinUI::CLabelUI*>(Find(b, L"lbl_tip"))->GetTextStyle() & (DT_CENTER | DT_RIGHT));
    EXPECT_TRUE(Find(b, L"lbl_tip")->IsVisible());
    EXPECT_FALSE(Find(b, L"lbl_error_tip")->IsVisible());
    EXPECT_FALSE(Find(b, L"btn_close")->IsVisible());

    wchar_t text[64] = {};
    ::GetClassNameW(b.GetHWND(), text, 64);
    // The closing tests find the box by this class name, so renaming it breaks them as well.
    EXPECT_STREQ(L"ixo_redeembox", text);
    ::GetWindowTextW(b.GetHWND(), text, 64);
    EXPECT_STREQ(L"redeembox", text);
    // Dragged by its background, not by its controls.
    EXPECT_EQ(HTCAPTION, dialogstest::HitTest(b.GetHWND(), {4, 4}));
    // The offer's label covers part of the background, so it has to count as caption too. The
    // button and the field must stay client area, or a click on them would start a drag.
    EXPECT_EQ(HTCAPTION, dialogstest::HitTest(b.GetHWND(), dialogstest::CenterOf(Find(b, L"lbl_content"))));
    EXPECT_EQ(HTCLIENT, dialogstest::HitTest(b.GetHWND(), dialogstest::CenterOf(Find(b, L"btn_ok"))));
    EXPECT_EQ(HTCLIENT, dialogstest::HitTest(b.GetHWND(), dialogstest::CenterOf(Find(b, L"edit_email"))));
}

TEST_F(RedeemBoxTest, AServersLongOfferIsShownAndLoggedWhole)
{
    // Has to exist before Open, since the offer is logged while the box is being opened.
    dialogstest::ScopedProgramLog log;
    // The sentence has 34 characters, so the loop stops after 118 rounds at 4012. Each round holds
    // one ü, which takes two bytes in UTF-8, so the logged text is 4130 bytes long.
    std::wstring offer;
    while (offer.size() < 4000) offer += L"Drei Monate f\u00FCr Sie, ohne Kosten. ";
    RedeemBoxPtr box = Open(offer);
    EXPECT_EQ(offer, TextOf(*box, L"lbl_content"));
    EXPECT_TRUE(log.HasLine("[INFO] wstrContent = " + WideToUtf8(offer)));
}

TEST_F(RedeemBoxTest, Pictures)
{
    RedeemBoxPtr box = Open();
    dialogstest::SavePicture(box->GetHWND(), "dialog_redeembox.png");
    CRedeemBoxWnd& b = *box;
    TypeAddress(b, L"max.muster");
    dialogstest::Click(b, L"btn_ok");
    // No modal loop runs here, so messages still queued after the click are delivered by hand
    // before the hint is checked.
    skinuitest::PumpMessages();
    // Stops the test here, so that no picture without the hint is saved under the error name.
    ASSERT_TRUE(Find(b, L"lbl_error_tip")->IsVisible());
    dialogstest::SavePicture(box->GetHWND(), "dialog_redeembox_error.png");
}

}  // namespace
