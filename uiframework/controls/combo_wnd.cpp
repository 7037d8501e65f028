/*
 * Runs a combo's pop-up from placement to teardown. Open works out the screen rectangle and
 * creates the window, and WM_CREATE builds the layout and lends it the combo's items. While the
 * window stands, keys and, with scroll select on, wheel turns go to the combo, and its selection
 * is scrolled into view. Return, Escape and a click on an item post WM_KILLFOCUS, which leads to
 * WM_CLOSE, where ReturnItems hands the items back. The other ways out call ReturnItems too;
 * m_bItemsLent turns repeated calls into no-ops, and m_pOwner is nulled once the combo must not be
 * touched.
 */
#include "uiframework/controls/combo_wnd.h"

#include "uiframework/controls/combo.h"
#include "uiframework/controls/list_container_element.h"
#include "uiframework/controls/list_element.h"
#include "uiframework/core/controls/scroll_bar.h"
#include "uiframework/core/controls/vertical_layout.h"
#include "uiframework/core/shadow/shadow.h"

namespace SkinUI {

namespace {

// The drop-down's frame around the items.
const RECT kLayoutInset = {1, 1, 1, 1};
const DWORD kLayoutBkColor = 0xFFFFFFFF;
const DWORD kLayoutBorderColor = 0xFFC6C7D2;
// Room the frame and the inset take beside the items' heights.
const int kFrameHeight = 4;

// A visitor for FindControl rather than a search: as it never reports a match, the walk goes on
// through the whole subtree. The data pointer must be the pop-up's paint manager.
CControlUI* CALLBACK ForgetInManager(CControlUI* control, void* data) {
    static_cast<CPaintManagerUI*>(data)->ForgetControl(control);
    return nullptr;  // every control of the subtree
}

// GetInterface returns an untyped pointer, so the name asked for must fit the class it is cast to.
// A control that is neither kind of row counts as not hot.
bool IsHotRow(CControlUI* control) {
    if (auto* row = static_cast<CListElementUI*>(control->GetInterface(L"ListElement"))) return row->IsHot();
    if (auto* row = static_cast<CListContainerElementUI*>(control->GetInterface(L"ListContainerElement")))
        return row->IsHot();
    return false;
}

// The row under the mouse when the drop-down goes never hears that the mouse
// left it: without this it would open hot next time, wherever the mouse is.
void LeaveHotRow(CControlUI* control) {
    if (!IsHotRow(control)) return;
    TControlEvent leave;
    leave.type = EventMouseLeave;
    leave.sender = control;
    leave.timestamp = ::GetTickCount();
    control->DispatchEvent(leave);
}

}  // namespace

// The selection is noted here, before any key or wheel turn can change it, so that Escape can
// restore it.
CComboWnd::CComboWnd(CComboUI* owner)
    : m_pOwner(owner),
      m_pLayout(nullptr),
      m_iOldSel(owner != nullptr ? owner->GetCurSel() : -1),
      m_bHitItem(false),
      m_bItemsLent(false) {}

CComboWnd::~CComboWnd() {
    // A window still standing (the object deleted before its window was
    // made, or by its owner) must not reach back into the combo.
    ReturnItems(false);
    m_pOwner = nullptr;
}

const wchar_t* CComboWnd::GetWndClassName() const { return L"ComboWnd"; }

// Needs an owner with a manager, which Open checks first. Sizes are scaled here, while the combo's
// position is used as it is.
RECT CComboWnd::PlaceDropBox() const {
    CPaintManagerUI* ownerManager = m_pOwner->GetManager();
    CDpiScaler* scaler = ownerManager->GetDpiScaler();
    const SIZE box = {scaler->Scale(m_pOwner->GetDropBoxSize().cx), scaler->Scale(m_pOwner->GetDropBoxSize().cy)};
    const int insetTop = scaler->Scale(m_pOwner->GetDropBoxInset().top);

    RECT combo = m_pOwner->GetPos();
    const int width = box.cx > 0 ? box.cx : combo.right - combo.left;
    // At scale 1 with no inset, five items of 20 give 4 + 100 = 104. With a greatest height of 150
    // that stands, while ten items give 204 and are cut to 150, leaving the rest to scrolling.
    int height = insetTop + kFrameHeight;
    for (int i = 0; i < m_pOwner->GetCount(); ++i) {
        CControlUI* item = m_pOwner->GetItemAt(i);
        // Hidden items add no height.
        if (!item->IsVisible()) continue;
        const SIZE available = {width, box.cy};
        height += item->GetDesiredSize(available).cy;
    }
    if (height > box.cy) height = box.cy;

    ::MapWindowPoints(ownerManager->GetPaintWindow(), HWND_DESKTOP, reinterpret_cast<POINT*>(&combo), 2);
    // MapWindowPoints took the rectangle as two points, so combo holds screen coordinates from
    // here on.
    RECT rc = {combo.left, combo.bottom, combo.left + width, combo.bottom + height};

    RECT work = {0, 0, 0, 0};
    MONITORINFO monitor = {};
    // GetMonitorInfoW fails unless the size is filled in beforehand.
    monitor.cbSize = sizeof(monitor);
    if (::GetMonitorInfoW(::MonitorFromRect(&combo, MONITOR_DEFAULTTONEAREST), &monitor))
        work = monitor.rcWork;
    else
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // With the work area ending at 1040, a combo spanning 980 to 1000 and a height of 104, the
    // bottom would be 1104, so the box goes above, from 876 to 980.
    if (rc.bottom > work.bottom) {
        rc.top = combo.top - height;
        rc.bottom = combo.top;
    }
    return rc;
}

bool CComboWnd::Open() {
    if (m_pOwner == nullptr || m_pOwner->GetManager() == nullptr) return false;
    HWND ownerWindow = m_pOwner->GetManager()->GetPaintWindow();
    if (ownerWindow == nullptr) return false;
    // Measured before Create, because WM_CREATE already moves the items into the pop-up's layout.
    const RECT rc = PlaceDropBox();
    // Nothing of this object is touched once creation failed: the window's
    // last message may have deleted it.
    if (Create(ownerWindow, nullptr, WS_POPUP, WS_EX_TOOLWINDOW, rc) == nullptr) return false;
    ShowWindow(true, true);
    // The owner keeps its active caption while its drop-down has the focus.
    HWND top = ownerWindow;
    while (HWND parent = ::GetParent(top)) top = parent;
    ::SendMessageW(top, WM_NCACTIVATE, TRUE, 0);
    return true;
}

// Runs inside Create, so the layout is filled before Open shows the window.
LRESULT CComboWnd::OnCreate() {
    CPaintManagerUI* ownerManager = m_pOwner->GetManager();
    m_pm.SetForceSharedResources(true);
    m_pm.AttachWindow(m_hWnd, L"ComboWnd");
    m_pm.SetLayered(true);

    m_pLayout = new CVerticalLayoutUI;
    m_pLayout->SetManager(&m_pm, nullptr, true);
    // The defaults are asked of the combo's manager, not of the pop-up's own new one.
    const wchar_t* defaults = ownerManager->GetDefaultAttributes(L"VerticalLayout");
    if (defaults != nullptr) m_pLayout->ApplyAttributeList(defaults);
    // Set after the defaults, so the drop-down's frame overrides them.
    m_pLayout->SetInset(kLayoutInset);
    m_pLayout->SetBkColor(kLayoutBkColor);
    m_pLayout->SetBorderColor(kLayoutBorderColor);
    m_pLayout->SetBorderSize(1);
    // The items stay the combo's: the layout never deletes them.
    m_pLayout->SetAutoDestroy(false);
    m_pLayout->EnableScrollBar(true, false);
    // Applied last, so the combo's own list can override the defaults, the frame and the scroll
    // bars set above.
    m_pLayout->ApplyAttributeList(m_pOwner->GetDropBoxAttributeList().GetData());
    // The combo's item list stays filled during the loan; only parent and manager change, so
    // GetItemAt on the combo still finds each item.
    for (int i = 0; i < m_pOwner->GetCount(); ++i) m_pLayout->Add(m_pOwner->GetItemAt(i));
    m_bItemsLent = true;

    CShadowUI* shadow = m_pm.GetShadow();
    ownerManager->GetShadow()->CopyShadow(shadow);
    // Must follow the copy, so that the combo's own switch decides and not the copied state.
    shadow->ShowShadow(m_pOwner->IsShowShadow());

    m_pm.AttachRoot(m_pLayout);
    m_pm.AddNotifier(this);
    return 0;
}

void CComboWnd::ReturnItems(bool focusCombo) {
    if (!m_bItemsLent || m_pOwner == nullptr) return;
    // Cleared before the work starts, so a nested or later call finds nothing to do.
    m_bItemsLent = false;
    // The leave events go out while the items still belong to the pop-up, before its manager
    // forgets them.
    for (int i = 0; i < m_pOwner->GetCount(); ++i) LeaveHotRow(m_pOwner->GetItemAt(i));
    // The pop-up's manager forgets every item (hover, press, focus, timers)
    // and the layout lets go of them before they go home.
    for (int i = 0; i < m_pOwner->GetCount(); ++i) m_pOwner->GetItemAt(i)->FindControl(ForgetInManager, &m_pm, 0);
    if (m_pLayout != nullptr) m_pLayout->RemoveAll();
    // The combo gets the manager and parent it already has; the call is there for the items, as no
    // other step here attaches them to the combo again.
    m_pOwner->SetManager(m_pOwner->GetManager(), m_pOwner->GetParent(), false);
    const RECT empty = {0, 0, 0, 0};
    // The combo never lays out its items, so they would otherwise keep their places from the
    // pop-up.
    for (int i = 0; i < m_pOwner->GetCount(); ++i) m_pOwner->GetItemAt(i)->SetPos(empty, false);
    // Only WM_CLOSE asks for the focus; in the other cases the combo or its window may be going
    // too.
    if (focusCombo) m_pOwner->SetFocus();
}

void CComboWnd::ReleaseItem(CControlUI* item) {
    if (!m_bItemsLent || item == nullptr || m_pLayout == nullptr) return;
    // An item that is not in the layout is left alone.
    if (m_pLayout->GetItemIndex(item) < 0) return;
    item->FindControl(ForgetInManager, &m_pm, 0);
    // The layout does not destroy on removal, so the item lives on and its fate stays with the
    // combo.
    m_pLayout->Remove(item);
}

void CComboWnd::OnOwnerGone() {
    ReturnItems(false);
    // Nulled before the window is destroyed, so the messages that follow do not reach the combo.
    m_pOwner = nullptr;
    if (m_hWnd != nullptr) {
        ::DestroyWindow(m_hWnd);  // the last message deletes this object
    } else {
        // Without a window there is no last message to trigger the deletion. Either way the caller
        // must drop its pointer.
        delete this;
    }
}

// Scrolls by the least distance needed. With a view from 0 to 100, an item at 120 to 140 gives dy
// 40 and one at -20 to 0 gives dy -20; an item fully in view moves nothing.
void CComboWnd::EnsureVisible(int index) {
    if (index < 0 || m_pOwner == nullptr || m_pLayout == nullptr) return;
    CControlUI* item = m_pOwner->GetItemAt(index);
    if (item == nullptr) return;
    const RECT& rcItem = item->GetPos();
    RECT rcList = m_pLayout->GetPos();
    CScrollBarUI* horizontal = m_pLayout->GetHorizontalScrollBar();
    // A visible horizontal bar covers the bottom of the layout, so its height does not count as
    // view.
    if (horizontal != nullptr && horizontal->IsVisible()) rcList.bottom -= horizontal->GetFixedHeight();
    int dy = 0;
    if (rcItem.top < rcList.top) dy = rcItem.top - rcList.top;
    if (rcItem.bottom > rcList.bottom) dy = rcItem.bottom - rcList.bottom;
    if (dy == 0) return;
    SIZE pos = m_pLayout->GetScrollPos();
    pos.cy += dy;
    m_pLayout->SetScrollPos(pos);
}

void CComboWnd::Notify(TNotifyMsg& msg) {
    // The first scroll waits for this notice, since in OnCreate the items have no places in the
    // layout yet.
    if (msg.type == L"windowinit") EnsureVisible(m_iOldSel);
}

bool CComboWnd::HitsItem(LPARAM lParam) const {
    // The words are signed: 0xFFFF means -1, just left of or above the client area, not 65535.
    const POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    CControlUI* control = m_pm.FindControl(pt);
    if (control == nullptr || control->GetInterface(L"ScrollBar") != nullptr) return false;
    // Climbs the parents, so a control inside a container row counts as a hit on that row.
    for (CControlUI* c = control; c != nullptr; c = c->GetParent())
        if (c->GetInterface(L"ListItem") != nullptr) return true;
    return false;
}

LRESULT CComboWnd::OnKeyDown(WPARAM wParam, LPARAM lParam) {
    switch (wParam) {
    case VK_RETURN:
        // Posted, so this key is finished first; HandleMessage then turns the message into
        // WM_CLOSE.
        PostMessage(WM_KILLFOCUS);
        return 0;
    case VK_ESCAPE:
        // Arrow keys change the combo's selection at once, so Escape has to put back the one from
        // the opening.
        if (m_pOwner != nullptr) m_pOwner->SelectItem(m_iOldSel, true);
        EnsureVisible(m_iOldSel);
        PostMessage(WM_KILLFOCUS);
        return 0;
    default:
        break;
    }
    if (m_pOwner == nullptr) return 0;
    TControlEvent event;
    event.type = EventKeyDown;
    // The pop-up has the focus, so other keys are passed on as if the combo had received them.
    event.sender = m_pOwner;
    event.timestamp = ::GetTickCount();
    event.key = static_cast<wchar_t>(wParam);
    event.keyState = CPaintManagerUI::GetModifierKeyState();
    event.wParam = wParam;
    event.lParam = lParam;
    m_pOwner->DispatchEvent(event);
    // Tested again, since handling the key may have cleared m_pOwner.
    if (m_pOwner != nullptr) EnsureVisible(m_pOwner->GetCurSel());
    return 0;
}

LRESULT CComboWnd::OnMouseWheel(WPARAM wParam, LPARAM lParam) {
    TControlEvent event;
    event.type = EventScrollWheel;
    event.timestamp = ::GetTickCount();
    // Only the sign of the turn counts: -120 is one line down, while 120 and 240 are both one line
    // up.
    event.wParam = MAKEWPARAM(GET_WHEEL_DELTA_WPARAM(wParam) < 0 ? SB_LINEDOWN : SB_LINEUP, 0);
    event.lParam = lParam;
    event.keyState = CPaintManagerUI::GetModifierKeyState();
    if (m_pOwner != nullptr && m_pOwner->IsScrollSelect()) {
        event.sender = m_pOwner;
        m_pOwner->DispatchEvent(event);
        if (m_pOwner != nullptr) EnsureVisible(m_pOwner->GetCurSel());
    } else if (m_pLayout != nullptr) {
        // With scroll select off the wheel scrolls the list and leaves the selection alone.
        event.sender = m_pLayout;
        m_pLayout->DispatchEvent(event);
    }
    return 0;
}

// Cases that break go on to the paint manager and then to the base window; those that return keep
// the message from the paint manager.
LRESULT CComboWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return OnCreate();
    case WM_KILLFOCUS:
        // wParam names the window that gets the focus; nothing closes if that is the pop-up
        // itself. The close is posted so that the focus change can finish first.
        if (reinterpret_cast<HWND>(wParam) != m_hWnd) PostMessage(WM_CLOSE);
        break;
    case WM_CLOSE:
        // The items must be home before the base class handles the close and the window goes.
        ReturnItems(true);
        return CWindowWnd::ProcessMessage(message, wParam, lParam);
    case WM_DESTROY:
        // Destroyed without a close (its owner window went, or the combo):
        // the items go home all the same.
        ReturnItems(false);
        break;
    case WM_KEYDOWN:
        return OnKeyDown(wParam, lParam);
    case WM_LBUTTONDOWN:
        m_bHitItem = HitsItem(lParam);
        break;
    case WM_LBUTTONUP:
        // Press and release must both hit an item, so a drag that began on the scroll bar does not
        // close the list. As the message is posted, the release still reaches the row through the
        // paint manager first.
        if (m_bHitItem && HitsItem(lParam)) PostMessage(WM_KILLFOCUS);
        break;
    case WM_MOUSEWHEEL:
        return OnMouseWheel(wParam, lParam);
    default:
        break;
    }
    LRESULT result = 0;
    if (m_pm.HandleWindowMessage(message, wParam, lParam, result)) return result;
    return CWindowWnd::ProcessMessage(message, wParam, lParam);
}

void CComboWnd::OnWindowGone() {
    ReturnItems(false);
    m_pm.RemoveNotifier(this);
    if (m_pOwner != nullptr) {
        // Cleared only while it still points here, so a different drop-down the combo may hold by
        // now is kept.
        if (m_pOwner->m_pWindow == this) m_pOwner->m_pWindow = nullptr;
        // The combo counts as pushed while its list is open, so the state is lifted here and
        // repainted.
        m_pOwner->m_uButtonState &= ~StatePushed;
        m_pOwner->Invalidate();
        m_pOwner = nullptr;
    }
}

}  // namespace SkinUI
