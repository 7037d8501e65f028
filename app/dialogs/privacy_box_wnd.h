#pragma once
// CPrivacyBoxWnd: asks the user to agree to the privacy terms before the
// installation goes on: a title, a text, the privacy and licence links, an
// optional closing sentence, and the agree-and-install and do-not-agree
// buttons. Its layout follows the measured widths of its texts, narrow (248
// wide, centred, lines counted on 195 pixels) or wide (430 wide). The links
// open the policy pages in the browser; every click is reported to analytics.
//
// A local object of its opener (the main window, also on behalf of the redeem
// box): constructed (the window is created hidden and laid out), centred and
// shown modally. ShowModal: 1 agreed, 2 not agreed, 0 closed otherwise
// (Alt+F4). UI thread of the opener.
#include <windows.h>

#include <string>

#include "uiframework/core/window/window_impl_base.h"

class IDialogAnalytics;
class IxoMgr;
class LangTable;

namespace SkinUI {
class CButtonUI;
class CLabelUI;
}  // namespace SkinUI

class CPrivacyBoxWnd : public SkinUI::WindowImplBase {
    SKINUI_DECLARE_MESSAGE_MAP()

public:
    static constexpr int kWideDesign = 1;  // any other design is the narrow one

    // Creates the window (hidden) with parent as its owner; the manager, the
    // language table and analytics must outlive the box.
    CPrivacyBoxWnd(IxoMgr& mgr, const LangTable& lang, HWND parent, const std::wstring& title,
                   const std::wstring& content, const std::wstring& agreeText, int design,
                   const std::wstring& notAgreeText, IDialogAnalytics& analytics);

protected:
    const wchar_t* GetWndClassName() const override;
    void InitWindow() override;

public:
    void OnClick(SkinUI::TNotifyMsg& msg) override;

protected:
    SkinUI::CUIString GetSkinSource() override;
    LRESULT OnNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

private:
    // The text's width on one line in the control's own font, in skin units.
    int TextWidth(SkinUI::CLabelUI* control, const std::wstring& text);
    void LayoutNarrow();
    void LayoutWide();
    // The window's new size in skin units; its top-left corner stays.
    void ResizeWindow(int width, int height);
    void OpenPolicyPage(const char* button, const char* logFormat, const std::wstring& url);

    SkinUI::CLabelUI* m_pLblContent = nullptr;
    SkinUI::CLabelUI* m_pLblTitle = nullptr;
    SkinUI::CButtonUI* m_pBtnAgreeInstall = nullptr;
    SkinUI::CButtonUI* m_pBtnNotAgree = nullptr;
    SkinUI::CButtonUI* m_pBtnPrivacy = nullptr;
    SkinUI::CLabelUI* m_pLblAnd = nullptr;
    SkinUI::CLabelUI* m_pLblTail = nullptr;
    SkinUI::CButtonUI* m_pBtnEula = nullptr;

    std::wstring m_wstrTitle;
    std::wstring m_wstrContent;
    std::wstring m_wstrBtnAgreeInstall;
    std::wstring m_wstrBtnNotAgree;
    int m_design = 0;

    IxoMgr& m_mgr;
    const LangTable& m_lang;
    IDialogAnalytics& m_analytics;
};
