#pragma once
// CMenuWnd: one open menu, a borderless topmost pop-up with its own paint
// manager. A root menu is built from a skin (XML text or file) at a point of
// the screen for the window that opens it; a submenu shows the subitems of
// the item that opened it, beside its menu, turned to the left and upwards
// where the work area ends. Every open menu is a receiver of the menu
// observer: losing the focus to anything but another menu closes all of
// them, Escape or the left arrow closes the focused one.
//
// The object deletes itself after its window's last message. UI thread only.
#include <vector>

#include "uiframework/controls/menu_observer.h"
#include "uiframework/core/markup/dialog_builder.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/controls/self_deleting_wnd.h"

namespace SkinUI {

class CControlUI;
class CMenuElementUI;
class CMenuUI;

// Where the point is for a root menu.
enum MenuAlignment : DWORD {
    MenuAlignLeft = 2,    // the point is the left edge
    MenuAlignTop = 4,     // the point is the top edge
    MenuAlignRight = 8,   // the point is the right edge
    MenuAlignBottom = 16  // the point is the bottom edge
};

class CMenuWnd : public CSelfDeletingWnd, public MenuReceiverImpl, public INotifyUI, public IDialogBuilderCallback {
public:
    CMenuWnd();

    // Opens the menu: a root menu (no owner item) from the source at the
    // screen point, for the opener's window; a submenu for its owner item.
    // False when no window could be made (the object is gone then).
    bool Init(CMenuElementUI* owner, const wchar_t* source, POINT point, CPaintManagerUI* opener,
              CStdStringPtrMap* checkInfo = nullptr, DWORD alignment = MenuAlignLeft | MenuAlignTop);
    // Posts WM_CLOSE with the result; the menu is closing from then on.
    void Close(UINT result = IDOK);
    bool IsClosing() const { return m_bClosing; }

    bool Receive(int type, HWND window) override;
    CControlUI* CreateControl(const wchar_t* className) override;
    void Notify(TNotifyMsg& msg) override;

    CPaintManagerUI* GetManager() { return &m_pm; }
    CMenuUI* GetMenuUI() const { return m_pLayout; }
    CMenuElementUI* GetOwnerItem() const { return m_pOwner; }

    // The owner item is being deleted: its subitems go back to it now and
    // the window goes without touching it again.
    void OnOwnerGone();

protected:
    const wchar_t* GetWndClassName() const override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnWindowGone() override;

private:
    LRESULT OnCreate();
    void PlaceRoot();
    void PlaceSubmenu();
    // The work area of the monitor the window is on.
    RECT WorkArea() const;
    bool IsOpenMenuWindow(HWND hwnd) const;
    // The lent subitems go back to the owner item.
    void ReturnItems();

    bool m_bClosing;
    CUIString m_sSource;
    POINT m_ptBase;
    CPaintManagerUI m_pm;
    CMenuElementUI* m_pOwner;
    CMenuUI* m_pLayout;
    DWORD m_dwAlignment;
    std::vector<CControlUI*> m_aLentItems;  // the owner item's subitems, while this submenu shows them
    bool m_bRoot;                           // opened without an owner item
};

}  // namespace SkinUI
