#pragma once
// CComboWnd: the drop-down of a combo. A layered tool pop-up owned by the
// combo's window, below the combo (above it when there is no room below in
// the work area), with its own paint manager whose root is a scrolling
// vertical layout. While it is open the combo's items are children of that
// layout; they go back to the combo when the window closes or is destroyed
// in any other way (its owner window destroyed, the combo deleted), so no
// item ever outlives the pop-up's paint manager pointing at it.
//
// Made by the combo on activation; the object deletes itself after its
// window's last message. UI thread only.
#include <windows.h>

#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/controls/self_deleting_wnd.h"

namespace SkinUI {

class CComboUI;
class CControlUI;
class CVerticalLayoutUI;

class CComboWnd : public CSelfDeletingWnd, public INotifyUI {
public:
    explicit CComboWnd(CComboUI* owner);
    ~CComboWnd() override;

    // Creates and shows the pop-up. False when no window could be made; the
    // object may then be gone already (its window's last message deleted it).
    bool Open();

    // The combo is being deleted: the items go back to it now and the window
    // is destroyed without touching the combo again.
    void OnOwnerGone();
    // An item leaves the combo while the pop-up is open: the pop-up lets go of it.
    void ReleaseItem(CControlUI* item);

    // Scrolls the item into the layout's view; nothing for -1.
    void EnsureVisible(int index);

    CPaintManagerUI* GetManager() { return &m_pm; }
    CVerticalLayoutUI* GetLayout() const { return m_pLayout; }

    void Notify(TNotifyMsg& msg) override;

protected:
    const wchar_t* GetWndClassName() const override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnWindowGone() override;

private:
    // The pop-up's screen rectangle: under the combo, or above it when the
    // bottom would pass the bottom of the work area of the combo's monitor.
    RECT PlaceDropBox() const;
    LRESULT OnCreate();
    LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseWheel(WPARAM wParam, LPARAM lParam);
    // True when the control under the client point is (or lies in) a list
    // item and is no scroll bar.
    bool HitsItem(LPARAM lParam) const;
    // The combo takes its items back; with focus the combo takes the focus.
    void ReturnItems(bool focusCombo);

    CPaintManagerUI m_pm;
    CComboUI* m_pOwner;           // null once the combo is gone
    CVerticalLayoutUI* m_pLayout;  // the root of m_pm
    int m_iOldSel;                // the selection when the pop-up opened
    bool m_bHitItem;              // the last press hit an item
    bool m_bItemsLent;            // the items are children of m_pLayout
};

}  // namespace SkinUI
