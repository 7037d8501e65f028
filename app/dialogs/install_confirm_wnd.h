#pragma once
// CInstallConfirmWnd: the small modal dialog (installconfirm.xml) that shows
// the folder the product will be installed into, lets the user pick another
// one, and confirms by itself when its install button's 10-second countdown
// ends. It has no cancel: every way of closing it confirms.
//
// A local object of its opener (the main window's install thread): the
// constructor creates the window hidden and lays it out; the opener centres
// it, runs ShowModal, and then takes GetInstallPath. It runs its own modal
// loop on that thread and calls no other.
#include <windows.h>

#include <string>

#include "uiframework/core/window/window_impl_base.h"

class IxoMgr;
class LangTable;

namespace SkinUI {
class CLabelUI;
class CButtonUI;
class CEditUI;
}  // namespace SkinUI

class CInstallConfirmWnd : public SkinUI::WindowImplBase {
    SKINUI_DECLARE_MESSAGE_MAP()

public:
    // The dialog window's own timer, one tick a second.
    static const UINT TIMERID_CONFIRM_COUNTDOWN = 3001;
    static const int kCountdownSeconds = 10;

    // Reads the install folder and the names of the display folder from the
    // manager and its texts from the table; neither is owned and both must
    // outlive the dialog.
    CInstallConfirmWnd(IxoMgr& mgr, const LangTable& lang, HWND parent);

    // The install folder; it ends in "\" once the user has chosen one.
    const std::wstring& GetInstallPath() const { return m_installPath; }
    // True once the dialog was closed in any way.
    bool IsConfirmed() const { return m_confirmed; }

    void OnClick(SkinUI::TNotifyMsg& msg) override;
    void Notify(SkinUI::TNotifyMsg& msg) override;

protected:
    const wchar_t* GetWndClassName() const override;
    LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void InitWindow() override;
    SkinUI::CUIString GetSkinSource() override;
    LRESULT OnNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

private:
    // The install folder as the edit shows it: with the brand's and the
    // product's folders under it.
    std::wstring DisplayFolder() const;
    std::wstring InstallButtonText() const;
    void OnCountdownTick();
    void Confirm();
    void Browse();

    SkinUI::CLabelUI* m_title = nullptr;
    SkinUI::CLabelUI* m_folderBk = nullptr;
    SkinUI::CLabelUI* m_icon = nullptr;
    SkinUI::CEditUI* m_folderEdit = nullptr;
    SkinUI::CButtonUI* m_browseButton = nullptr;
    SkinUI::CLabelUI* m_browseLine = nullptr;
    SkinUI::CButtonUI* m_installButton = nullptr;

    std::wstring m_installPath;
    int m_countdown = kCountdownSeconds;
    bool m_confirmed = false;
    IxoMgr* m_mgr;
    const LangTable* m_lang;
};
