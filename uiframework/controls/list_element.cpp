/*
 * Gives a drawn row its list behaviour by keeping index, owner, selection and flags in m_item and
 * letting shared list-item helpers work on them. A double click or Return on an enabled row
 * becomes an activation; other events go to the owner, or to the control base while no owner is
 * set. Drawing the text is left to derived rows.
 */
#include "uiframework/controls/list_element.h"

#include <cwchar>

#include "uiframework/controls/list_item_background.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

CListElementUI::CListElementUI() = default;

const wchar_t* CListElementUI::GetClass() const { return L"ListElementUI"; }

void* CListElementUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && ::_wcsicmp(name, L"ListItem") == 0) return static_cast<IListItemUI*>(this);
    if (name != nullptr && ::_wcsicmp(name, L"ListElement") == 0) return static_cast<CListElementUI*>(this);
    return CControlUI::GetInterface(name);
}

UINT CListElementUI::GetInputFlags() { return kInputWantReturn; }

bool CListElementUI::Activate() {
    // The base decides whether the row can be activated; a refusal sends no notification. Without
    // a manager the activation still counts as done.
    if (!CControlUI::Activate()) return false;
    if (m_pManager != nullptr) m_pManager->SendNotify(this, L"itemactivate");
    return true;
}

void CListElementUI::SetVisible(bool visible) {
    CControlUI::SetVisible(visible);
    if (!visible) OnListItemHidden(this, m_item);
}

void CListElementUI::SetEnabled(bool enable) {
    CControlUI::SetEnabled(enable);
    // Clears the hot flag with the rest, so IsHot() turns false. The selection is a separate field
    // and is not touched here.
    if (!IsEnabled()) m_item.flags = 0;
}

void CListElementUI::PassToOwner(TControlEvent& event) {
    if (m_item.owner != nullptr)
        m_item.owner->HandleEvent(event);
    else
        CControlUI::HandleEvent(event);
}

void CListElementUI::HandleEvent(TControlEvent& event) {
    // Comes before the activation test, so a double click cannot activate a row with the mouse
    // disabled, while Return still can.
    if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
        PassToOwner(event);
        return;
    }
    const bool activates = event.type == EventDblClick || (event.type == EventKeyDown && event.key == VK_RETURN);
    // An activating event ends here and is not passed on; on a disabled row the same event goes to
    // the owner instead.
    if (activates && IsEnabled()) {
        Activate();
        Invalidate();
        return;
    }
    PassToOwner(event);
}

void CListElementUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    // Any value selects: the key's presence is what counts.
    if (::_wcsicmp(name, L"selected") == 0) {
        Select(true);
        return;
    }
    CControlUI::SetAttribute(name, value);
}

int CListElementUI::GetIndex() const { return m_item.index; }
void CListElementUI::SetIndex(int index) { m_item.index = index; }
IListOwnerUI* CListElementUI::GetOwner() { return m_item.owner; }
void CListElementUI::SetOwner(CControlUI* owner) { SetListItemOwner(m_item, owner); }
bool CListElementUI::IsSelected() const { return m_item.selected; }
bool CListElementUI::Select(bool select) { return SelectListItem(this, m_item, select); }
bool CListElementUI::SelectMulti(bool select) { return SelectMultiListItem(this, m_item, select); }
// A plain row has nothing to open, so both expansion methods answer false whatever is asked.
bool CListElementUI::IsExpanded() const { return false; }
bool CListElementUI::Expand(bool expand) {
    (void)expand;
    return false;
}
void CListElementUI::DrawItemText(HDC hDC, const RECT& rcItem) {
    (void)hDC;
    (void)rcItem;
}

void CListElementUI::DrawItemBk(HDC hDC, const RECT& rcItem) { DrawListItemBackground(hDC, this, m_item, rcItem); }

}  // namespace SkinUI
