/*
 * Implements the behaviour shared by all controls: rectangle, size settings, visibility, focus,
 * repainting and event routing. Lengths are stored unscaled and scaled through the manager when
 * read, while m_rcItem holds the final rectangle given by SetPos. A change that affects only the
 * look ends in Invalidate, and one that affects placement ends in MarkParentForUpdate, so that the
 * parent lays out again. Events enter through DispatchEvent, pass the delegates, reach HandleEvent
 * and climb the parent chain from there if not consumed. Much of this does nothing, or works
 * unscaled, until SetManager has supplied a manager.
 */
#include "uiframework/core/controls/control.h"

#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/resources/resource_registry.h"

namespace SkinUI {

namespace {

// A zero width or height counts as empty, and so does a reversed rectangle.
bool IsRectEmptyOrNull(const RECT& rc) { return rc.right <= rc.left || rc.bottom <= rc.top; }

}  // namespace

// A new control starts with m_bUpdateNeeded set, and it stays set until SetPos runs with a manager
// attached. The size limits start at 0 and 9999, before scaling.
CControlUI::CControlUI()
    : m_pManager(nullptr),
      m_pParent(nullptr),
      m_bUpdateNeeded(true),
      m_bMenuUsed(false),
      m_rcItem{0, 0, 0, 0},
      m_rcPadding{0, 0, 0, 0},
      m_szFixedXY{0, 0},
      m_nFixedWidth(0),
      m_nFixedHeight(0),
      m_nMinWidth(0),
      m_nMinHeight(0),
      m_nMaxWidth(9999),
      m_nMaxHeight(9999),
      m_bVisible(true),
      m_bInheritedVisible(true),
      m_bEnabled(true),
      m_bMouseEnabled(true),
      m_bKeyboardEnabled(true),
      m_bFocused(false),
      m_bFloat(false),
      m_uFloatAlign(0),
      m_bSetPosGuard(false),
      m_bRichEvent(false),
      m_bDragEnabled(false),
      m_bDropEnabled(false),
      m_bResourceText(false),
      m_chShortcut(0),
      m_uTag(0),
      m_dwBkColor(0),
      m_dwBkColor2(0),
      m_dwBkColor3(0),
      m_dwForeColor(0),
      m_dwBorderColor(0),
      m_dwFocusBorderColor(0),
      m_bColorHsl(false),
      m_nBorderSize(0),
      m_nBorderStyle(PS_SOLID),
      m_nToolTipWidth(300),
      m_wCursor(0),
      m_szBorderRound{0, 0},
      m_rcPaint{0, 0, 0, 0},
      m_rcBorderSizes{0, 0, 0, 0},
      m_hResourceInstance(nullptr),
      m_mCustomAttributes(83),
      m_pActiveStyles(nullptr) {}

// The destroy delegates run first, while the custom attributes and the manager link still exist.
// Derived parts are already gone by then, so a virtual call made from a delegate reaches only the
// CControlUI version. ForgetControl comes last, so the manager can drop its references to this
// address.
CControlUI::~CControlUI() {
    if (m_onDestroy.HasDelegates()) m_onDestroy.Fire(this);
    RemoveAllCustomAttributes();
    if (m_pManager != nullptr) m_pManager->ForgetControl(this);
}

CUIString CControlUI::GetName() const { return m_sName; }
void CControlUI::SetName(const wchar_t* name) { m_sName = name; }
const wchar_t* CControlUI::GetClass() const { return L"ControlUI"; }

// The name is compared without regard to case. The result is a CControlUI pointer passed as void*,
// so the caller must cast it back to exactly that type: a class with several bases may have its
// other interfaces at different addresses.
void* CControlUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && ::_wcsicmp(name, L"Control") == 0) return this;
    return nullptr;
}

UINT CControlUI::GetInputFlags() { return 0; }
bool CControlUI::Activate() { return IsVisible() && IsEnabled(); }
CPaintManagerUI* CControlUI::GetManager() const { return m_pManager; }

// Manager and parent are stored before Init, so that OnInit and the init delegates can use them.
// Without a parent Init does not run even if init is true.
void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    m_pManager = manager;
    m_pParent = parent;
    if (init && m_pParent != nullptr) Init();
}

CControlUI* CControlUI::GetParent() const { return m_pParent; }

// With resource text on, m_sText is a key that is looked up again on each call, so the result
// follows the registry and not a stored copy.
CUIString CControlUI::GetText() const {
    if (!m_bResourceText) return m_sText;
    return CResourceRegistry::GetInstance()->GetText(m_sText.GetData());
}

// Null is taken as empty text. The four characters {\n} become a line break before the comparison,
// so setting the same markup again is seen as unchanged and causes no repaint.
void CControlUI::SetText(const wchar_t* text) {
    CUIString value(text != nullptr ? text : L"");
    value.Replace(L"{\\n}", L"\n");
    if (m_sText == value) return;
    m_sText = value;
    Invalidate();
}

bool CControlUI::IsResourceText() const { return m_bResourceText; }
void CControlUI::SetResourceText(bool resource) {
    if (m_bResourceText == resource) return;
    m_bResourceText = resource;
    Invalidate();
}
bool CControlUI::IsDragEnabled() const { return m_bDragEnabled; }
void CControlUI::SetDragEnabled(bool enable) { m_bDragEnabled = enable; }
bool CControlUI::IsDropEnabled() const { return m_bDropEnabled; }
void CControlUI::SetDropEnabled(bool enable) { m_bDropEnabled = enable; }
bool CControlUI::IsRichEvent() const { return m_bRichEvent; }
void CControlUI::SetRichEvent(bool enable) { m_bRichEvent = enable; }

// The offset is taken from the parent's outer rectangle, without regard to its inset: a parent at
// (100, 50) and a child at (130, 70) give (30, 20). Without a parent the result is all zeros, size
// included.
RECT CControlUI::GetRelativePos() const {
    RECT rc = {0, 0, 0, 0};
    if (m_pParent == nullptr) return rc;
    const RECT& parent = m_pParent->GetPos();
    rc = m_rcItem;
    ::OffsetRect(&rc, -parent.left, -parent.top);
    return rc;
}

RECT CControlUI::GetClientPos() const { return m_rcItem; }
const RECT& CControlUI::GetPos() const { return m_rcItem; }

// Stores the rectangle, tells the size delegates and repaints both the old and the new area. A
// reversed rectangle is reduced to zero size at its left or top edge. Without a manager only the
// rectangle is stored.
void CControlUI::SetPos(RECT rc, bool needInvalidate) {
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;

    RECT old = m_rcItem;
    // A control that had no area yet has nothing old to repaint, so the new rectangle stands in
    // for it.
    if (::IsRectEmpty(&old)) old = rc;
    m_rcItem = rc;
    if (m_pManager == nullptr) return;

    // A size delegate may call SetPos on this same control. The guard lets that inner call store
    // its rectangle without firing the delegates again, which would otherwise recurse without end.
    if (!m_bSetPosGuard) {
        m_bSetPosGuard = true;
        if (m_onSize.HasDelegates()) m_onSize.Fire(this);
        m_bSetPosGuard = false;
    }
    m_bUpdateNeeded = false;

    if (!needInvalidate || !IsVisible()) return;
    RECT area;
    ::UnionRect(&area, &old, &m_rcItem);
    // The area is cut down to what each ancestor can show. A hidden ancestor, or one that does not
    // overlap the area, means nothing is on screen to repaint.
    for (CControlUI* ancestor = m_pParent; ancestor != nullptr; ancestor = ancestor->GetParent()) {
        if (!ancestor->IsVisible()) return;
        RECT clipped;
        if (!::IntersectRect(&clipped, &area, &ancestor->GetPos())) return;
        area = clipped;
    }
    m_pManager->Invalidate(area);
}

// Shifts the stored offset, not m_rcItem, so the control changes place only when its parent lays
// out again. The distances are unscaled, like those given to SetFixedXY.
void CControlUI::Move(int dx, int dy, bool needInvalidate) {
    (void)needInvalidate;  // the parent's layout repaints
    m_szFixedXY.cx += dx;
    m_szFixedXY.cy += dy;
    MarkParentForUpdate();
}

int CControlUI::GetWidth() const { return m_rcItem.right - m_rcItem.left; }
int CControlUI::GetHeight() const { return m_rcItem.bottom - m_rcItem.top; }
int CControlUI::GetX() const { return m_rcItem.left; }
int CControlUI::GetY() const { return m_rcItem.top; }

// The scaler belongs to the manager, so a control without one reports its lengths unscaled.
int CControlUI::ScaleLength(int value) const {
    if (m_pManager == nullptr) return value;
    return m_pManager->GetDpiScaler()->Scale(value);
}

RECT CControlUI::ScaleRect(const RECT& rc) const {
    if (m_pManager == nullptr) return rc;
    RECT scaled = rc;
    m_pManager->GetDpiScaler()->ScaleRectInPlace(&scaled);
    return scaled;
}

// Setters take unscaled values and getters return scaled ones, so a value read must not be written
// back: at 150% a padding of 10 reads as 15, and storing that 15 would scale it a second time.
RECT CControlUI::GetPadding() const { return ScaleRect(m_rcPadding); }
void CControlUI::SetPadding(RECT padding) {
    m_rcPadding = padding;
    MarkParentForUpdate();
}

SIZE CControlUI::GetFixedXY() const {
    SIZE xy = {ScaleLength(m_szFixedXY.cx), ScaleLength(m_szFixedXY.cy)};
    return xy;
}
void CControlUI::SetFixedXY(SIZE xy) {
    m_szFixedXY = xy;
    MarkParentForUpdate();
}

SIZE CControlUI::GetFixedSize() const {
    SIZE size = {GetFixedWidth(), GetFixedHeight()};
    return size;
}
int CControlUI::GetFixedWidth() const { return ScaleLength(m_nFixedWidth); }
// Negative widths are ignored and 0 is accepted. Unlike the size limits below, setting the same
// width again still asks for a layout.
void CControlUI::SetFixedWidth(int width) {
    if (width < 0) return;
    m_nFixedWidth = width;
    MarkParentForUpdate();
}
int CControlUI::GetFixedHeight() const { return ScaleLength(m_nFixedHeight); }
void CControlUI::SetFixedHeight(int height) {
    if (height < 0) return;
    m_nFixedHeight = height;
    MarkParentForUpdate();
}

// The four size limits share one rule: negative and unchanged values change
// nothing.
#define SKINUI_SIZE_LIMIT(Name, field)                     \
    int CControlUI::Get##Name() const { return ScaleLength(field); } \
    void CControlUI::Set##Name(int value) {                \
        if (value < 0 || value == field) return;           \
        field = value;                                     \
        MarkParentForUpdate();                             \
    }
// Each use defines a getter that scales and a setter that stores the raw value. Minimum and
// maximum are not compared with each other, so the caller has to keep them in order.
SKINUI_SIZE_LIMIT(MinWidth, m_nMinWidth)
SKINUI_SIZE_LIMIT(MaxWidth, m_nMaxWidth)
SKINUI_SIZE_LIMIT(MinHeight, m_nMinHeight)
SKINUI_SIZE_LIMIT(MaxHeight, m_nMaxHeight)
#undef SKINUI_SIZE_LIMIT

TPercentInfo CControlUI::GetFloatPercent() const { return m_floatPercent; }
void CControlUI::SetFloatPercent(TPercentInfo percent) {
    m_floatPercent = percent;
    MarkParentForUpdate();
}
void CControlUI::SetFloatAlign(UINT align) {
    m_uFloatAlign = align;
    MarkParentForUpdate();
}
UINT CControlUI::GetFloatAlign() const { return m_uFloatAlign; }

CUIString CControlUI::GetToolTip() const {
    if (!m_bResourceText) return m_sToolTip;
    return CResourceRegistry::GetInstance()->GetText(m_sToolTip.GetData());
}

// The marker <n> becomes a carriage return and line feed, and null clears the text. With resource
// text on, the stored string serves as the lookup key in GetToolTip.
void CControlUI::SetToolTip(const wchar_t* text) {
    CUIString value(text != nullptr ? text : L"");
    value.Replace(L"<n>", L"\r\n");
    m_sToolTip = value;
}

void CControlUI::SetToolTipWidth(int width) { m_nToolTipWidth = width; }
int CControlUI::GetToolTipWidth() const { return ScaleLength(m_nToolTipWidth); }
WORD CControlUI::GetCursor() const { return m_wCursor; }
void CControlUI::SetCursor(WORD cursor) {
    if (m_wCursor == cursor) return;
    m_wCursor = cursor;
    Invalidate();
}
wchar_t CControlUI::GetShortcut() const { return m_chShortcut; }
void CControlUI::SetShortcut(wchar_t ch) { m_chShortcut = ch; }
bool CControlUI::IsContextMenuEnabled() const { return m_bMenuUsed; }
void CControlUI::SetContextMenuEnabled(bool enable) { m_bMenuUsed = enable; }
const CUIString& CControlUI::GetUserData() const { return m_sUserData; }
void CControlUI::SetUserData(const wchar_t* text) { m_sUserData = text != nullptr ? text : L""; }
UINT_PTR CControlUI::GetTag() const { return m_uTag; }
void CControlUI::SetTag(UINT_PTR tag) { m_uTag = tag; }

// Two separate flags must both be set: the control's own wish and the state handed down from
// above. Keeping them apart lets a control hidden by its own flag stay hidden when its ancestors
// are shown again.
bool CControlUI::IsVisible() const { return m_bVisible && m_bInheritedVisible; }

// The focus mark is cleared on any change, and the manager's focus is given up when hiding. A
// layout is requested only if the combined visibility changed: toggling a control under a hidden
// ancestor costs nothing.
void CControlUI::SetVisible(bool visible) {
    if (m_bVisible == visible) return;
    const bool wasVisible = IsVisible();
    m_bVisible = visible;
    m_bFocused = false;
    if (!visible && m_pManager != nullptr && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
    // The parent is marked because MarkForUpdate returns at once for a control that has just been
    // hidden, and the parent has to close or open the space.
    if (IsVisible() != wasVisible) MarkParentForUpdate();
}

// Leaves m_bVisible alone and requests no layout, but a control that disappears this way must
// still give up the focus.
void CControlUI::SetInheritedVisible(bool visible) {
    m_bInheritedVisible = visible;
    if (!visible && m_pManager != nullptr && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
}

bool CControlUI::IsEnabled() const { return m_bEnabled; }
void CControlUI::SetEnabled(bool enable) {
    if (m_bEnabled == enable) return;
    m_bEnabled = enable;
    Invalidate();
}
bool CControlUI::IsMouseEnabled() const { return m_bMouseEnabled; }
void CControlUI::SetMouseEnabled(bool enable) { m_bMouseEnabled = enable; }
bool CControlUI::IsKeyboardEnabled() const { return m_bKeyboardEnabled; }
void CControlUI::SetKeyboardEnabled(bool enable) { m_bKeyboardEnabled = enable; }
bool CControlUI::IsFocused() const { return m_bFocused; }
void CControlUI::SetFocus() {
    if (m_pManager != nullptr) m_pManager->SetFocus(this);
}
bool CControlUI::IsFloat() const { return m_bFloat; }
void CControlUI::SetFloat(bool isFloat) {
    if (m_bFloat == isFloat) return;
    m_bFloat = isFloat;
    MarkParentForUpdate();
}

// The flags are filters that must pass before proc is asked, and proc then decides the result. For
// a hit test data must point to a POINT in the same coordinates as m_rcItem. PtInRect leaves out
// the right and bottom edges, so x = 20 misses a control spanning 10 to 20.
CControlUI* CControlUI::FindControl(FindControlProc proc, void* data, UINT flags) {
    if ((flags & FindVisible) != 0 && !IsVisible()) return nullptr;
    if ((flags & FindEnabled) != 0 && !IsEnabled()) return nullptr;
    if ((flags & FindHitTest) != 0) {
        if (!m_bMouseEnabled || data == nullptr) return nullptr;
        if (!::PtInRect(&m_rcItem, *static_cast<const POINT*>(data))) return nullptr;
    }
    return proc(this, data);
}

// The control's own OnInit finishes before the delegates run, so they see its result.
void CControlUI::Init() {
    OnInit();
    if (m_onInit.HasDelegates()) m_onInit.Fire(this);
}

void CControlUI::OnInit() {}

// A delegate can stop an event: when Fire answers false, neither this control nor its parents
// handle it.
void CControlUI::DispatchEvent(TControlEvent& event) {
    if (!m_onEvent.Fire(&event)) return;
    HandleEvent(event);
}

// A case that returns consumes the event, and one that breaks passes it to the parent. The
// parent's HandleEvent is called directly, so the parent's event delegates are not asked about
// events that climb up.
void CControlUI::HandleEvent(TControlEvent& event) {
    switch (event.type) {
    // The null instance makes LoadCursorW look among the system's predefined cursors, so m_wCursor
    // has to be one of their identifiers. 0 selects the arrow.
    case EventSetCursor:
        ::SetCursor(::LoadCursorW(nullptr, m_wCursor != 0 ? MAKEINTRESOURCEW(m_wCursor) : IDC_ARROW));
        return;
    case EventSetFocus:
        m_bFocused = true;
        Invalidate();
        return;
    case EventKillFocus:
        m_bFocused = false;
        Invalidate();
        return;
    case EventTimer:
        if (m_pManager != nullptr) m_pManager->SendNotify(this, L"timer", event.wParam, event.lParam, false);
        return;
    // Without its own menu flag the control lets the event climb, so the nearest ancestor that has
    // the flag sends the notification, with itself as the sender.
    case EventContextMenu:
        if (m_bMenuUsed) {
            if (m_pManager != nullptr) m_pManager->SendNotify(this, L"menu", event.wParam, event.lParam, false);
            return;
        }
        break;
    default:
        break;
    }
    if (m_pParent != nullptr) m_pParent->HandleEvent(event);
}

// The offered space is ignored. A control without a fixed size therefore asks for 0 by 0 unless a
// derived class measures its content.
SIZE CControlUI::GetDesiredSize(SIZE available) {
    (void)available;
    return GetFixedSize();
}

// Repaints only the part that lies inside all ancestors, and nothing if the control is hidden or
// has no manager.
void CControlUI::Invalidate() {
    if (!IsVisible() || m_pManager == nullptr) return;
    RECT area = m_rcItem;
    for (CControlUI* ancestor = m_pParent; ancestor != nullptr; ancestor = ancestor->GetParent()) {
        RECT clipped;
        if (!::IntersectRect(&clipped, &area, &ancestor->GetPos())) return;
        area = clipped;
    }
    // IntersectRect already rejects empty areas on the way up, so this matters for a control
    // without a parent, where the loop does not run.
    if (IsRectEmptyOrNull(area)) return;
    m_pManager->Invalidate(area);
}

// A hidden control is not marked at all. Code that must trigger a layout while hiding uses
// MarkParentForUpdate instead.
void CControlUI::MarkForUpdate() {
    if (!IsVisible()) return;
    m_bUpdateNeeded = true;
    Invalidate();
    if (m_pManager != nullptr) m_pManager->MarkForUpdate();
}

// The parent's flag is set directly, whatever the visibility of this control. Invalidating the
// whole parent also repaints the place this control leaves. A root control has no parent to lay it
// out and repaints itself.
void CControlUI::MarkParentForUpdate() {
    if (m_pParent != nullptr) {
        m_pParent->m_bUpdateNeeded = true;
        m_pParent->Invalidate();
    } else {
        Invalidate();
    }
    if (m_pManager != nullptr) m_pManager->MarkForUpdate();
}

// The nearest name wins: the control's own, else that of the closest ancestor with one, else an
// empty string.
CUIString CControlUI::GetVirtualWnd() const {
    if (!m_sVirtualWnd.IsEmpty()) return m_sVirtualWnd;
    if (m_pParent != nullptr) return m_pParent->GetVirtualWnd();
    return CUIString();
}

// Any call with a manager attached switches virtual windows on there, even one that clears the
// name, and nothing here switches them off again.
void CControlUI::SetVirtualWnd(const wchar_t* name) {
    m_sVirtualWnd = name != nullptr ? name : L"";
    if (m_pManager != nullptr) m_pManager->SetUseVirtualWindows(true);
}

}  // namespace SkinUI
