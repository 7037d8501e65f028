#pragma once
// CMessageBoxWnd: the installer's skinned message box (messagebox.xml): a
// title, an icon by kind, a text, up to three buttons (main, cancel, grey)
// and, in the folder design, a folder row with a browse button. It lays
// itself out from the lengths of its texts in a narrow design (248 wide,
// elements centred, the cancel button optionally a link at the bottom left)
// or a wide one (476 wide, icon left, text right, buttons right-aligned).
//
// A local object of its opener: the constructor creates the window hidden
// and lays it out; the opener centres it and runs ShowModal, whose result
// says which button closed it. The box runs on the thread that opens it,
// often a worker thread of the main window; the path callback runs there.
#include <windows.h>

#include <functional>
#include <string>

#include "uiframework/core/window/window_impl_base.h"

namespace SkinUI {
class CLabelUI;
class CButtonUI;
class CEditUI;
class CRichEditUI;
class CControlUI;
}  // namespace SkinUI

class CMessageBoxWnd : public SkinUI::WindowImplBase {
    SKINUI_DECLARE_MESSAGE_MAP()

public:
    // ShowModal's results; 0 when the system closed the box without a code.
    enum Result { kResultOk = 1, kResultCancel = 2, kResultGray = 7, kResultClose = 8 };
    enum IconKind { kIconSuccess = 0, kIconWarning = 1, kIconError = 2, kIconNone = 3, kIconDiskFull = 4 };
    // Any other design value is the narrow design.
    enum Design { kDesignNarrow = 0, kDesignNarrowLinkCancel = 1, kDesignWide = 2, kDesignWideFolder = 3 };

    using PathCallback = std::function<void(const std::wstring& folder)>;

    CMessageBoxWnd(HWND parent, const std::wstring& title, int iconKind, const std::wstring& content,
                   const std::wstring& okText, const std::wstring& cancelText, bool showClose, int design,
                   const std::wstring& grayText, const std::wstring& folder, const std::wstring& folderSuffix);

    // Called with the chosen folder (ending in "\") after each browse that
    // chose one; the box stays open.
    void SetPathCallback(PathCallback callback);
    // Replaces the text while the box is open (a close confirmation whose
    // percentage moves on); on the box's own thread.
    void SetContentText(const std::wstring& content);

    void OnClick(SkinUI::TNotifyMsg& msg) override;

protected:
    const wchar_t* GetWndClassName() const override;
    void InitWindow() override;
    SkinUI::CUIString GetSkinSource() override;
    LRESULT OnNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

private:
    bool IsWideDesign() const { return m_design == kDesignWide || m_design == kDesignWideFolder; }
    void FindControls();
    // Each lays the controls out and answers the window's size.
    SIZE LayoutWide();
    SIZE LayoutNarrow();
    // The icon's image for the kind; false for kinds without one of their own.
    bool IconImage(std::wstring& image) const;
    // The folder as the folder row shows it: with the suffix, when there is one.
    std::wstring FolderText() const;
    void Browse();

    SkinUI::CLabelUI* m_title = nullptr;
    SkinUI::CControlUI* m_icon = nullptr;
    SkinUI::CRichEditUI* m_content = nullptr;
    SkinUI::CButtonUI* m_closeButton = nullptr;
    SkinUI::CButtonUI* m_okButton = nullptr;
    SkinUI::CButtonUI* m_cancelButton = nullptr;
    SkinUI::CButtonUI* m_grayButton = nullptr;
    SkinUI::CLabelUI* m_folderBk = nullptr;
    SkinUI::CEditUI* m_folderEdit = nullptr;
    SkinUI::CButtonUI* m_browseButton = nullptr;
    SkinUI::CLabelUI* m_browseLine = nullptr;

    std::wstring m_titleText;
    std::wstring m_contentText;
    std::wstring m_okText;
    std::wstring m_cancelText;
    std::wstring m_grayText;
    std::wstring m_folder;
    std::wstring m_folderSuffix;
    int m_iconKind;
    bool m_showClose;
    int m_design;
    PathCallback m_pathCallback;
};
