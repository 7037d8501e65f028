#pragma once
// CMenuElementUI: one item of a menu. It shows a text (with an icon and an
// expand arrow), can be a separator line or a check item, and may hold
// further items: those open as a submenu beside it when the mouse comes,
// and are lent to the submenu's list while it is open (they stay hidden in
// this item otherwise). A release on an item without subitems toggles its
// check state in the shared map, posts the command record to the window
// that opened the menu and closes every menu. Owned by its menu's list (or
// by its parent item); UI thread only.
#include <vector>

#include "uiframework/controls/list_container_element.h"

namespace SkinUI {

class CMenuUI;
class CMenuWnd;

// The command a click on a menu item posts (wParam; the item is lParam).
// The receiver frees it with delete; the sender frees it when posting fails.
const UINT WM_MENUCLICK = WM_USER + 3;

struct MenuCmd {
    enum { kNameLength = 256, kUserDataLength = 1024, kTextLength = 1024 };
    wchar_t szName[kNameLength];
    wchar_t szUserData[kUserDataLength];
    wchar_t szText[kTextLength];
    BOOL bChecked;
};

class CMenuElementUI : public CListContainerElementUI {
    friend class CMenuWnd;

public:
    CMenuElementUI();
    // An open submenu gives the subitems back and goes first.
    ~CMenuElementUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void HandleEvent(TControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    bool PaintContent(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) override;
    void PaintText(HDC hDC) override;
    void DrawItemText(HDC hDC, const RECT& rcItem) override;
    // Subitems are kept hidden here: they show in the submenu.
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;

    // The size the item wants, stored back as its fixed size.
    SIZE EstimateSize(SIZE available);

    // Opens the submenu (nothing when it is open), closing the other
    // submenus of this item's menu first.
    void CreateMenuWnd();
    CMenuWnd* GetMenuWnd() const { return m_pWindow; }
    bool HasSubItems() const;
    void HideSubItems();

    bool IsLine() const { return m_bDrawLine; }
    bool IsCheckItem() const { return m_bCheckItem; }
    void SetCheckItem(bool checkItem) { m_bCheckItem = checkItem; }
    // The check state the shared map holds for the item's name.
    bool GetChecked() const;
    void SetChecked(bool checked);
    bool IsShowExplandIcon() const { return m_bShowExplandIcon; }
    const CUIString& GetIcon() const { return m_strIcon; }
    SIZE GetIconSize() const { return m_szIconSize; }
    DWORD GetLineColor() const { return m_dwLineColor; }
    RECT GetLinePadding() const { return m_rcLinePadding; }

private:
    // The menu window this item sits in (its manager's window).
    HWND GetMenuWindow() const;
    // Takes the subitems out of this item for a submenu, and back.
    std::vector<CControlUI*> LendSubItems();
    void TakeBackSubItems(const std::vector<CControlUI*>& items);
    void PostCommand();
    // The mouse or the right arrow reached the item: it is selected and
    // opens its submenu, or closes the others of its menu.
    void Reach();

    CMenuWnd* m_pWindow;
    bool m_bDrawLine;
    DWORD m_dwLineColor;
    RECT m_rcLinePadding;
    CUIString m_strIcon;
    SIZE m_szIconSize;
    bool m_bCheckItem;
    bool m_bShowExplandIcon;
};

}  // namespace SkinUI
