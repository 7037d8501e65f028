#include "uiframework/controls/combo_box.h"

#include <cwchar>

#include "uiframework/controls/list_interfaces.h"
#include "uiframework/core/base/dpi_scaler.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

// The cells of the arrow strip, in this order.
enum ArrowCell { ArrowNormal = 0, ArrowHot, ArrowPushed, ArrowFocused, ArrowDisabled, ArrowCellCount };

}  // namespace

CComboBoxUI::CComboBoxUI() : m_nArrowWidth(0) {}

const wchar_t* CComboBoxUI::GetClass() const { return L"ComboBoxUI"; }

void CComboBoxUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (::_wcsicmp(name, L"arrowimage") == 0)
        SetArrowImage(value);
    else
        CComboUI::SetAttribute(name, value);
}

bool CComboBoxUI::FindArrowCell(RECT& cell) const {
    // Read as the image's own description, unscaled: a file whose name holds
    // the word "source" is no source rectangle.
    TImageDesc desc;
    desc.ParseScaled(m_sArrowImage.GetData(), nullptr, nullptr);
    const RECT& strip = desc.source;
    const int cellWidth = (strip.right - strip.left) / ArrowCellCount;
    if (desc.imageName.IsEmpty() || cellWidth <= 0 || strip.bottom <= strip.top || strip.left < 0 || strip.top < 0)
        return false;
    const UINT buttonState = GetButtonState();
    int state = ArrowNormal;
    if (!IsEnabled())
        state = ArrowDisabled;
    else if ((buttonState & StatePushed) != 0)
        state = ArrowPushed;
    else if ((buttonState & StateHot) != 0)
        state = ArrowHot;
    else if (IsFocused())
        state = ArrowFocused;
    cell = {strip.left + state * cellWidth, strip.top, strip.left + (state + 1) * cellWidth, strip.bottom};
    return true;
}

void CComboBoxUI::PaintStatusImage(HDC hDC) {
    if (m_sArrowImage.IsEmpty()) {
        CComboUI::PaintStatusImage(hDC);
        return;
    }
    RECT cell;
    if (!FindArrowCell(cell)) {
        m_nArrowWidth = 0;
        return;
    }
    const int arrowWidth = ScaleLength(cell.right - cell.left);
    const int border = GetBorderSize();
    const int width = m_rcItem.right - m_rcItem.left;
    const int height = m_rcItem.bottom - m_rcItem.top;
    RECT dest = {width - border - arrowWidth, border, width - border, height - border};
    // Destinations are scaled when drawn, so they are given unscaled; the
    // source stays in the strip's own units.
    if (m_pManager != nullptr) m_pManager->GetDpiScaler()->ScaleBackRect(&dest);
    CUIString modifier;
    modifier.Format(L"source='%d,%d,%d,%d' dest='%d,%d,%d,%d'", cell.left, cell.top, cell.right, cell.bottom,
                    dest.left, dest.top, dest.right, dest.bottom);
    // The text keeps clear of an arrow that was drawn, and only of one.
    m_nArrowWidth = DrawImage(hDC, m_sArrowImage.GetData(), modifier.GetData()) ? arrowWidth : 0;
}

void CComboBoxUI::PaintText(HDC hDC) {
    const RECT padding = ScaleRect(GetTextPadding());
    RECT rc = {m_rcItem.left + padding.left, m_rcItem.top + padding.top,
               m_rcItem.right - padding.right - m_nArrowWidth, m_rcItem.bottom - padding.bottom};
    CControlUI* selected = GetItemAt(GetCurSel());
    if (selected == nullptr) return;
    if (IListItemUI* item = static_cast<IListItemUI*>(selected->GetInterface(L"ListItem"))) {
        // The item draws its text in the combo's face, kept off the arrow.
        CClipScope clip;
        CRenderEngine::ClipToRect(hDC, rc, clip);
        item->DrawItemText(hDC, rc);
        return;
    }
    const RECT old = selected->GetPos();
    selected->SetPos(rc, false);
    selected->Paint(hDC, rc, nullptr);
    selected->SetPos(old, false);
}

}  // namespace SkinUI
