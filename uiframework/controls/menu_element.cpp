/*
 * Implements a menu row that can act as a command, a check item, a separator or the parent of a
 * submenu. Pointer and key events either open a submenu window, which borrows the subitems from
 * this item, or toggle the check, post a command to the opener and close the menus. The check
 * state lives in the shared observer under the item's name, not in the item. Sizes are stored
 * unscaled but measured in scaled pixels, so estimating and painting convert between the two.
 */
#include "uiframework/controls/menu_element.h"

#include <cwchar>

#include "uiframework/controls/menu.h"
#include "uiframework/controls/menu_observer.h"
#include "uiframework/controls/menu_wnd.h"
#include "uiframework/core/base/number_list.h"
#include "uiframework/core/controls/layout_math.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

// Unscaled defaults. The height also stands for "not set" when an item is turned into a separator.
const int kItemWidth = 150;
const int kItemHeight = 30;
const int kLineHeight = 6;
// The expand arrow keeps this far from the item's right edge.
const int kArrowMargin = 6;

bool Is(const wchar_t* name, const wchar_t* key) { return ::_wcsicmp(name, key) == 0; }
// Only "true", in any letter case, counts as true; "1" reads as false.
bool ReadBool(const wchar_t* value) { return ::_wcsicmp(value, L"true") == 0; }

bool IsMenuItem(CControlUI* control) { return control != nullptr && control->GetInterface(L"MenuElement") != nullptr; }

int ScaleBackBy(CPaintManagerUI* manager, int value) {
    return manager != nullptr ? manager->GetDpiScaler()->ScaleBack(value) : value;
}

}  // namespace

CMenuElementUI::CMenuElementUI()
    : m_pWindow(nullptr),
      m_bDrawLine(false),
      m_dwLineColor(0xFFBCBFC4),
      m_rcLinePadding{29, 0, 7, 0},
      m_szIconSize{16, 16},
      m_bCheckItem(false),
      m_bShowExplandIcon(false) {
    m_nFixedWidth = kItemWidth;
    m_nFixedHeight = kItemHeight;
}

CMenuElementUI::~CMenuElementUI() {
    if (m_pWindow != nullptr) {
        CMenuWnd* window = m_pWindow;
        // Cleared before the call, so anything OnOwnerGone does through this item finds no open
        // submenu.
        m_pWindow = nullptr;
        window->OnOwnerGone();
    }
}

const wchar_t* CMenuElementUI::GetClass() const { return L"MenuElementUI"; }

void* CMenuElementUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && ::_wcsicmp(name, L"MenuElement") == 0) return static_cast<CMenuElementUI*>(this);
    return CListContainerElementUI::GetInterface(name);
}

// ---- subitems --------------------------------------------------------------

bool CMenuElementUI::Add(CControlUI* control) {
    // Only menu items are hidden. Other children stay visible and are laid out as the content of
    // the row.
    if (!CListContainerElementUI::Add(control)) return false;
    if (IsMenuItem(control)) control->SetVisible(false);
    return true;
}

bool CMenuElementUI::AddAt(CControlUI* control, int index) {
    if (!CListContainerElementUI::AddAt(control, index)) return false;
    if (IsMenuItem(control)) control->SetVisible(false);
    return true;
}

// Looks only at what is in m_items now, so it returns false once the subitems are lent out. Code
// that must tell an open submenu from a plain item has to test m_pWindow first, as Reach does.
bool CMenuElementUI::HasSubItems() const {
    for (int i = 0; i < m_items.GetSize(); ++i)
        if (IsMenuItem(ChildAt(i))) return true;
    return false;
}

void CMenuElementUI::HideSubItems() {
    for (int i = 0; i < m_items.GetSize(); ++i)
        if (IsMenuItem(ChildAt(i))) ChildAt(i)->SetVisible(false);
}

std::vector<CControlUI*> CMenuElementUI::LendSubItems() {
    std::vector<CControlUI*> items;
    // The index does not advance after a removal, because the next child moves into the freed
    // place. From label, A, B the loop skips the label, takes A and then B at index 1, and returns
    // A, B.
    for (int i = 0; i < m_items.GetSize();) {
        CControlUI* child = ChildAt(i);
        if (!IsMenuItem(child)) {
            ++i;
            continue;
        }
        items.push_back(child);
        m_items.Remove(i);
    }
    return items;
}

// The items go behind the children that stayed, in the order given: A, label, B comes back as
// label, A, B. Each is then detached from the list that owned it, tied to this item's manager and
// parent again, and hidden.
void CMenuElementUI::TakeBackSubItems(const std::vector<CControlUI*>& items) {
    for (CControlUI* item : items) {
        m_items.Add(item);
        if (auto* listItem = static_cast<IListItemUI*>(item->GetInterface(L"ListItem"))) listItem->SetOwner(nullptr);
        item->SetManager(m_pManager, this, false);
        item->SetVisible(false);
    }
}

HWND CMenuElementUI::GetMenuWindow() const { return m_pManager != nullptr ? m_pManager->GetPaintWindow() : nullptr; }

void CMenuElementUI::CreateMenuWnd() {
    if (m_pWindow != nullptr) return;
    // Sent before the new window exists, so the broadcast cannot reach the submenu about to open.
    MenuObserverImpl::Instance().RBroadcast(MenuCloseOpenedBy, GetMenuWindow());
    // The pointer is stored before Init runs, so the item already counts as open during it, and a
    // nested call to CreateMenuWnd returns at once.
    CMenuWnd* window = new CMenuWnd;
    m_pWindow = window;
    // A window that could not be made has gone already.
    if (!window->Init(this, L"", {0, 0}, nullptr)) m_pWindow = nullptr;
}

// ---- checks and commands -----------------------------------------------------

bool CMenuElementUI::GetChecked() const { return MenuObserverImpl::Instance().GetCheck(GetName().GetData()); }

// Items with the same name share one state, but only this item is repainted here.
void CMenuElementUI::SetChecked(bool checked) {
    MenuObserverImpl::Instance().SetCheck(GetName().GetData(), checked);
    Invalidate();
}

// Posting returns before the opener handles the command, so the record is allocated on the heap
// and carries its own copies of the strings, cut to the array sizes. Without an opener window
// nothing is sent.
void CMenuElementUI::PostCommand() {
    CPaintManagerUI* opener = MenuObserverImpl::Instance().GetManager();
    if (opener == nullptr || opener->GetPaintWindow() == nullptr) return;
    MenuCmd* cmd = new MenuCmd;
    CopyBounded(cmd->szName, MenuCmd::kNameLength, GetName().GetData());
    CopyBounded(cmd->szUserData, MenuCmd::kUserDataLength, GetUserData().GetData());
    CopyBounded(cmd->szText, MenuCmd::kTextLength, GetText().GetData());
    cmd->bChecked = GetChecked() ? TRUE : FALSE;
    if (!::PostMessageW(opener->GetPaintWindow(), WM_MENUCLICK, reinterpret_cast<WPARAM>(cmd),
                        reinterpret_cast<LPARAM>(this)))
        delete cmd;
}

// ---- input -------------------------------------------------------------------

void CMenuElementUI::Reach() {
    // With the submenu already open, reaching the item again changes nothing, not even the
    // selection.
    if (m_pWindow != nullptr) return;
    if (HasSubItems()) {
        Select(true);
        CreateMenuWnd();
        return;
    }
    // The submenus opened from this menu give way to a plain item.
    MenuObserverImpl::Instance().RBroadcast(MenuCloseOpenedBy, GetMenuWindow());
    Select(true);
}

// A case that ends in break goes on to the base handler at the bottom; one that returns has
// already called it or withholds the event from it. A disabled item's release and keys other than
// the right arrow take the first way.
void CMenuElementUI::HandleEvent(TControlEvent& event) {
    switch (event.type) {
    case EventMouseEnter:
        CListContainerElementUI::HandleEvent(event);
        Reach();
        return;
    case EventMouseLeave:
        if (!HasSubItems() && m_item.owner != nullptr) m_item.owner->SelectItem(-1, false);
        CListContainerElementUI::HandleEvent(event);
        return;
    case EventButtonUp: {
        if (!IsEnabled()) break;
        CListContainerElementUI::HandleEvent(event);
        // A release on an item whose submenu is open does nothing more; without this test the
        // lent-out subitems would make it look like a plain command.
        if (m_pWindow != nullptr) return;
        if (HasSubItems()) {
            CreateMenuWnd();
            return;
        }
        const CUIString name = GetName();
        // Toggled before PostCommand, so the record carries the new state: clicking an unchecked
        // named item posts TRUE. This happens for any named item, as m_bCheckItem only affects
        // when the icon is drawn.
        if (!name.IsEmpty()) SetChecked(!GetChecked());
        // The item's menu window; a closing menu sends nothing more.
        bool closing = false;
        // The nearest menu above the item decides. If there is none, or it has no window, closing
        // stays false and the command is posted.
        for (CControlUI* c = GetParent(); c != nullptr; c = c->GetParent()) {
            if (CMenuUI* menu = static_cast<CMenuUI*>(c->GetInterface(L"Menu"))) {
                closing = menu->GetMenuWnd() != nullptr && menu->GetMenuWnd()->IsClosing();
                break;
            }
        }
        if (!closing) PostCommand();
        // Comes last because PostCommand still reads this item; nothing touches the item after the
        // broadcast.
        MenuObserverImpl::Instance().RBroadcast(MenuCloseAll, GetMenuWindow());
        return;
    }
    case EventKeyDown:
        if (event.key != VK_RIGHT) break;
        Reach();
        return;
    default:
        break;
    }
    CListContainerElementUI::HandleEvent(event);
}

// ---- attributes ----------------------------------------------------------------

void CMenuElementUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    // The order of attributes matters: "ischeck" looks up the state by the item's name, so the
    // name has to be set before it.
    if (Is(name, L"icon")) {
        m_strIcon = value;
        Invalidate();
    } else if (Is(name, L"iconsize")) {
        m_szIconSize = ReadSizeList(value);
        Invalidate();
    } else if (Is(name, L"checkitem")) {
        m_bCheckItem = ReadBool(value);
    } else if (Is(name, L"ischeck")) {
        // A state the menus already keep for this name stays.
        if (!MenuObserverImpl::Instance().HasCheck(GetName().GetData())) SetChecked(ReadBool(value));
    } else if (Is(name, L"linetype")) {
        m_bDrawLine = ReadBool(value);
        if (m_bDrawLine) {
            // A height of 0 or 30 is taken as not chosen and becomes 6. An explicit 30 survives
            // only if "height" comes after "linetype"; a height of 20 is kept either way.
            if (m_nFixedHeight == 0 || m_nFixedHeight == kItemHeight) SetFixedHeight(kLineHeight);
            // A separator takes no mouse or keyboard input. Setting "linetype" to false later does
            // not undo these settings.
            SetMouseChildEnabled(false);
            SetMouseEnabled(false);
            SetKeyboardEnabled(false);
            SetEnabled(false);
        }
    } else if (Is(name, L"expland")) {
        m_bShowExplandIcon = ReadBool(value);
    } else if (Is(name, L"linecolor")) {
        m_dwLineColor = ReadColorValue(value);
    } else if (Is(name, L"linepadding")) {
        m_rcLinePadding = ReadRectList(value);
    } else if (Is(name, L"height")) {
        // Text that is not a number reads as 0, which makes EstimateSize take the height from the
        // content.
        SetFixedHeight(static_cast<int>(std::wcstol(value, nullptr, 10)));
    } else {
        CListContainerElementUI::SetAttribute(name, value);
    }
}

// ---- size and painting -----------------------------------------------------------

SIZE CMenuElementUI::EstimateSize(SIZE available) {
    // Visible children decide the size if there are any; otherwise the text is measured. Hidden
    // subitems do not count. The result is returned in scaled pixels and also stored, unscaled, as
    // the item's fixed size.
    SIZE size = {0, 0};
    bool children = false;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI* child = ChildAt(i);
        if (!child->IsVisible()) continue;
        children = true;
        const SIZE wanted = child->GetDesiredSize(available);
        size.cx = MaxLength(size.cx, wanted.cx);
        size.cy += wanted.cy;
    }
    if (!children && m_pManager != nullptr && m_item.owner != nullptr) {
        const TListInfo* info = m_item.owner->GetListInfo();
        const RECT padding = ScaleRect(info->textPadding);
        // The height is just ample room: DT_CALCRECT draws nothing and changes the rectangle to
        // what the text needs.
        RECT rc = {0, 0, MaxLength(GetFixedWidth(), available.cx), 9999};
        const CUIString text = GetText();
        if (!text.IsEmpty()) {
            CRenderEngine::DrawPlainText(m_pManager->GetPaintDC(), m_pManager, rc, text.GetData(), 0, info->font,
                                         DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        } else {
            // Without text only the padding is left to count.
            rc.right = 0;
            rc.bottom = 0;
        }
        size.cx = rc.right - rc.left + padding.left + padding.right;
        size.cy = rc.bottom - rc.top + padding.top + padding.bottom;
    }
    // A fixed height replaces the measured one, while a fixed width is only a minimum. At 150
    // percent the default 150 by 30 is 225 by 45, so content 300 wide returns 300 by 45 and stores
    // 200 by 30. The stored width is then the minimum for the next estimate.
    if (GetFixedHeight() != 0) size.cy = GetFixedHeight();
    size.cx = MaxLength(size.cx, GetFixedWidth());
    m_nFixedWidth = ScaleBackBy(m_pManager, size.cx);
    m_nFixedHeight = ScaleBackBy(m_pManager, size.cy);
    return size;
}

void CMenuElementUI::DrawItemText(HDC hDC, const RECT& rcItem) {
    const CUIString text = GetText();
    if (text.IsEmpty() || m_item.owner == nullptr) return;
    const TListInfo* info = m_item.owner->GetListInfo();
    DWORD color = info->textColor;
    // Later tests override earlier ones: disabled wins over hot, and hot over selected.
    if (IsSelected()) color = info->selectedTextColor;
    if (IsHot()) color = info->hotTextColor;
    if (!IsEnabled()) color = info->disabledTextColor;
    const RECT padding = ScaleRect(info->textPadding);
    RECT rc = {rcItem.left + padding.left, rcItem.top + padding.top, rcItem.right - padding.right,
               rcItem.bottom - padding.bottom};
    // The list's other style flags are kept, but the text is forced onto one line, which
    // DT_VCENTER needs to take effect.
    CRenderEngine::DrawPlainText(hDC, m_pManager, rc, text.GetData(), color, info->font,
                                 (info->textStyle & ~DT_WORDBREAK) | DT_SINGLELINE);
}

void CMenuElementUI::PaintText(HDC hDC) { DrawItemText(hDC, m_rcItem); }

bool CMenuElementUI::PaintContent(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) {
    if (m_bDrawLine) {
        const RECT padding = ScaleRect(m_rcLinePadding);
        // The rule runs through the middle of the row: a separator from 100 to 106 draws at 103.
        // The method then returns, so a separator paints no background, icon or children.
        const int y = (m_rcItem.top + m_rcItem.bottom) / 2;
        const RECT line = {m_rcItem.left + padding.left, y, m_rcItem.right - padding.right, y};
        CRenderEngine::DrawLine(hDC, line, 1, m_dwLineColor);
        return true;
    }
    // Drawn first, so that the icon, arrow and content lie on top of it.
    DrawItemBk(hDC, m_rcItem);
    const int height = ScaleBackBy(m_pManager, m_rcItem.bottom - m_rcItem.top);
    const int width = ScaleBackBy(m_pManager, m_rcItem.right - m_rcItem.left);
    // Image destinations below are unscaled, relative to the item.
    if (!m_strIcon.IsEmpty() && (!m_bCheckItem || GetChecked()) && m_item.owner != nullptr) {
        // The icon is centred in the text's left padding. With a padding of 30, a row 30 high and
        // a 16 by 16 icon, left and top are both 7 and the destination is 7,7,23,23. A check item
        // gets here only while checked.
        const int column = m_item.owner->GetListInfo()->textPadding.left;
        const int left = (column - m_szIconSize.cx) / 2;
        const int top = (height - m_szIconSize.cy) / 2;
        CUIString modifier;
        modifier.Format(L"dest='%d,%d,%d,%d'", left, top, left + m_szIconSize.cx, top + m_szIconSize.cy);
        DrawImage(hDC, m_strIcon.GetData(), modifier.GetData());
    }
    if (m_bShowExplandIcon && m_pManager != nullptr) {
        // The arrow image comes from the manager's defaults, so all items under one manager share
        // it. If it is not defined or cannot be loaded, no arrow is drawn.
        const wchar_t* arrow = m_pManager->GetDefaultAttributes(L"ExplandIcon");
        TImageDesc desc;
        desc.ParseScaled(arrow, nullptr, nullptr);
        const TImageData* image =
            arrow != nullptr ? m_pManager->GetOrLoadImage(desc.imageName.GetData(), desc.resType.GetData()) : nullptr;
        if (image != nullptr) {
            // The image size is scaled back to match the unscaled destination. In a row 200 by 30,
            // an arrow of 10 by 10 goes to 184,10,194,20.
            const int w = ScaleBackBy(m_pManager, image->width);
            const int h = ScaleBackBy(m_pManager, image->height);
            const int top = (height - h) / 2;
            CUIString modifier;
            modifier.Format(L"dest='%d,%d,%d,%d'", width - w - kArrowMargin, top, width - kArrowMargin, top + h);
            DrawImage(hDC, arrow, modifier.GetData());
        }
    }
    // Calls the horizontal layout directly, passing over CListContainerElementUI, since the row's
    // background has already been drawn above.
    return CHorizontalLayoutUI::PaintContent(hDC, rcPaint, stopControl);
}

}  // namespace SkinUI
