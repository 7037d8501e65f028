/*
 * Takes an e-mail address and closes with 1 only once it is well formed and the privacy terms are
 * agreed to. The constructor creates the window and InitWindow binds its controls; SetTexts must
 * follow before the box is shown, since the hints for a rejected address come from it. On OK the
 * typed text is converted to the ANSI code page and CheckEmail turns it into a code. A bad code
 * shows its hint in place of the tip, while a good one leads through the terms to the stored
 * address.
 */
#include "app/dialogs/redeem_box_wnd.h"

#include "app/dialogs/dialog_controls.h"
#include "installer/ixo_mgr.h"
#include "uiframework/controls/button.h"
#include "uiframework/controls/edit.h"
#include "uiframework/controls/label.h"

using SkinUI::CButtonUI;
using SkinUI::CEditUI;
using SkinUI::CLabelUI;

namespace {

// The typed address in the ANSI code page. A character the code page lacks
// becomes "?" (which no address may hold), never a look-alike letter: the
// best-fit mapping would turn a full-width or dotless letter into another
// address than the one the user typed and accept it.
std::string AddressInAnsi(const std::wstring& typed)
{
    // The conversion fails on a length of 0 and would end in "?", so an empty field would be
    // reported as malformed instead of empty.
    if (typed.empty()) return std::string();
    const int length = static_cast<int>(typed.size());
    DWORD flags = WC_NO_BEST_FIT_CHARS;
    // The first call only asks for the size. As the length is passed explicitly, no terminating
    // zero is counted or written.
    int size = ::WideCharToMultiByte(CP_ACP, flags, typed.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0 && ::GetLastError() == ERROR_INVALID_FLAGS) {
        // Code pages such as UTF-8 take no flags, and have no best fit either.
        flags = 0;
        size = ::WideCharToMultiByte(CP_ACP, flags, typed.data(), length, nullptr, 0, nullptr, nullptr);
    }
    // A failed conversion also answers "?", which CheckEmail rejects as malformed, so callers need
    // no separate error path.
    if (size <= 0) return std::string(1, '?');
    std::string address(static_cast<size_t>(size), '\0');
    if (::WideCharToMultiByte(CP_ACP, flags, typed.data(), length, &address[0], size, nullptr, nullptr) != size)
        return std::string(1, '?');
    return address;
}

bool IsNameChar(char c)
{
    // Plain ranges instead of isalnum: the result does not depend on the locale, and accented
    // letters of the code page are refused.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Checks the half-open range from begin to end. An empty range is no name, which is what rejects a
// missing part as in "a@b..c".
bool IsName(const std::string& text, size_t begin, size_t end)
{
    if (begin >= end) return false;
    for (size_t i = begin; i < end; ++i) {
        if (!IsNameChar(text[i])) return false;
    }
    return true;
}

// ^[a-zA-Z0-9_-]+@[a-zA-Z0-9_-]+(\.[a-zA-Z0-9_-]+)+$
bool MatchesAddressPattern(const std::string& address)
{
    // The split is at the first "@"; a second one lands in a part after it and fails in
    // IsNameChar.
    const size_t at = address.find('@');
    if (at == std::string::npos || !IsName(address, 0, at)) return false;
    size_t parts = 0;
    size_t begin = at + 1;
    for (;;) {
        const size_t dot = address.find('.', begin);
        const size_t end = dot == std::string::npos ? address.size() : dot;
        if (!IsName(address, begin, end)) return false;
        ++parts;
        if (dot == std::string::npos) break;
        begin = dot + 1;
    }
    return parts >= 2;
}

}  // namespace

SKINUI_BEGIN_MESSAGE_MAP(CRedeemBoxWnd, SkinUI::WindowImplBase)
    SKINUI_ON_NOTIFY(L"click", L"", &CRedeemBoxWnd::OnClick)
    SKINUI_ON_NOTIFY(L"setfocus", L"edit_email", &CRedeemBoxWnd::OnEmailFocus)
SKINUI_END_MESSAGE_MAP()

CRedeemBoxWnd::CRedeemBoxWnd(IxoMgr& mgr, IRedeemBoxOwner& mainWindow, HWND parent, const std::wstring& title,
                             const std::wstring& content, const std::wstring& okText,
                             const std::wstring& cancelText)
    : m_wstrTitle(title),
      m_wstrContent(content),
      m_wstrBtnOk(okText),
      m_wstrBtnCancel(cancelText),
      m_mgr(mgr),
      m_mainWindow(mainWindow)
{
    LogDialogText("[INFO] wstrTitle = %s", m_wstrTitle);
    LogDialogText("[INFO] wstrContent = %s", m_wstrContent);
    LogDialogText("[INFO] wstrBtnOk = %s", m_wstrBtnOk);
    LogDialogText("[INFO] wstrBtnCancel = %s", m_wstrBtnCancel);
    // Comes last, as creating the window runs InitWindow, which puts the texts stored above into
    // the controls.
    Create(parent, L"redeembox", kDialogStyle, 0);
}

const wchar_t* CRedeemBoxWnd::GetWndClassName() const { return L"ixo_redeembox"; }

SkinUI::CUIString CRedeemBoxWnd::GetSkinSource() { return SkinUI::CUIString(L"redeembox.xml"); }

LRESULT CRedeemBoxWnd::OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool&) { return DialogHitTest(m_hWnd, m_pm, lParam); }

void CRedeemBoxWnd::InitWindow()
{
    m_pLblContent = FindDialogControl<CLabelUI>(m_pm, L"lbl_content", L"Label");
    m_pLblTip = FindDialogControl<CLabelUI>(m_pm, L"lbl_tip", L"Label");
    m_pLblErrorTip = FindDialogControl<CLabelUI>(m_pm, L"lbl_error_tip", L"Label");
    m_pEditEmail = FindDialogControl<CEditUI>(m_pm, L"edit_email", L"Edit");
    m_pBtnClose = FindDialogControl<CButtonUI>(m_pm, L"btn_close", L"Button");
    m_pBtnOk = FindDialogControl<CButtonUI>(m_pm, L"btn_ok", L"Button");
    m_pBtnCancel = FindDialogControl<CButtonUI>(m_pm, L"btn_cancel", L"Button");

    if (m_pLblContent) m_pLblContent->SetText(m_wstrContent.c_str());
    if (m_pBtnOk) m_pBtnOk->SetText(m_wstrBtnOk.c_str());
    if (m_pBtnCancel) m_pBtnCancel->SetText(m_wstrBtnCancel.c_str());
}

// Call it after construction, when the controls are bound. The first three texts are only stored,
// for OnOkClick to choose from; the field's hint and the tip are shown at once.
void CRedeemBoxWnd::SetTexts(const std::wstring& inputEmail, const std::wstring& inputCorrectEmail,
                             const std::wstring& lessThanFifty, const std::wstring& emailAddress,
                             const std::wstring& tip)
{
    LogDialogText("[INFO] inputEmail = %s", inputEmail);
    LogDialogText("[INFO] inputCorrectEmail = %s", inputCorrectEmail);
    LogDialogText("[INFO] lessThanFifty = %s", lessThanFifty);
    LogDialogText("[INFO] emailAddress = %s", emailAddress);
    LogDialogText("[INFO] tip = %s", tip);
    m_wstrInputEmail = inputEmail;
    m_wstrInputCorrectEmail = inputCorrectEmail;
    m_wstrLessThanFifty = lessThanFifty;
    m_wstrEmailAddress = emailAddress;
    m_wstrTip = tip;
    if (m_pEditEmail) m_pEditEmail->SetTipValue(m_wstrEmailAddress.c_str());
    if (m_pLblTip) {
        m_pLblTip->SetText(m_wstrTip.c_str());
        m_pLblTip->SetAttribute(L"align", L"left");
    }
}

int CRedeemBoxWnd::CheckEmail(const std::string& address)
{
    if (address.empty()) return kEmailEmpty;
    // The length is tested before the pattern, so an overlong address gets the length hint even if
    // it is malformed too. 50 bytes still pass, 51 do not.
    if (address.size() > kMaxEmailBytes) return kEmailTooLong;
    return MatchesAddressPattern(address) ? kEmailValid : kEmailMalformed;
}

// The two labels take turns: showing one hides the other.
void CRedeemBoxWnd::ShowErrorTip(bool show)
{
    if (m_pLblErrorTip) m_pLblErrorTip->SetVisible(show);
    if (m_pLblTip) m_pLblTip->SetVisible(!show);
}

void CRedeemBoxWnd::OnEmailFocus(SkinUI::TNotifyMsg&) { ShowErrorTip(false); }

void CRedeemBoxWnd::OnClick(SkinUI::TNotifyMsg& msg)
{
    if (!msg.sender) return;
    const SkinUI::CUIString name = msg.sender->GetName();
    if (name == L"btn_ok") {
        OnOkClick();
    } else if (name == L"btn_cancel") {
        Close(2);
    } else if (name == L"btn_close") {
        Close(8);
    }
}

void CRedeemBoxWnd::OnOkClick()
{
    // A missing edit control counts as an empty field and leads to the hint for an empty address.
    const std::string address = AddressInAnsi(m_pEditEmail ? m_pEditEmail->GetText().GetData() : L"");
    const int code = CheckEmail(address);
    if (code != kEmailValid) {
        // The last branch needs no test: kEmailTooLong is the only code left.
        const std::wstring& hint = code == kEmailEmpty       ? m_wstrInputEmail
                                   : code == kEmailMalformed ? m_wstrInputCorrectEmail
                                                             : m_wstrLessThanFifty;
        if (m_pLblErrorTip) m_pLblErrorTip->SetText(hint.c_str());
        ShowErrorTip(true);
        return;
    }
    if (m_pLblErrorTip) m_pLblErrorTip->SetVisible(false);
    if (!m_mainWindow.IsAgreementChecked()) {
        // The box steps out of sight while the privacy box asks. A refusal closes it with 2, as
        // the cancel button does, and leaves redeemEmail untouched.
        ShowWindow(false, false);
        if (m_mainWindow.ShowPrivacyBox() != 1) {
            Close(2);
            return;
        }
    }
    // Stored before closing, because IxoWnd::ShowRedeem reads the address from the manager as soon
    // as the box has returned 1.
    m_mgr.redeemEmail = address;
    Close(1);
}
