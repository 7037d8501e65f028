/*
 * Draws a multi-column row with cell backgrounds, an optional check box and links, and opens the
 * list's cell editor on a click. SetOwner looks up the full list, on which the cell methods depend
 * for columns and callback; check boxes and editing also need that list to be a CListExUI. An
 * event passes the links first, then the check box, then the editor logic, and finally the label
 * row. Press and release are tied together by two flags, so the order of focus, press and release
 * matters.
 */
#include "uiframework/controls/list_text_ext_element.h"

#include <cwchar>

#include "uiframework/controls/list_ex.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

CListTextExtElementUI::CListTextExtElementUI()
    : m_pOwnerList(nullptr),
      m_cellBk{},
      m_bFocusFromOutside(false),
      m_bPressOpensEditor(false) {}

CListTextExtElementUI::~CListTextExtElementUI() {
    // The row owns these strings; slots never set are null, which delete accepts.
    for (int i = 0; i < m_aTexts.GetSize(); ++i) delete static_cast<CUIString*>(m_aTexts[i]);
}

const wchar_t* CListTextExtElementUI::GetClass() const { return L"ListTextExElementUI"; }

void* CListTextExtElementUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && ::_wcsicmp(name, L"ListTextExElement") == 0)
        return static_cast<CListTextExtElementUI*>(this);
    return CListLabelElementUI::GetInterface(name);
}

UINT CListTextExtElementUI::GetInputFlags() {
    // Cursor events are wanted only while an enabled row has links from its last paint.
    return IsEnabled() && m_links.count > 0 ? kInputWantReturn | InputSetCursor : kInputWantReturn;
}

void CListTextExtElementUI::SetOwner(CControlUI* owner) {
    CListLabelElementUI::SetOwner(owner);
    // Stays null when the owner offers no "List" interface; the methods that need the list test
    // for this.
    m_pOwnerList = owner != nullptr ? static_cast<CListUI*>(owner->GetInterface(L"List")) : nullptr;
}

// ---- cells ---------------------------------------------------------------

void CListTextExtElementUI::SetColumnText(int column, const wchar_t* text) {
    // The column count comes from the list, so a text set before SetOwner is dropped.
    if (m_pOwnerList == nullptr) return;
    const int columns = m_pOwnerList->GetListInfo()->columnCount;
    if (column < 0 || column >= columns) return;
    while (m_aTexts.GetSize() < columns) m_aTexts.Add(nullptr);
    CUIString* stored = static_cast<CUIString*>(m_aTexts.GetAt(column));
    if (stored == nullptr) {
        // A null text for a column never set creates no string, so GetColumnText goes on returning
        // null for it.
        if (text == nullptr) return;
        stored = new CUIString(text);
        m_aTexts.SetAt(column, stored);
    } else {
        // An unchanged text costs no repaint.
        if (text != nullptr && *stored == text) return;
        *stored = text;
    }
    Invalidate();
}

// The pointer leads into the row's own string, so it must not be kept across a SetColumnText for
// that column or beyond the row's life.
const wchar_t* CListTextExtElementUI::GetColumnText(int column) const {
    const CUIString* text = column >= 0 ? static_cast<const CUIString*>(m_aTexts.GetAt(column)) : nullptr;
    return text != nullptr ? text->GetData() : nullptr;
}

void CListTextExtElementUI::SetCellBkColor(int column, DWORD color) {
    if (column < 0 || column >= TListInfo::kMaxColumns) return;
    // Colour 0 removes the cell's background, so the row's own background shows there again.
    m_cellBk[column].set = color != 0;
    m_cellBk[column].color = color;
    Invalidate();
}

DWORD CListTextExtElementUI::GetCellBkColor(int column) const {
    if (column < 0 || column >= TListInfo::kMaxColumns || !m_cellBk[column].set) return 0;
    return m_cellBk[column].color;
}

int CListTextExtElementUI::FirstCheckableColumn() const {
    // A list that is not a CListExUI gives -1, which turns off both the check handling and the box
    // painting.
    CListExUI* list = dynamic_cast<CListExUI*>(m_pOwnerList);
    if (list == nullptr) return -1;
    const int columns = list->GetListInfo()->columnCount;
    for (int i = 0; i < columns; ++i)
        if (list->IsColumnCheckable(i)) return i;
    return -1;
}

// The padding does not count as part of a cell. A column from 100 to 200 with a padding of 4 on
// each side is hit from 104 to 195, as PtInRect leaves out the right edge.
int CListTextExtElementUI::HitColumn(POINT pt) const {
    if (m_pOwnerList == nullptr) return -1;
    const TListInfo* info = m_pOwnerList->GetListInfo();
    const RECT padding = ScaleRect(info->textPadding);
    for (int i = 0; i < info->columnCount; ++i) {
        const RECT cell = {info->columns[i].left + padding.left, m_rcItem.top + padding.top,
                           info->columns[i].right - padding.right, m_rcItem.bottom - padding.bottom};
        if (::PtInRect(&cell, pt)) return i;
    }
    return -1;
}

RECT CListTextExtElementUI::GetCellRect(int column) const {
    RECT rc = {0, 0, 0, 0};
    if (m_pOwnerList == nullptr) return rc;
    const TListInfo* info = m_pOwnerList->GetListInfo();
    if (column < 0 || column >= info->columnCount) return rc;
    const RECT& list = m_pOwnerList->GetPos();
    // Inset by one pixel on each side, then made relative to the list's corner. With the list at
    // left 50, a column from 100 to 200 becomes 101 to 199 and finally 51 to 149.
    rc = {info->columns[column].left + 1, m_rcItem.top + 1, info->columns[column].right - 1, m_rcItem.bottom - 1};
    ::OffsetRect(&rc, -list.left, -list.top);
    return rc;
}

// ---- input -------------------------------------------------------------------

void CListTextExtElementUI::OpenCellEditor(POINT pt) {
    CListExUI* list = dynamic_cast<CListExUI*>(m_pOwnerList);
    // Editing needs an extended list that holds the focus; a click in the padding between cells
    // opens nothing.
    if (list == nullptr || !list->IsFocused()) return;
    const int column = HitColumn(pt);
    if (column < 0) return;
    const wchar_t* text = GetColumnText(column);
    list->ShowCellEditor(m_item.index, column, GetCellRect(column), text != nullptr ? text : L"");
}

void CListTextExtElementUI::HandleEvent(TControlEvent& event) {
    if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
        PassToOwner(event);
        return;
    }
    if (HandleRowLinkEvent(this, m_links, event)) return;
    // Notes whether the focus came from outside the list. This is read before the base class gets
    // the event.
    if (event.type == EventSetFocus) m_bFocusFromOutside = m_pOwnerList != nullptr && !m_pOwnerList->IsFocused();

    bool checkConsumed = false;
    const int checkColumn = FirstCheckableColumn();
    if (checkColumn >= 0 && IsEnabled()) {
        bool toggled = false;
        // Consumed and toggled are separate answers: the first keeps the editor shut, the second
        // alone sends the notification.
        checkConsumed = HandleCellCheckEvent(this, m_check, event, false, toggled);
        // The column of the row's box goes along, so that the list updates
        // that column's header box.
        if (toggled && m_pManager != nullptr)
            m_pManager->SendNotify(this, L"listitemchecked", MAKEWPARAM(m_item.index, checkColumn),
                                   static_cast<LPARAM>(m_check.checked ? 1 : 0));
    }
    if (event.type == EventButtonDown) {
        // A press that follows focus from outside only enters the list: the flag is true, so no
        // editor opens on release. It is then cleared, so the next press inside the list can open
        // one. A press taken by the check box never does.
        m_bPressOpensEditor = !m_bFocusFromOutside && !checkConsumed;
        m_bFocusFromOutside = false;
    }
    // Opens on release, and only when the matching press allowed it. A release over a link has
    // already returned above.
    if (event.type == EventButtonUp && IsEnabled() && !checkConsumed && m_bPressOpensEditor) {
        m_bPressOpensEditor = false;
        OpenCellEditor(event.mousePos);
    }
    // Runs even after the editor was opened, so the row still gets its normal press and release
    // handling.
    CListLabelElementUI::HandleEvent(event);
}

void CListTextExtElementUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    // The check box gets the first try at each attribute; names it does not take go to the label
    // row.
    if (SetCellCheckAttribute(this, m_check, name, value)) return;
    CListLabelElementUI::SetAttribute(name, value);
}

SIZE CListTextExtElementUI::GetDesiredSize(SIZE available) {
    (void)available;
    SIZE size = {GetFixedWidth(), GetFixedHeight()};
    if (size.cy == 0) size.cy = GetListLineHeight();
    return size;
}

// ---- painting ----------------------------------------------------------------

bool CListTextExtElementUI::PaintContent(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) {
    (void)stopControl;
    RECT visible;
    // A row wholly outside the paint area draws nothing, and true still reports the paint as
    // complete.
    if (!::IntersectRect(&visible, &rcPaint, &m_rcItem)) return true;
    DrawItemBk(hDC, m_rcItem);
    // The box goes over the background and before the text, which is shifted to make room for it.
    if (FirstCheckableColumn() >= 0) PaintCellCheck(this, m_check, hDC);
    DrawItemText(hDC, m_rcItem);
    return true;
}

void CListTextExtElementUI::DrawItemText(HDC hDC, const RECT& rcItem) {
    if (m_item.owner == nullptr || m_pOwnerList == nullptr) return;
    const TListInfo* info = m_item.owner->GetListInfo();
    IListTextCallback* callback = m_pOwnerList->GetTextCallback();
    CListExUI* listEx = dynamic_cast<CListExUI*>(m_pOwnerList);

    // One colour serves the whole row, and the callback is asked only for texts. Later matches
    // win, disabled last.
    DWORD color = info->textColor;
    if (IsHot()) color = info->hotTextColor;
    if (IsSelected()) color = info->selectedTextColor;
    if (!IsEnabled()) color = info->disabledTextColor;

    m_links.Restart();
    const RECT padding = ScaleRect(info->textPadding);
    const int columns = info->columnCount < TListInfo::kMaxColumns ? info->columnCount : TListInfo::kMaxColumns;
    for (int i = 0; i < columns; ++i) {
        RECT cell = {info->columns[i].left, rcItem.top, info->columns[i].right, rcItem.bottom};
        // Filled before the padding is taken off, so the colour reaches the column's edges.
        if (m_cellBk[i].set) CRenderEngine::DrawColor(hDC, cell, m_cellBk[i].color);
        cell.left += padding.left;
        cell.top += padding.top;
        cell.right -= padding.right;
        cell.bottom -= padding.bottom;
        // The text moves right to clear the box: a column at 100 with a left padding of 4 and a
        // box width of 20 starts its text at 124.
        if (listEx != nullptr && listEx->IsColumnCheckable(i)) cell.left += m_check.width;
        CUIString text;
        if (callback != nullptr) {
            text = callback->GetItemText(this, m_item.index, i);
        } else if (const wchar_t* own = GetColumnText(i)) {
            text = own;
        }
        DrawRowCellText(hDC, m_pManager, cell, text, color, info->font, info->textStyle | DT_SINGLELINE, info->showHtml,
                        m_links);
    }
    // Runs after the last cell, when links.count is final.
    m_links.ClearUnused();
}

}  // namespace SkinUI
