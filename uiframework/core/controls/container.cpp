/*
 * Holds an ordered list of child controls and passes manager, visibility, enabling, position,
 * events and painting down to them. The two optional scroll bars stand outside that list, so each
 * walk over the tree handles them separately. SetPos lays the children out over the scrolled
 * content area, and hit testing and painting then use the inner rectangle to hide what lies
 * outside it. Floating children are placed against the container's own rectangle and escape both
 * scrolling and that inner limit. Inset, padding and scroll step are stored unscaled and scaled
 * when read.
 */
#include "uiframework/core/controls/container.h"

#include "uiframework/core/base/dpi_scaler.h"
#include "uiframework/core/controls/layout_math.h"
#include "uiframework/core/controls/scroll_bar.h"
#include "uiframework/core/paint/font_data.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

// Anything but "true", in whatever case, counts as false, null included.
bool ReadBoolValue(const wchar_t* value) { return value != nullptr && ::lstrcmpiW(value, L"true") == 0; }

}  // namespace

CContainerUI::CContainerUI()
    : m_rcInset{0, 0, 0, 0},
      m_iChildPadding(0),
      m_iChildAlign(DT_LEFT),
      m_iChildVAlign(DT_TOP),
      m_bAutoDestroy(true),
      m_bDelayedDestroy(true),
      m_bMouseChildEnabled(true),
      m_nScrollStepSize(0),
      m_pVerticalScrollBar(nullptr),
      m_pHorizontalScrollBar(nullptr),
      m_nScrollUpdateDepth(0),
      m_bScrollShownInPass{false, false} {}

CContainerUI::~CContainerUI() {
    // Owned children go now: the manager may be gone before a posted clean-up.
    m_bDelayedDestroy = false;
    // With the delay off each child is deleted at once, unless automatic destruction is off; then
    // the children are left to their owner.
    RemoveAll();
    // The bars belong to the container whatever the destroy flags say.
    delete m_pVerticalScrollBar;
    delete m_pHorizontalScrollBar;
}

const wchar_t* CContainerUI::GetClass() const { return L"ContainerUI"; }

void* CContainerUI::GetInterface(const wchar_t* name) {
    // The pointer leaves as void*, so the caller must cast it back to exactly the type named. The
    // interface and the class may lie at different addresses within the object.
    if (::lstrcmpiW(name, L"IContainer") == 0) return static_cast<IContainerUI*>(this);
    if (::lstrcmpiW(name, L"Container") == 0) return static_cast<CContainerUI*>(this);
    return CControlUI::GetInterface(name);
}

// ---- child management ------------------------------------------------------

CControlUI* CContainerUI::GetItemAt(int index) const {
    if (index < 0 || index >= m_items.GetSize()) return nullptr;
    return static_cast<CControlUI*>(m_items.GetAt(index));
}

int CContainerUI::GetItemIndex(CControlUI* control) const { return m_items.Find(control); }

bool CContainerUI::SetItemIndex(CControlUI* control, int newIndex) {
    const int index = m_items.Find(control);
    if (index < 0) return false;
    // The new index is the position after the move: in A B C D, moving A to 2 gives B C A D. The
    // largest value is therefore count - 1, not count.
    if (newIndex < 0 || newIndex >= m_items.GetSize()) return false;
    MarkForUpdate();
    m_items.Remove(index);
    return m_items.InsertAt(newIndex, control);
}

int CContainerUI::GetCount() const { return m_items.GetSize(); }

// The container's own insertion: a subclass's AddAt bookkeeping must not run
// twice for one Add.
bool CContainerUI::Add(CControlUI* control) { return CContainerUI::AddAt(control, m_items.GetSize()); }

bool CContainerUI::AddAt(CControlUI* control, int index) {
    if (control == nullptr) return false;
    if (index < 0 || index > m_items.GetSize()) return false;
    // Without a manager the child is only stored; SetManager passes the manager on to it later.
    if (m_pManager != nullptr) m_pManager->RegisterControlTree(control, this);
    // A hidden container must tell the newcomer at once, because the visibility methods reach only
    // the children present when they run.
    if (IsVisible())
        MarkForUpdate();
    else
        control->SetInheritedVisible(false);
    return m_items.InsertAt(index, control);
}

void CContainerUI::DestroyChild(CControlUI* control) {
    // With automatic destruction off, ownership stays outside and removal only takes the control
    // from the list. Otherwise the manager gets it for later deletion, provided that the delay is
    // on and there is a manager to take it.
    if (!m_bAutoDestroy) return;
    if (m_bDelayedDestroy && m_pManager != nullptr)
        m_pManager->ScheduleDelete(control);
    else
        delete control;
}

bool CContainerUI::Remove(CControlUI* control) {
    if (control == nullptr) return false;
    // Only direct children are found; a control deeper in the tree gives false and is left alone.
    const int index = m_items.Find(control);
    if (index < 0) return false;
    MarkForUpdate();
    // Out of the array first, so that a deletion that reaches back into the
    // tree never finds a dangling child.
    m_items.Remove(index);
    DestroyChild(control);
    return true;
}

bool CContainerUI::RemoveAt(int index) {
    CControlUI* control = ChildAt(index);
    if (control == nullptr) return false;
    // Calls this class's Remove by name, so a subclass's override does not run.
    return CContainerUI::Remove(control);
}

void CContainerUI::RemoveAll() {
    // The children move to a local list and the member list is emptied before the first deletion.
    // A child's destructor that calls back then meets an empty container, and the loop does not
    // depend on a list that may change under it.
    CUIPtrArray items;
    for (int i = 0; i < m_items.GetSize(); ++i) items.Add(m_items.GetAt(i));
    m_items.Empty();
    for (int i = 0; i < items.GetSize(); ++i) DestroyChild(static_cast<CControlUI*>(items.GetAt(i)));
    MarkForUpdate();
}

// ---- settings --------------------------------------------------------------

RECT CContainerUI::GetInset() const { return ScaleRect(m_rcInset); }
void CContainerUI::SetInset(RECT inset) {
    // The stored value is unscaled while GetInset returns a scaled one, so passing a read value
    // back here would scale it twice.
    m_rcInset = inset;
    MarkForUpdate();
}
int CContainerUI::GetChildPadding() const { return ScaleLength(m_iChildPadding); }
void CContainerUI::SetChildPadding(int padding) {
    m_iChildPadding = padding;
    MarkForUpdate();
}
UINT CContainerUI::GetChildAlign() const { return m_iChildAlign; }
void CContainerUI::SetChildAlign(UINT align) {
    m_iChildAlign = align;
    MarkForUpdate();
}
UINT CContainerUI::GetChildVAlign() const { return m_iChildVAlign; }
void CContainerUI::SetChildVAlign(UINT align) {
    m_iChildVAlign = align;
    MarkForUpdate();
}
bool CContainerUI::IsAutoDestroy() const { return m_bAutoDestroy; }
void CContainerUI::SetAutoDestroy(bool autoDestroy) { m_bAutoDestroy = autoDestroy; }
bool CContainerUI::IsDelayedDestroy() const { return m_bDelayedDestroy; }
void CContainerUI::SetDelayedDestroy(bool delayed) { m_bDelayedDestroy = delayed; }
bool CContainerUI::IsMouseChildEnabled() const { return m_bMouseChildEnabled; }
void CContainerUI::SetMouseChildEnabled(bool enable) { m_bMouseChildEnabled = enable; }
void CContainerUI::SetScrollStepSize(int size) {
    // Zero and negative sizes are ignored and the earlier step stays.
    if (size > 0) m_nScrollStepSize = size;
}
int CContainerUI::GetScrollStepSize() const { return ScaleLength(m_nScrollStepSize); }

int CContainerUI::FindSelectableItem(int index, bool forward) const {
    const int count = m_items.GetSize();
    if (count == 0) return -1;
    // Out-of-range starts are pulled to the nearest end, so -1 begins at the first item.
    if (index < 0) index = 0;
    if (index > count - 1) index = count - 1;
    auto selectable = [this](int i) {
        CControlUI* child = ChildAt(i);
        // Children that do not offer the list item interface are passed over, as are hidden and
        // disabled ones.
        return child->GetInterface(L"ListItem") != nullptr && child->IsVisible() && child->IsEnabled();
    };
    if (forward) {
        for (int i = index; i < count; ++i)
            if (selectable(i)) return i;
        // The forward search does not wrap round to the start.
        return -1;
    }
    for (int i = index; i >= 0; --i)
        if (selectable(i)) return i;
    // Nothing at or before the index, so the first selectable item from the top is taken. With
    // items 0 and 1 disabled, a backward search from 1 returns 2 if that is selectable. The second
    // call goes forward and cannot recurse again.
    return FindSelectableItem(0, true);
}

// ---- manager and visibility ------------------------------------------------

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    // Linked before the children initialise: a child layout among them
    // builds its file at the depth the whole chain of ancestors gives it.
    m_pParent = parent;
    for (int i = 0; i < m_items.GetSize(); ++i) ChildAt(i)->SetManager(manager, this, init);
    // The bars also get this container as their parent, though they are not among its items.
    if (m_pVerticalScrollBar != nullptr) m_pVerticalScrollBar->SetManager(manager, this, init);
    if (m_pHorizontalScrollBar != nullptr) m_pHorizontalScrollBar->SetManager(manager, this, init);
    CControlUI::SetManager(manager, parent, init);
}

void CContainerUI::SetVisible(bool visible) {
    if (m_bVisible == visible) return;
    CControlUI::SetVisible(visible);
    // Children receive the state this container reports after the base call, not the argument.
    // What they inherit thus follows the container's resulting visibility.
    for (int i = 0; i < m_items.GetSize(); ++i) ChildAt(i)->SetInheritedVisible(IsVisible());
}

void CContainerUI::SetInheritedVisible(bool visible) {
    CControlUI::SetInheritedVisible(visible);
    // A child container repeats this for its own children, so the change travels down the whole
    // branch.
    for (int i = 0; i < m_items.GetSize(); ++i) ChildAt(i)->SetInheritedVisible(IsVisible());
}

void CContainerUI::SetEnabled(bool enable) {
    if (m_bEnabled == enable) return;
    m_bEnabled = enable;
    // Every child gets the same call, whatever was set on it alone before: enabling the container
    // also asks a separately disabled child to enable itself.
    for (int i = 0; i < m_items.GetSize(); ++i) ChildAt(i)->SetEnabled(enable);
    Invalidate();
}

void CContainerUI::SetMouseEnabled(bool enable) {
    // Only the bars follow this flag. Whether the mouse reaches the children depends on the
    // separate mouse-child flag, which FindControl checks.
    if (m_pVerticalScrollBar != nullptr) m_pVerticalScrollBar->SetMouseEnabled(enable);
    if (m_pHorizontalScrollBar != nullptr) m_pHorizontalScrollBar->SetMouseEnabled(enable);
    CControlUI::SetMouseEnabled(enable);
}

// ---- geometry --------------------------------------------------------------

bool CContainerUI::IsVScrollVisible() const {
    return m_pVerticalScrollBar != nullptr && m_pVerticalScrollBar->IsVisible();
}

bool CContainerUI::IsHScrollVisible() const {
    return m_pHorizontalScrollBar != nullptr && m_pHorizontalScrollBar->IsVisible();
}

RECT CContainerUI::GetInsetRect() const {
    const RECT inset = GetInset();
    return {m_rcItem.left + inset.left, m_rcItem.top + inset.top, m_rcItem.right - inset.right,
            m_rcItem.bottom - inset.bottom};
}

RECT CContainerUI::GetInnerRect() const {
    RECT rc = GetInsetRect();
    // A bar takes space only while it is visible. For an item from 0 to 200 with insets of 10 and
    // a bar 16 wide, the inner rectangle runs from 10 to 174.
    if (IsVScrollVisible()) rc.right -= m_pVerticalScrollBar->GetFixedWidth();
    if (IsHScrollVisible()) rc.bottom -= m_pHorizontalScrollBar->GetFixedHeight();
    return rc;
}

RECT CContainerUI::GetClientPos() const {
    RECT rc = GetInsetRect();
    if (IsVScrollVisible()) {
        // The area moves up by the scroll position and grows by the range. An inset rectangle 100
        // high starting at 0, with range 300 and position 50, becomes -50 to 350: the visible 100
        // plus the 300 that can be scrolled.
        const int pos = m_pVerticalScrollBar->GetScrollPos();
        rc.top -= pos;
        rc.bottom -= pos;
        rc.bottom += static_cast<int>(m_pVerticalScrollBar->GetScrollRange());
        rc.right -= m_pVerticalScrollBar->GetFixedWidth();
    }
    if (IsHScrollVisible()) {
        const int pos = m_pHorizontalScrollBar->GetScrollPos();
        rc.left -= pos;
        rc.right -= pos;
        rc.right += static_cast<int>(m_pHorizontalScrollBar->GetScrollRange());
        rc.bottom -= m_pHorizontalScrollBar->GetFixedHeight();
    }
    return rc;
}

void CContainerUI::SetPos(RECT rc, bool needInvalidate) {
    // The base call comes first because the geometry below is worked out from the container's new
    // rectangle.
    CControlUI::SetPos(rc, needInvalidate);
    if (m_items.IsEmpty()) return;

    // The whole scrollable content, moved by the scroll position.
    const RECT area = CContainerUI::GetClientPos();

    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI* child = ChildAt(i);
        if (!child->IsVisible()) continue;
        if (child->IsFloat()) {
            // Placed against the container's rectangle rather than the scrolled area, so it stays
            // put while the other children scroll.
            PlaceFloatChild(i);
            continue;
        }
        // Each child gets the whole area, limited by its own minimum and maximum, and starts at
        // the same corner. Several visible children therefore lie on top of one another rather
        // than in a row.
        const int width = ClampLength(area.right - area.left, child->GetMinWidth(), child->GetMaxWidth());
        const int height = ClampLength(area.bottom - area.top, child->GetMinHeight(), child->GetMaxHeight());
        // Children are placed without a request to repaint; the caller's choice went to the base
        // call alone.
        child->SetPos({area.left, area.top, area.left + width, area.top + height}, false);
    }
}

void CContainerUI::Move(int dx, int dy, bool needInvalidate) {
    CControlUI::Move(dx, dy, needInvalidate);
    if (IsVScrollVisible()) m_pVerticalScrollBar->Move(dx, dy, false);
    if (IsHScrollVisible()) m_pHorizontalScrollBar->Move(dx, dy, false);
    // The children are shifted by the same distance instead of being laid out again. Hidden ones
    // are passed over, as they are in SetPos.
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI* child = ChildAt(i);
        if (child->IsVisible()) child->Move(dx, dy, false);
    }
}

void CContainerUI::PlaceFloatChild(int index) {
    CControlUI* child = ChildAt(index);
    if (child == nullptr || !child->IsVisible() || !child->IsFloat()) return;

    const int W = m_rcItem.right - m_rcItem.left;
    const int H = m_rcItem.bottom - m_rcItem.top;
    const SIZE xy = child->GetFixedXY();
    const int w = child->GetFixedWidth();
    const int h = child->GetFixedHeight();
    RECT rc;
    const UINT align = child->GetFloatAlign();
    // Alignment replaces the fixed offset only on the axis it names; the other axis keeps its
    // offset. In a container 200 wide, a child 50 wide is centred at 75 and right-aligned at 150.
    // Centring is tested first and wins when both flags are set.
    if (align != 0) {
        int x = xy.cx;
        if ((align & FloatAlignCenter) != 0)
            x = (W - w) / 2;
        else if ((align & FloatAlignRight) != 0)
            x = W - w;
        int y = xy.cy;
        if ((align & FloatAlignVCenter) != 0)
            y = (H - h) / 2;
        else if ((align & FloatAlignBottom) != 0)
            y = H - h;
        rc = {m_rcItem.left + x, m_rcItem.top + y, m_rcItem.left + x + w, m_rcItem.top + y + h};
    } else {
        const TPercentInfo pct = child->GetFloatPercent();
        // A negative offset counts from the far edge: with the right edge at 200, -60 and a width
        // of 50 give 140 to 190 when the percentages are 0.
        const int anchorX = xy.cx < 0 ? m_rcItem.right : m_rcItem.left;
        const int anchorY = xy.cy < 0 ? m_rcItem.bottom : m_rcItem.top;
        // The percentages are fractions of the container's size and move each edge separately, so
        // different left and right values stretch the child. With a container width of 400,
        // fractions 0.25 and 0.75 and no offset or width, it spans 100 to 300.
        rc.left = static_cast<int>(W * pct.left) + anchorX + xy.cx;
        rc.top = static_cast<int>(H * pct.top) + anchorY + xy.cy;
        rc.right = static_cast<int>(W * pct.right) + anchorX + xy.cx + w;
        rc.bottom = static_cast<int>(H * pct.bottom) + anchorY + xy.cy + h;
    }
    child->SetPos(rc, false);
}

// ---- search and input ------------------------------------------------------

CControlUI* CContainerUI::FindControl(FindControlProc proc, void* data, UINT flags) {
    // A container that fails a filter hides its whole branch from the search, not just itself.
    if ((flags & FindVisible) != 0 && !IsVisible()) return nullptr;
    if ((flags & FindEnabled) != 0 && !IsEnabled()) return nullptr;
    const bool hitTest = (flags & FindHitTest) != 0;
    if (hitTest) {
        // For a hit test data must point to a POINT, which is also what the callback receives.
        if (data == nullptr || !::PtInRect(&m_rcItem, *static_cast<const POINT*>(data))) return nullptr;
    }
    // In this mode a non-null answer for the container means that its branch is to be skipped, so
    // the result is null and not the container.
    if ((flags & FindUpdateTest) != 0 && proc(this, data) != nullptr) return nullptr;

    // A container closed to the mouse cannot be hit itself, nor can its bars, but its children
    // still can.
    const bool selfAllowed = !hitTest || IsMouseEnabled();
    if ((flags & FindContainerFirst) != 0 && selfAllowed) {
        if (CControlUI* found = proc(this, data)) return found;
    }
    if (selfAllowed) {
        // The bars are asked before the children and so win where they overlap.
        if (m_pVerticalScrollBar != nullptr) {
            if (CControlUI* found = m_pVerticalScrollBar->FindControl(proc, data, flags)) return found;
        }
        if (m_pHorizontalScrollBar != nullptr) {
            if (CControlUI* found = m_pHorizontalScrollBar->FindControl(proc, data, flags)) return found;
        }
    }
    if (!hitTest || m_bMouseChildEnabled) {
        const RECT client = GetInnerRect();
        const int count = m_items.GetSize();
        // Painting goes from first to last, so the last child lies on top and a hit test for the
        // topmost control must begin there.
        const bool lastFirst = (flags & FindLastChildFirst) != 0;
        for (int n = 0; n < count; ++n) {
            CControlUI* child = ChildAt(lastFirst ? count - 1 - n : n);
            CControlUI* found = child->FindControl(proc, data, flags);
            if (found == nullptr) continue;
            if (!hitTest) return found;
            // A point over the inset or a bar must not hit ordinary content that reaches beneath
            // it, as that part is clipped when painted. The test looks at the control found,
            // possibly a deeper descendant, and a floating one is exempt. A rejected hit lets the
            // search go on with the next child.
            if (found->IsFloat() || ::PtInRect(&client, *static_cast<const POINT*>(data))) return found;
        }
    }
    // Either the container was already asked before its children, or it may not be hit. Otherwise
    // it comes last, so that children take precedence.
    if ((flags & FindContainerFirst) != 0 || !selfAllowed) return nullptr;
    return proc(this, data);
}

void CContainerUI::HandleEvent(TControlEvent& event) {
    if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
        // Mouse input passes through to the parent, which may pass it on in the same way.
        if (m_pParent != nullptr)
            m_pParent->HandleEvent(event);
        else
            CControlUI::HandleEvent(event);
        return;
    }
    if (event.type == EventSetFocus) {
        // Focus changes end here and do not reach the base handler.
        m_bFocused = true;
        return;
    }
    if (event.type == EventKillFocus) {
        m_bFocused = false;
        return;
    }
    const bool vertical = IsVScrollVisible() && m_pVerticalScrollBar->IsEnabled();
    // The horizontal bar is used only when no vertical one is usable. The same keys and the wheel
    // then move sideways, so Page Up becomes a page to the left.
    const bool horizontal = !vertical && IsHScrollVisible() && m_pHorizontalScrollBar->IsEnabled();
    if (vertical || horizontal) {
        if (event.type == EventKeyDown) {
            switch (event.key) {
            case VK_PRIOR: vertical ? PageUp() : PageLeft(); return;
            case VK_NEXT: vertical ? PageDown() : PageRight(); return;
            case VK_END: vertical ? ScrollToBottom() : ScrollToRight(); return;
            case VK_HOME: vertical ? ScrollToTop() : ScrollToLeft(); return;
            case VK_UP: vertical ? LineUp() : LineLeft(); return;
            case VK_DOWN: vertical ? LineDown() : LineRight(); return;
            default: break;
            }
        } else if (event.type == EventScrollWheel) {
            // The wheel direction arrives as a scroll-bar code in the low word of wParam, not as a
            // distance.
            if (LOWORD(event.wParam) == SB_LINEUP) {
                vertical ? LineUp() : LineLeft();
                return;
            }
            if (LOWORD(event.wParam) == SB_LINEDOWN) {
                vertical ? LineDown() : LineRight();
                return;
            }
        }
    }
    // Whatever did not scroll goes on to the base class, including these keys when no bar is
    // usable.
    CControlUI::HandleEvent(event);
}

// ---- attributes ------------------------------------------------------------

void CContainerUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (::lstrcmpiW(name, L"inset") == 0) {
        long parts[4] = {0, 0, 0, 0};
        const wchar_t* p = value;
        // Reads up to four numbers in the order left, top, right, bottom; missing ones stay 0, so
        // "4,8" sets only left and top. Text that is not a number ends the reading and keeps what
        // was read before.
        for (int i = 0; i < 4 && p != nullptr && *p != L'\0'; ++i) {
            wchar_t* end = nullptr;
            parts[i] = wcstol(p, &end, 10);
            if (end == p) break;
            // Any single character serves as separator. At the terminator the pointer stays where
            // it is, or the next round would read past the text.
            p = *end != L'\0' ? end + 1 : end;
        }
        SetInset({static_cast<int>(parts[0]), static_cast<int>(parts[1]), static_cast<int>(parts[2]),
                  static_cast<int>(parts[3])});
    } else if (::lstrcmpiW(name, L"mousechild") == 0) {
        SetMouseChildEnabled(ReadBoolValue(value));
    } else if (::lstrcmpiW(name, L"vscrollbar") == 0) {
        // The call takes the wanted state of both bars, so the present state of the other one is
        // passed along to keep it.
        EnableScrollBar(ReadBoolValue(value), m_pHorizontalScrollBar != nullptr);
    } else if (::lstrcmpiW(name, L"vscrollbarstyle") == 0) {
        m_sVerticalScrollBarStyle = value;
        // Giving a style also switches the bar on, so it exists before the attributes are applied.
        EnableScrollBar(true, m_pHorizontalScrollBar != nullptr);
        if (m_pVerticalScrollBar != nullptr) {
            // The value may name a style known to the manager or be an attribute list itself. It
            // is applied as a list when there is no manager or the lookup gives null.
            const wchar_t* style = m_pManager != nullptr ? m_pManager->GetStyle(value) : nullptr;
            m_pVerticalScrollBar->ApplyAttributeList(style != nullptr ? style : value);
        }
    } else if (::lstrcmpiW(name, L"hscrollbar") == 0) {
        EnableScrollBar(m_pVerticalScrollBar != nullptr, ReadBoolValue(value));
    } else if (::lstrcmpiW(name, L"hscrollbarstyle") == 0) {
        m_sHorizontalScrollBarStyle = value;
        EnableScrollBar(m_pVerticalScrollBar != nullptr, true);
        if (m_pHorizontalScrollBar != nullptr) {
            const wchar_t* style = m_pManager != nullptr ? m_pManager->GetStyle(value) : nullptr;
            m_pHorizontalScrollBar->ApplyAttributeList(style != nullptr ? style : value);
        }
    } else if (::lstrcmpiW(name, L"childpadding") == 0) {
        SetChildPadding(_wtoi(value));
    } else if (::lstrcmpW(name, L"childalign") == 0) {
        // This name and its values are compared with case, unlike the other attributes apart from
        // childvalign. An unknown value keeps the present alignment.
        if (::lstrcmpW(value, L"left") == 0)
            m_iChildAlign = DT_LEFT;
        else if (::lstrcmpW(value, L"center") == 0)
            m_iChildAlign = DT_CENTER;
        else if (::lstrcmpW(value, L"right") == 0)
            m_iChildAlign = DT_RIGHT;
    } else if (::lstrcmpW(name, L"childvalign") == 0) {
        if (::lstrcmpW(value, L"top") == 0)
            m_iChildVAlign = DT_TOP;
        else if (::lstrcmpW(value, L"vcenter") == 0)
            m_iChildVAlign = DT_VCENTER;
        else if (::lstrcmpW(value, L"bottom") == 0)
            m_iChildVAlign = DT_BOTTOM;
    } else if (::lstrcmpiW(name, L"scrollstepsize") == 0) {
        SetScrollStepSize(_wtoi(value));
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

// ---- painting --------------------------------------------------------------

bool CContainerUI::PaintContent(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) {
    RECT rcTemp;
    // True tells the caller to go on with the next control; false means that the stop control was
    // reached and painting must end everywhere up the tree.
    if (!::IntersectRect(&rcTemp, &rcPaint, &m_rcItem)) return true;
    CClipScope outerClip;
    CRenderEngine::ClipToRect(hDC, rcTemp, outerClip);
    // The container's own content goes first, so the children cover it.
    CControlUI::PaintContent(hDC, rcPaint, stopControl);

    if (!m_items.IsEmpty()) {
        const RECT client = GetInnerRect();
        RECT clientPaint;
        const bool clientVisible = ::IntersectRect(&clientPaint, &rcPaint, &client) != FALSE;
        CClipScope childClip;
        // A second, narrower clip keeps ordinary children off the inset and the bars. It is set
        // only when part of the inner rectangle needs painting, and the clip switches below depend
        // on the same condition.
        if (clientVisible) CRenderEngine::ClipToRect(hDC, clientPaint, childClip);
        for (int i = 0; i < m_items.GetSize(); ++i) {
            CControlUI* child = ChildAt(i);
            // Tested before visibility, so even a hidden stop control ends the painting.
            if (child == stopControl) return false;
            if (!child->IsVisible()) continue;
            const RECT& pos = child->GetPos();
            if (!::IntersectRect(&rcTemp, &rcPaint, &pos)) continue;
            if (child->IsFloat()) {
                if (!::IntersectRect(&rcTemp, &m_rcItem, &pos)) continue;
                // A floating child may reach over the inset, so it is painted under the saved clip
                // from before the narrowing. The narrow clip has to return before the result is
                // checked, or the following children could paint outside the inner rectangle.
                if (clientVisible) CRenderEngine::SelectSavedClip(hDC, childClip);
                const bool goOn = child->Paint(hDC, rcPaint, stopControl);
                if (clientVisible) CRenderEngine::SelectScopeClip(hDC, childClip);
                if (!goOn) return false;
            } else if (clientVisible) {
                // When the inner rectangle needs no painting, ordinary children are left out
                // entirely while floating ones are still considered.
                if (!::IntersectRect(&rcTemp, &client, &pos)) continue;
                if (!child->Paint(hDC, rcPaint, stopControl)) return false;
            }
        }
    }

    // The bars come last and outside the block that holds the child clip, so they lie above the
    // children.
    CScrollBarUI* bars[2] = {m_pVerticalScrollBar, m_pHorizontalScrollBar};
    for (CScrollBarUI* bar : bars) {
        if (bar == nullptr || !bar->IsVisible()) continue;
        if (bar == stopControl) return false;
        const RECT& pos = bar->GetPos();
        if (!::IntersectRect(&rcTemp, &rcPaint, &pos)) continue;
        if (!bar->Paint(hDC, rcPaint, stopControl)) return false;
    }
    return true;
}

}  // namespace SkinUI
