#pragma once
// CRedeemBoxWnd: asks for the e-mail address for which the user claims free
// member benefits before leaving an interrupted or failed installation. It
// checks the address itself (empty, longer than 50 bytes, not an address)
// and shows the matching hint; an accepted address needs the privacy terms
// agreed (the main window's agreement box, or the privacy box it opens) and
// is then stored in IxoMgr for the redeem request.
//
// A local object of the main window: constructed (the window is created
// hidden), SetTexts, centred, shown modally. ShowModal: 1 address accepted,
// 2 "btn_cancel" or the privacy terms declined, 8 "btn_close", 0 closed
// otherwise (Alt+F4). UI thread of the main window.
#include <windows.h>

#include <string>

#include "uiframework/core/window/window_impl_base.h"

class IxoMgr;

namespace SkinUI {
class CButtonUI;
class CEditUI;
class CLabelUI;
}  // namespace SkinUI

// What the redeem box needs of the main window.
class IRedeemBoxOwner {
public:
    // The user agreed to the terms: the start page's agreement box
    // ("cbx_agree") is ticked, or the mode takes the agreement as given.
    virtual bool IsAgreementChecked() = 0;
    // Runs the privacy box; 1 when the user agreed (which ticks the
    // agreement box).
    virtual int ShowPrivacyBox() = 0;

protected:
    ~IRedeemBoxOwner() = default;
};

class CRedeemBoxWnd : public SkinUI::WindowImplBase {
    SKINUI_DECLARE_MESSAGE_MAP()

public:
    // Results of CheckEmail.
    enum EmailCheck { kEmailValid = 0, kEmailEmpty = 1, kEmailMalformed = 2, kEmailTooLong = 3 };
    static constexpr size_t kMaxEmailBytes = 50;

    // Creates the window (hidden) with parent as its owner; the manager and
    // the main window must outlive the box. The title is kept for the log.
    CRedeemBoxWnd(IxoMgr& mgr, IRedeemBoxOwner& mainWindow, HWND parent, const std::wstring& title,
                  const std::wstring& content, const std::wstring& okText, const std::wstring& cancelText);

    // The hints for an empty, a malformed and a too long address, the grey
    // hint of the empty address field, and the tip under it.
    void SetTexts(const std::wstring& inputEmail, const std::wstring& inputCorrectEmail,
                  const std::wstring& lessThanFifty, const std::wstring& emailAddress, const std::wstring& tip);

    // The address in the ANSI code page: empty, more than 50 bytes, or not
    // letters, digits, "_" and "-" around one "@" with at least one dotted
    // part after it.
    static int CheckEmail(const std::string& address);

protected:
    const wchar_t* GetWndClassName() const override;
    void InitWindow() override;

public:
    void OnClick(SkinUI::TNotifyMsg& msg) override;
    // The address field got the focus: the error hint gives way to the tip.
    void OnEmailFocus(SkinUI::TNotifyMsg& msg);

protected:
    SkinUI::CUIString GetSkinSource() override;
    LRESULT OnNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

private:
    void OnOkClick();
    void ShowErrorTip(bool show);

    SkinUI::CLabelUI* m_pLblContent = nullptr;
    SkinUI::CLabelUI* m_pLblTip = nullptr;
    SkinUI::CLabelUI* m_pLblErrorTip = nullptr;
    SkinUI::CEditUI* m_pEditEmail = nullptr;
    SkinUI::CButtonUI* m_pBtnClose = nullptr;
    SkinUI::CButtonUI* m_pBtnOk = nullptr;
    SkinUI::CButtonUI* m_pBtnCancel = nullptr;

    std::wstring m_wstrTitle;
    std::wstring m_wstrContent;
    std::wstring m_wstrBtnOk;
    std::wstring m_wstrBtnCancel;

    std::wstring m_wstrInputEmail;
    std::wstring m_wstrInputCorrectEmail;
    std::wstring m_wstrLessThanFifty;
    std::wstring m_wstrEmailAddress;
    std::wstring m_wstrTip;

    IxoMgr& m_mgr;
    IRedeemBoxOwner& m_mainWindow;
};
