/*
 * Runs one open menu window from creation to its end. Init registers the object with the observer
 * and creates the window, whose WM_CREATE leads to OnCreate: a root menu is built there from its
 * skin, a submenu borrows the owner item's subitems, and the placing methods then size and
 * position the result. Clicks and value changes go to the root's opener, which the observer holds.
 * Borrowed subitems belong to the owner item, so ReturnItems runs on closing, on destruction, when
 * the owner goes and after the last message; whichever comes first does the work.
 */
#include "uiframework/controls/menu_wnd.h"

#include <cwchar>

#include "uiframework/controls/menu.h"
#include "uiframework/controls/menu_element.h"
#include "uiframework/core/controls/layout_math.h"
#include "uiframework/core/shadow/shadow.h"
#include "uiframework/core/window/window_impl_base.h"

namespace SkinUI {

namespace {

// The width a submenu keeps beside its items.
const int kSubmenuExtraWidth = 2;

RECT WindowRect(HWND hwnd) {
    RECT rc = {0, 0, 0, 0};
    if (hwnd != nullptr) ::GetWindowRect(hwnd, &rc);
    return rc;
}

// FindControl serves as a tree walk here, not as a search: the work is done on the visit, and null
// reports no match so that the walk goes on.
CControlUI* CALLBACK ForgetInManager(CControlUI* control, void* data) {
    static_cast<CPaintManagerUI*>(data)->ForgetControl(control);
    return nullptr;  // every control of the subtree
}

}  // namespace

CMenuWnd::CMenuWnd()
    : m_bClosing(false),
      m_ptBase{0, 0},
      m_pOwner(nullptr),
      m_pLayout(nullptr),
      m_dwAlignment(MenuAlignLeft | MenuAlignTop),
      m_bRoot(false) {}

const wchar_t* CMenuWnd::GetWndClassName() const { return L"SkinMenuWnd"; }

bool CMenuWnd::Init(CMenuElementUI* owner, const wchar_t* source, POINT point, CPaintManagerUI* opener,
                    CStdStringPtrMap* checkInfo, DWORD alignment) {
    MenuObserverImpl& observer = MenuObserverImpl::Instance();
    m_pOwner = owner;
    m_sSource = source;
    m_ptBase = point;
    m_dwAlignment = alignment;
    m_bRoot = owner == nullptr;
    // The observer must know the opener before the window is created, because OnCreate runs inside
    // Create and asks for it to take over its DPI.
    if (m_bRoot) observer.OpenRoot(this, opener, checkInfo);
    AddObserver(&observer);
    CPaintManagerUI* ownerManager = owner != nullptr ? owner->GetManager() : opener;
    HWND parent = ownerManager != nullptr ? ownerManager->GetPaintWindow() : nullptr;
    const RECT empty = {0, 0, 0, 0};
    if (Create(parent, L"", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, empty) == nullptr) {
        // A window that got as far as its last message has deleted this
        // object and left the observer; otherwise it is still here.
        for (int i = 0; i < observer.GetReceiverCount(); ++i) {
            // Until it is found in the list, this pointer is only compared and no member is
            // touched, since the object may already be deleted.
            if (observer.GetReceiver(i) == this) {
                if (m_bRoot) observer.CloseRoot(this);
                RemoveObserver();
                delete this;
                break;
            }
        }
        return false;
    }
    ShowWindow(true, true);
    // The window that opened the menu keeps its active caption.
    HWND top = m_hWnd;
    while (HWND up = ::GetParent(top)) top = up;
    // GetParent returns the owner of a pop-up, so from a submenu the climb passes through the
    // menus above it to the window behind the root menu.
    if (top != m_hWnd) ::SendMessageW(top, WM_NCACTIVATE, TRUE, 0);
    return true;
}

// The message is posted, not sent, so the window still exists when Close returns. A broadcast can
// therefore go on walking the receivers, and a control that caused the close can finish its event.
void CMenuWnd::Close(UINT result) {
    if (m_hWnd != nullptr) ::PostMessageW(m_hWnd, WM_CLOSE, result, 0);
    m_bClosing = true;
}

bool CMenuWnd::Receive(int type, HWND window) {
    if (type == MenuCloseAll) {
        Close();
        return true;
    }
    if (type == MenuCloseOpenedBy) {
        // The walk starts at this window's owner, so the given window does not close itself. With
        // root A, its submenu B and B's submenu C, a broadcast for A closes B and C, and one for B
        // closes C alone.
        for (HWND up = ::GetWindow(m_hWnd, GW_OWNER); up != nullptr; up = ::GetWindow(up, GW_OWNER)) {
            if (up == window) {
                Close();
                return true;
            }
        }
    }
    return false;
}

CControlUI* CMenuWnd::CreateControl(const wchar_t* className) {
    if (className == nullptr) return nullptr;
    if (::_wcsicmp(className, L"Menu") == 0) return new CMenuUI;
    if (::_wcsicmp(className, L"MenuElement") == 0) return new CMenuElementUI;
    return nullptr;
}

void CMenuWnd::Notify(TNotifyMsg& msg) {
    // The observer holds the root's opener, so a click in a submenu at any depth goes straight
    // there instead of passing from menu to menu.
    CPaintManagerUI* opener = MenuObserverImpl::Instance().GetManager();
    if (opener == nullptr) return;
    if (msg.type == L"click" || msg.type == L"valuechanged") opener->SendNotify(msg, false);
}

bool CMenuWnd::IsOpenMenuWindow(HWND hwnd) const {
    if (hwnd == nullptr) return false;
    const MenuObserverImpl& observer = MenuObserverImpl::Instance();
    for (int i = 0; i < observer.GetReceiverCount(); ++i) {
        const CMenuWnd* menu = dynamic_cast<const CMenuWnd*>(observer.GetReceiver(i));
        if (menu != nullptr && menu->GetHWND() == hwnd) return true;
    }
    return false;
}

RECT CMenuWnd::WorkArea() const {
    RECT work = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    // A submenu is measured against the monitor of its owner menu, because its own window still
    // has the empty rectangle it was created with.
    HWND anchor = m_pOwner != nullptr && m_pOwner->GetManager() != nullptr ? m_pOwner->GetManager()->GetPaintWindow()
                                                                            : m_hWnd;
    if (::GetMonitorInfoW(::MonitorFromWindow(anchor, MONITOR_DEFAULTTONEAREST), &monitor)) work = monitor.rcWork;
    return work;
}

// ---- creation and placing ------------------------------------------------------

LRESULT CMenuWnd::OnCreate() {
    CShadowUI* shadow = m_pm.GetShadow();
    if (m_pOwner != nullptr) {
        CPaintManagerUI* ownerManager = m_pOwner->GetManager();
        // The DPI is taken over before the layout is built, so that the items are measured at the
        // owner menu's scale.
        m_pm.GetDpiScaler()->SetDPI(ownerManager->GetDpiScaler()->GetDPI());
        LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
        style = (style & ~static_cast<LONG_PTR>(WS_CAPTION)) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
        ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                                                        SWP_FRAMECHANGED);
        m_pm.AttachWindow(m_hWnd, L"SkinMenuWnd");
        m_pLayout = new CMenuUI;
        m_pLayout->SetManager(&m_pm, nullptr, true);
        if (const wchar_t* defaults = ownerManager->GetDefaultAttributes(L"Menu"))
            m_pLayout->ApplyAttributeList(defaults);
        // The menu the owner item sits in had the defaults and the skin's
        // own attributes: the submenu looks as it does.
        for (CControlUI* up = m_pOwner->GetParent(); up != nullptr; up = up->GetParent()) {
            if (const CMenuUI* menu = static_cast<const CMenuUI*>(up->GetInterface(L"Menu"))) {
                m_pLayout->CopyLookFrom(*menu);
                break;
            }
        }
        // The subitems are lent: the submenu's list never deletes them.
        m_pLayout->GetBody()->SetAutoDestroy(false);
        // This list is the record of what has to go back, and also what PlaceSubmenu measures.
        m_aLentItems = m_pOwner->LendSubItems();
        for (CControlUI* item : m_aLentItems) {
            // PlaceSubmenu leaves hidden items out of its sums, so they are made visible before
            // they are measured.
            item->SetVisible(true);
            m_pLayout->Add(item);
        }
        ownerManager->GetShadow()->CopyShadow(shadow);
        m_pm.SetLayered(ownerManager->IsLayered());
    } else {
        m_pm.AttachWindow(m_hWnd, L"SkinMenuWnd");
        CPaintManagerUI* opener = MenuObserverImpl::Instance().GetManager();
        if (opener != nullptr) m_pm.GetDpiScaler()->SetDPI(opener->GetDpiScaler()->GetDPI());
        CDialogBuilder builder;
        CControlUI* root = builder.Create(m_sSource.GetData(), nullptr, this, &m_pm);
        m_pLayout = root != nullptr ? static_cast<CMenuUI*>(root->GetInterface(L"Menu")) : nullptr;
        if (m_pLayout == nullptr) {
            // A skin that holds no menu opens nothing.
            delete root;
            // Answering WM_CREATE with -1 makes Windows destroy the window and window creation
            // return null, which Init reports as false.
            return -1;
        }
    }
    m_pLayout->SetMenuWnd(this);
    // The shadow window comes once the menu has its place.
    const bool showShadow = shadow->IsShowShadow();
    // The shadow's setting is read first and put back after AttachRoot, so switching it off here
    // lasts only while the root is attached.
    shadow->ShowShadow(false);
    m_pm.AttachRoot(m_pLayout);
    shadow->ShowShadow(showShadow);
    m_pm.AddNotifier(this);
    if (m_pOwner != nullptr)
        PlaceSubmenu();
    else
        PlaceRoot();
    shadow->Create(&m_pm);
    return 0;
}

void CMenuWnd::PlaceRoot() {
    const RECT work = WorkArea();
    const SIZE size = m_pLayout->EstimateSize({work.right - work.left, work.bottom - work.top});
    m_pm.SetInitSize(size.cx, size.cy);
    // The default takes the point as the top left corner. For the point (500, 300) and a size of
    // 200 by 150 that gives 500 to 700 across and 300 to 450 down; right and bottom alignment give
    // 300 to 500 and 150 to 300. The right and bottom flags win over left and top when both are
    // set.
    RECT rc = {m_ptBase.x, m_ptBase.y, m_ptBase.x + size.cx, m_ptBase.y + size.cy};
    if ((m_dwAlignment & MenuAlignRight) != 0) {
        rc.left = m_ptBase.x - size.cx;
        rc.right = m_ptBase.x;
    }
    if ((m_dwAlignment & MenuAlignBottom) != 0) {
        rc.top = m_ptBase.y - size.cy;
        rc.bottom = m_ptBase.y;
    }
    const RECT inset = m_pLayout->GetInset();
    ::SetForegroundWindow(m_hWnd);
    ::MoveWindow(m_hWnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, FALSE);
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, rc.left, rc.top, rc.right - rc.left,
                   rc.bottom - rc.top + inset.top + inset.bottom, SWP_SHOWWINDOW);
}

void CMenuWnd::PlaceSubmenu() {
    SIZE size = {0, 0};
    for (CControlUI* control : m_aLentItems) {
        CMenuElementUI* item = static_cast<CMenuElementUI*>(control->GetInterface(L"MenuElement"));
        if (item == nullptr || !item->IsVisible()) continue;
        const SIZE wanted = item->EstimateSize({0, 0});
        // The widest item sets the width and the heights add up: items of 80x24, 120x24 and 100x30
        // give 120x78.
        size.cx = MaxLength(size.cx, wanted.cx);
        size.cy += wanted.cy;
    }
    // Every item as wide as the widest.
    const int width = m_pm.GetDpiScaler()->ScaleBack(size.cx);
    // The items get the width with the DPI scale taken out, while size.cx keeps the scaled value
    // for the window rectangle.
    for (CControlUI* item : m_aLentItems) item->SetFixedWidth(width);

    HWND ownerMenu = m_pOwner->GetManager()->GetPaintWindow();
    const RECT menu = WindowRect(ownerMenu);
    RECT item = m_pOwner->GetPos();
    ::MapWindowPoints(ownerMenu, HWND_DESKTOP, reinterpret_cast<POINT*>(&item), 2);
    // The first choice is right of the owner menu, level with the item. With the menu's right edge
    // at 300, the item's top at 120 and a size of 150x90, that is 300 to 452 across and 120 to 210
    // down.
    RECT rc = {menu.right, item.top, menu.right + size.cx + kSubmenuExtraWidth, item.top + size.cy};

    // A cascade that already turned upwards or to the left keeps turning so:
    // the menu this one opens from lies below or right of the owner menu.
    const MenuObserverImpl& observer = MenuObserverImpl::Instance();
    for (int i = 0; i < observer.GetReceiverCount(); ++i) {
        const CMenuWnd* other = dynamic_cast<const CMenuWnd*>(observer.GetReceiver(i));
        if (other == nullptr || other == this || other->GetHWND() == ownerMenu || other->GetHWND() == nullptr)
            continue;
        // Only the menu directly above the owner menu counts. For a first submenu the owner menu
        // is the root, whose owner is the opener's window and not a listed menu, so the first
        // choice stands.
        if (::GetWindow(ownerMenu, GW_OWNER) != other->GetHWND()) continue;
        const RECT opener = WindowRect(other->GetHWND());
        if (opener.top >= menu.bottom) {
            rc.bottom = item.bottom;
            rc.top = rc.bottom - size.cy;
        }
        // If the owner menu spans 400 to 600 and the menu it came from starts at 600, the cascade
        // runs to the left: with size.cx 150, this one spans 248 to 400.
        if (opener.left >= menu.right) {
            rc.right = menu.left;
            rc.left = rc.right - size.cx - kSubmenuExtraWidth;
        }
    }
    const RECT work = WorkArea();
    const int height = rc.bottom - rc.top;
    const int wide = rc.right - rc.left;
    // Past the lower edge the menu turns upwards and ends level with the item: with the work area
    // ending at 1040, an item from 1000 to 1024 and a height of 200, it moves from 1000-1200 to
    // 824-1024.
    if (rc.bottom > work.bottom) {
        rc.bottom = item.bottom;
        rc.top = rc.bottom - height;
    }
    if (rc.right > work.right) {
        rc.right = menu.left;
        rc.left = rc.right - wide;
    }
    // The top and left edges are tested after the turns, so a menu that fits neither way ends up
    // opening down and to the right, with its upper left corner in view.
    if (rc.top < work.top) {
        rc.top = item.top;
        rc.bottom = rc.top + height;
    }
    if (rc.left < work.left) {
        rc.left = menu.right;
        rc.right = rc.left + wide;
    }
    const RECT inset = m_pLayout->GetInset();
    ::MoveWindow(m_hWnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top + inset.top + inset.bottom, FALSE);
}

// ---- messages ------------------------------------------------------------------

void CMenuWnd::ReturnItems() {
    if (m_pOwner == nullptr || m_aLentItems.empty()) return;
    // The member list is emptied before the items are handed over, so a later call finds nothing
    // to return and leaves at the check above. The copy keeps the pointers for the steps below.
    const std::vector<CControlUI*> items = m_aLentItems;
    m_aLentItems.clear();
    // This window's manager forgets them (hover, press, focus, timers), and
    // the list lets go of them without deleting them.
    for (CControlUI* item : items) item->FindControl(ForgetInManager, &m_pm, 0);
    if (m_pLayout != nullptr) m_pLayout->RemoveAll();
    m_pOwner->TakeBackSubItems(items);
}

void CMenuWnd::OnOwnerGone() {
    // ReturnItems needs the owner, so it runs before the pointer is cleared. The messages that
    // DestroyWindow sends then find no owner and do not touch the item that is being deleted.
    ReturnItems();
    m_pOwner = nullptr;
    if (m_hWnd != nullptr)
        ::DestroyWindow(m_hWnd);  // the last message deletes this object
    else
        delete this;
}

LRESULT CMenuWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return OnCreate();
    case WM_SIZE:
        if (!::IsIconic(m_hWnd)) {
            const RECT rc = WindowRect(m_hWnd);
            WindowImplBase::ApplyWindowRegion(m_hWnd, rc.right - rc.left, rc.bottom - rc.top, m_pm.GetRoundCorner());
        }
        break;
    case WM_KILLFOCUS:
        // Here wParam is the window that gains the focus. It can be null, which counts as no menu,
        // so the menus close then too.
        if (!IsOpenMenuWindow(reinterpret_cast<HWND>(wParam))) MenuObserverImpl::Instance().RBroadcast(MenuCloseAll, m_hWnd);
        break;
    case WM_CLOSE:
        if (m_pOwner != nullptr) {
            CMenuElementUI* owner = m_pOwner;
            // The items go home while the window still exists. The message then carries on to the
            // common handling below.
            ReturnItems();
            owner->SetPos(owner->GetPos(), false);
            owner->SetFocus();
        }
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_CONTEXTMENU:
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE || wParam == VK_LEFT) {
            Close();
            return 0;
        }
        break;
    case WM_DESTROY:
        // Destroyed without a close (its owner went): the items go home.
        ReturnItems();
        break;
    default:
        break;
    }
    LRESULT result = 0;
    // The paint manager sees the message first; what it does not claim goes to the window class's
    // own processing.
    if (m_pm.HandleWindowMessage(message, wParam, lParam, result)) return result;
    return CWindowWnd::ProcessMessage(message, wParam, lParam);
}

void CMenuWnd::OnWindowGone() {
    // The opener and the check map were lent for this root menu only.
    if (m_bRoot) MenuObserverImpl::Instance().CloseRoot(this);
    // The observer holds a bare pointer to this object, so it has to be taken out before the
    // object is deleted.
    RemoveObserver();
    m_pm.RemoveNotifier(this);
    ReturnItems();
    if (m_pOwner != nullptr) {
        CMenuElementUI* owner = m_pOwner;
        m_pOwner = nullptr;
        // The item's pointer is cleared only if it still names this window, so a newer window
        // recorded there is kept.
        if (owner->m_pWindow == this) owner->m_pWindow = nullptr;
        owner->m_item.flags &= ~kListItemHot;
        owner->Invalidate();
    }
}

}  // namespace SkinUI
