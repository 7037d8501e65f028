#pragma once
// CMenuUI: the list of a menu window, holding its CMenuElementUI items. It
// accepts only menu items (interface "MenuElement") and hides a removed
// item's own subitems first. Owned by the menu window's paint manager; UI
// thread only.
#include "uiframework/controls/list.h"

namespace SkinUI {

class CMenuWnd;

class CMenuUI : public CListUI {
public:
    CMenuUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    int GetItemIndex(CControlUI* control) const override;
    bool SetItemIndex(CControlUI* control, int newIndex) override;
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control) override;
    bool RemoveAt(int index) override;

    // The border is drawn again over the items: a menu without an inset
    // keeps its border whole under a hot or selected row.
    bool PaintContent(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) override;

    // The size the items want against the available room: every visible
    // item is given the widest item's width; the heights add up.
    SIZE EstimateSize(SIZE available);

    // A submenu takes the look its root menu was given in the skin: the
    // background, border and inset, and the items' fonts, colours and
    // padding.
    void CopyLookFrom(const CMenuUI& menu);

    CMenuWnd* GetMenuWnd() const { return m_pWindow; }
    void SetMenuWnd(CMenuWnd* window) { m_pWindow = window; }

private:
    CMenuWnd* m_pWindow;
};

}  // namespace SkinUI
