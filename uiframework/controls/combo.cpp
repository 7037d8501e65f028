// The combo: its items and selection, its input and its painting.
#include "uiframework/controls/combo.h"

#include <cwchar>

#include "uiframework/controls/combo_wnd.h"
#include "uiframework/controls/list_info_attributes.h"
#include "uiframework/core/paint/font_data.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

// Room above and below the text of a combo of unfixed height.
const int kTextSpacing = 12;

// Null for a control that is no list item. The combo accepts such children, but gives them no
// owner or index and cannot select them.
IListItemUI* ListItemOf(CControlUI* control) {
    return control != nullptr ? static_cast<IListItemUI*>(control->GetInterface(L"ListItem")) : nullptr;
}

}  // namespace

CComboUI::CComboUI()
    : m_pWindow(nullptr),
      m_iCurSel(-1),
      m_dwTextColor(0),
      m_dwDisabledTextColor(0),
      m_iFont(-1),
      m_uTextStyle(DT_VCENTER | DT_SINGLELINE),
      m_rcTextPadding{0, 0, 0, 0},
      m_bShowHtml(false),
      m_bShowShadow(false),
      m_uButtonState(0),
      m_szDropBox{0, 150},
      m_rcDropBoxInset{0, 0, 0, 0},
      m_bScrollSelect(true) {
    m_ListInfo.columnCount = 0;
    m_ListInfo.font = -1;
    m_ListInfo.textStyle = DT_VCENTER;
    SetDefaultListInfoColors(m_ListInfo);
    m_ListInfo.alternateBk = false;
    m_ListInfo.showHtml = false;
}

CComboUI::~CComboUI() {
    // An open drop-down holds the items and points back here: it gives the
    // items back and goes before the container deletes them.
    if (m_pWindow != nullptr) {
        CComboWnd* window = m_pWindow;
        // Cleared before the call, so that anything coming back into the combo meanwhile finds no
        // window to use.
        m_pWindow = nullptr;
        window->OnOwnerGone();
    }
}

const wchar_t* CComboUI::GetClass() const { return L"ComboUI"; }

void* CComboUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && ::_wcsicmp(name, L"Combo") == 0) return static_cast<CComboUI*>(this);
    if (name != nullptr && ::_wcsicmp(name, L"IListOwner") == 0) return static_cast<IListOwnerUI*>(this);
    return CContainerUI::GetInterface(name);
}

UINT CComboUI::GetInputFlags() { return InputTabStop | InputSetCursor; }

// "predropdown" goes out before the window is built, which lets a handler fill in the items just
// in time. It is sent on each activation, even with the list already open; in that case no second
// window is made and the result is true.
bool CComboUI::Activate() {
    if (!CControlUI::Activate()) return false;
    if (m_pManager != nullptr) m_pManager->SendNotify(this, L"predropdown");
    if (m_pWindow == nullptr) {
        CComboWnd* window = new CComboWnd(this);
        // Stored before Open, because the window may clear it while opening; the comparison after
        // a failure relies on that to avoid deleting the window twice.
        m_pWindow = window;
        if (!window->Open()) {
            // The window may have gone through its last message already, and
            // then it has deleted itself and cleared m_pWindow.
            if (m_pWindow == window) {
                m_pWindow = nullptr;
                delete window;
            }
            return false;
        }
        if (m_pManager != nullptr) m_pManager->SendNotify(this, L"dropdown");
        Invalidate();
    }
    return true;
}

CUIString CComboUI::GetText() const {
    CControlUI* item = GetItemAt(m_iCurSel);
    return item != nullptr ? item->GetText() : CUIString();
}

// ---- items -----------------------------------------------------------------

void CComboUI::RenumberItems(int first, int last) {
    // Both ends are included, and a first beyond last does nothing, as happens when AddAt appends
    // at the end.
    for (int i = first; i <= last; ++i) {
        if (IListItemUI* item = ListItemOf(GetItemAt(i))) item->SetIndex(i);
    }
}

void CComboUI::ReleaseFromDropWindow(CControlUI* control) {
    if (m_pWindow != nullptr) m_pWindow->ReleaseItem(control);
}

bool CComboUI::Add(CControlUI* control) {
    if (IListItemUI* item = ListItemOf(control)) {
        item->SetOwner(this);
        // The count before the container adds the control is the index the new item will have.
        item->SetIndex(GetCount());
    }
    return CContainerUI::Add(control);
}

bool CComboUI::AddAt(CControlUI* control, int index) {
    if (!CContainerUI::AddAt(control, index)) return false;
    if (IListItemUI* item = ListItemOf(control)) {
        item->SetOwner(this);
        item->SetIndex(index);
    }
    RenumberItems(index + 1, GetCount() - 1);
    // The selection stays with its item: with item 2 selected, an insertion at 1 makes it 3. No
    // selection, -1, is unaffected.
    if (m_iCurSel >= index) ++m_iCurSel;
    return true;
}

bool CComboUI::SetItemIndex(CControlUI* control, int newIndex) {
    if (ListItemOf(control) == nullptr) return false;
    const int oldIndex = GetItemIndex(control);
    if (oldIndex == newIndex) return true;
    // The selected control is remembered by pointer and looked up again after the move, which
    // covers moves of the item itself as well as moves across it.
    CControlUI* selected = GetItemAt(m_iCurSel);
    if (!CContainerUI::SetItemIndex(control, newIndex)) return false;
    // Only the items between the two positions have shifted: moving 4 to 1 renumbers 1 to 4.
    RenumberItems(oldIndex < newIndex ? oldIndex : newIndex, oldIndex < newIndex ? newIndex : oldIndex);
    if (selected != nullptr) m_iCurSel = GetItemIndex(selected);
    return true;
}

bool CComboUI::Remove(CControlUI* control) {
    const int index = GetItemIndex(control);
    if (index < 0) return false;
    return RemoveAt(index);
}

bool CComboUI::RemoveAt(int index) {
    CControlUI* control = GetItemAt(index);
    if (control == nullptr) return false;
    // The drop-down has to let go of the control before the container removes it, since removal
    // may delete it.
    ReleaseFromDropWindow(control);
    // A removed item that outlives the removal no longer reports here.
    if (IListItemUI* item = ListItemOf(control)) item->SetOwner(nullptr);
    if (!CContainerUI::RemoveAt(index)) return false;
    RenumberItems(index, GetCount() - 1);
    if (index == m_iCurSel) {
        // The old index now belongs to the following item, if there is one. Resetting it first
        // stops SelectItem from deselecting that item, and makes the notification report -1 as the
        // old selection. If the search returns -1, SelectItem sees no change and the combo stays
        // without a selection.
        m_iCurSel = -1;
        SelectItem(FindSelectableItem(index, false), false);
    } else if (index < m_iCurSel) {
        // The selected item has moved down one place: removing 1 while 3 is selected leaves 2.
        --m_iCurSel;
    }
    return true;
}

void CComboUI::RemoveAll() {
    // Reset without an "itemselect" notification; each item is then detached from the drop-down
    // and from this owner before the container drops it.
    m_iCurSel = -1;
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* control = GetItemAt(i);
        ReleaseFromDropWindow(control);
        if (IListItemUI* item = ListItemOf(control)) item->SetOwner(nullptr);
    }
    CContainerUI::RemoveAll();
}

// ---- selection -------------------------------------------------------------

int CComboUI::GetListType() { return ListTypeCombo; }
TListInfo* CComboUI::GetListInfo() { return &m_ListInfo; }
int CComboUI::GetCurSel() const { return m_iCurSel; }

// The old item is deselected before the new one is checked. A negative index or a disabled item
// therefore returns false with the selection cleared and no notification sent, while choosing the
// current item again returns true and sends nothing.
bool CComboUI::SelectItem(int index, bool takeFocus) {
    if (index == m_iCurSel) return true;
    const int oldSel = m_iCurSel;
    if (m_iCurSel >= 0) {
        IListItemUI* old = ListItemOf(GetItemAt(m_iCurSel));
        m_iCurSel = -1;
        if (old == nullptr) return false;
        old->Select(false);
    }
    const int count = GetCount();
    if (index < 0 || count == 0) return false;
    // An index past the end selects the last item.
    if (index >= count) index = count - 1;
    CControlUI* control = GetItemAt(index);
    if (control == nullptr || !control->IsEnabled()) return false;
    IListItemUI* item = ListItemOf(control);
    if (item == nullptr) return false;
    m_iCurSel = index;
    // With the list closed, focus moves to the item only if the caller asks for it.
    if (m_pWindow != nullptr || takeFocus) control->SetFocus();
    item->Select(true);
    if (m_pManager != nullptr)
        m_pManager->SendNotify(this, L"itemselect", static_cast<WPARAM>(m_iCurSel), static_cast<LPARAM>(oldSel));
    Invalidate();
    return true;
}

// A combo holds one selection, so this replaces the current item, and UnSelectItem always refuses.
bool CComboUI::SelectMultiItem(int index, bool takeFocus) { return SelectItem(index, takeFocus); }

bool CComboUI::UnSelectItem(int index, bool others) {
    (void)index;
    (void)others;
    return false;
}

// When the search finds nothing the selection is kept; passing its -1 on to SelectItem would clear
// it.
void CComboUI::SelectNearest(int index, bool forward) {
    const int found = FindSelectableItem(index, forward);
    if (found >= 0) SelectItem(found, false);
}

// ---- geometry --------------------------------------------------------------

void CComboUI::SetPos(RECT rc, bool needInvalidate) {
    if (::EqualRect(&rc, &m_rcItem)) return;
    // The list was opened for the old rectangle, so it is closed when the combo moves or changes
    // size.
    if (m_pWindow != nullptr) m_pWindow->Close(1);
    const RECT empty = {0, 0, 0, 0};
    for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->SetPos(empty, false);
    // The call skips CContainerUI on purpose of layout: the items take up no area within the
    // combo, so only its own rectangle is set. Move does the same.
    CControlUI::SetPos(rc, needInvalidate);
}

void CComboUI::Move(int dx, int dy, bool needInvalidate) { CControlUI::Move(dx, dy, needInvalidate); }

void CComboUI::SetEnabled(bool enable) {
    CContainerUI::SetEnabled(enable);
    // Drops pushed and hot, so that a combo enabled again later does not come back looking
    // pressed.
    if (!IsEnabled()) m_uButtonState = 0;
}

// A fixed height wins. Otherwise the height is that of the default font plus the scaled spacing:
// at 100 percent a font 16 high gives 28.
SIZE CComboUI::GetDesiredSize(SIZE available) {
    (void)available;
    if (GetFixedHeight() > 0) return GetFixedSize();
    SIZE size = {GetFixedWidth(), 0};
    if (m_pManager != nullptr) {
        const TFontData* font = m_pManager->GetDefaultFontData();
        size.cy = (font != nullptr ? font->metrics.tmHeight : 0) + ScaleLength(kTextSpacing);
    }
    return size;
}

// ---- input -----------------------------------------------------------------

void CComboUI::HandleEvent(TControlEvent& event) {
    if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
        if (m_pParent != nullptr)
            m_pParent->HandleEvent(event);
        else
            CContainerUI::HandleEvent(event);
        return;
    }
    switch (event.type) {
    case EventSetFocus:
    case EventKillFocus:
        Invalidate();
        CControlUI::HandleEvent(event);
        return;
    case EventButtonDown:
        if (IsEnabled()) {
            Activate();
            m_uButtonState |= StatePushed | StateCaptured;
        }
        return;
    case EventButtonUp:
        if ((m_uButtonState & StateCaptured) != 0) {
            // Pushed stays until the drop-down closes.
            m_uButtonState &= ~StateCaptured;
            Invalidate();
        }
        return;
    case EventMouseMove:
    case EventContextMenu:
        return;
    case EventKeyDown:
        switch (event.key) {
        case VK_UP:
        case VK_PRIOR:
            // The page keys move one step, just like the arrows.
            SelectNearest(m_iCurSel - 1, false);
            return;
        case VK_DOWN:
        case VK_NEXT:
            SelectNearest(m_iCurSel + 1, true);
            return;
        case VK_END:
            SelectNearest(GetCount() - 1, false);
            return;
        case VK_HOME:
            SelectNearest(0, false);
            return;
        case VK_F4:
            Activate();
            return;
        default:
            break;
        }
        break;
    case EventScrollWheel:
        // The wheel is consumed even when m_bScrollSelect is off, so it does not reach the base
        // handler.
        if (m_bScrollSelect) {
            const bool down = LOWORD(event.wParam) == SB_LINEDOWN;
            SelectNearest(m_iCurSel + (down ? 1 : -1), down);
        }
        return;
    case EventMouseEnter:
        if (::PtInRect(&m_rcItem, event.mousePos)) {
            m_uButtonState |= StateHot;
            Invalidate();
        }
        return;
    case EventMouseLeave:
        m_uButtonState &= ~StateHot;
        Invalidate();
        return;
    default:
        break;
    }
    CControlUI::HandleEvent(event);
}

// ---- painting --------------------------------------------------------------

bool CComboUI::PaintContent(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) {
    // The items live in the drop-down: the combo shows only itself.
    return CControlUI::PaintContent(hDC, rcPaint, stopControl);
}

// Focus and enabled state are read afresh at each paint, while pushed and hot come from the input
// handling. The order is disabled, pushed, hot, focused, and only the first that applies is tried:
// if its image is missing or fails to draw, the normal image is used, not that of the next state.
void CComboUI::PaintStatusImage(HDC hDC) {
    if (IsFocused())
        m_uButtonState |= StateFocused;
    else
        m_uButtonState &= ~StateFocused;
    if (!IsEnabled())
        m_uButtonState |= StateDisabled;
    else
        m_uButtonState &= ~StateDisabled;

    if ((m_uButtonState & StateDisabled) != 0) {
        if (!m_sDisabledImage.IsEmpty() && DrawImage(hDC, m_sDisabledImage.GetData())) return;
    } else if ((m_uButtonState & StatePushed) != 0) {
        if (!m_sPushedImage.IsEmpty() && DrawImage(hDC, m_sPushedImage.GetData())) return;
    } else if ((m_uButtonState & StateHot) != 0) {
        if (!m_sHotImage.IsEmpty() && DrawImage(hDC, m_sHotImage.GetData())) return;
    } else if ((m_uButtonState & StateFocused) != 0) {
        if (!m_sFocusedImage.IsEmpty() && DrawImage(hDC, m_sFocusedImage.GetData())) return;
    }
    if (!m_sNormalImage.IsEmpty()) DrawImage(hDC, m_sNormalImage.GetData());
}

void CComboUI::PaintText(HDC hDC) {
    if (m_pManager != nullptr) {
        // A colour of 0 stands for "not set". The manager's default is stored at the first paint
        // and used from then on.
        if (m_dwTextColor == 0) m_dwTextColor = m_pManager->GetDefaultFontColor();
        if (m_dwDisabledTextColor == 0) m_dwDisabledTextColor = m_pManager->GetDefaultDisabledColor();
    }
    const CUIString text = GetText();
    if (text.IsEmpty()) return;
    const RECT padding = ScaleRect(m_rcTextPadding);
    RECT rc = {m_rcItem.left + padding.left, m_rcItem.top + padding.top, m_rcItem.right - padding.right,
               m_rcItem.bottom - padding.bottom};
    const DWORD color = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    if (m_bShowHtml) {
        int links = 0;
        CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, text.GetData(), color, nullptr, nullptr, links, m_iFont,
                                    m_uTextStyle);
    } else {
        CRenderEngine::DrawPlainText(hDC, m_pManager, rc, text.GetData(), color, m_iFont, m_uTextStyle);
    }
}

}  // namespace SkinUI
