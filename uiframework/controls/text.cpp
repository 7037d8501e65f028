// The text control: painting its text with link areas, clicks and hovering
// on those areas, and sizing to its text.
#include "uiframework/controls/text.h"

#include <cwchar>

#include "uiframework/controls/mouse_passthrough.h"
#include "uiframework/core/base/dpi_scaler.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

// The measuring rectangle's extent: larger than any text the control shows.
const LONG kMeasureExtent = 9999;

}  // namespace

// There are no links until a paint finds them, and -1 stands for no hovered link, as in LinkAt.
CTextUI::CTextUI() : m_nLinks(0), m_rcLinks{}, m_nHoverLink(-1) {
    m_uTextStyle = DT_WORDBREAK;
    m_rcTextPadding = {2, 0, 2, 0};
}

CTextUI::~CTextUI() = default;

const wchar_t* CTextUI::GetClass() const { return L"TextUI"; }

void* CTextUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && ::_wcsicmp(name, L"Text") == 0) return static_cast<CTextUI*>(this);
    return CLabelUI::GetInterface(name);
}

UINT CTextUI::GetInputFlags() {
    // Depends on the last paint: text that has not been painted yet, or has no links, asks for no
    // cursor events.
    return IsEnabled() && m_nLinks > 0 ? static_cast<UINT>(InputSetCursor) : 0u;
}

RECT CTextUI::GetLinkRect(int index) const {
    // Checked against the current count, not the array size, since entries past the count may be
    // left over from an earlier paint.
    if (index < 0 || index >= m_nLinks) return RECT{0, 0, 0, 0};
    return m_rcLinks[index];
}

CUIString CTextUI::GetLinkText(int index) const {
    if (index < 0 || index >= m_nLinks) return CUIString();
    return m_sLinks[index];
}

int CTextUI::LinkAt(POINT pt) const {
    for (int i = 0; i < m_nLinks; ++i) {
        // Where areas overlap, the lowest index wins. PtInRect leaves out the right and bottom
        // edges, so touching areas do not both match.
        if (::PtInRect(&m_rcLinks[i], pt)) return i;
    }
    return -1;
}

void CTextUI::HandleEvent(TControlEvent& event) {
    if (PassOnUnwantedMouse<CLabelUI>(this, event)) return;
    const int link = LinkAt(event.mousePos);
    switch (event.type) {
    case EventSetCursor:
        if (link >= 0) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return;
        }
        break;
    case EventButtonDown:
    case EventDblClick:
        // A press on a link is kept from the label, but the "link" notification waits for the
        // button's release.
        if (IsEnabled() && link >= 0) {
            Invalidate();
            return;
        }
        break;
    case EventButtonUp:
        if (IsEnabled() && link >= 0) {
            if (m_pManager != nullptr) m_pManager->SendNotify(this, L"link", static_cast<WPARAM>(link), 0);
            return;
        }
        break;
    case EventContextMenu:
        return;
    case EventMouseMove:
        if (IsEnabled() && m_nLinks > 0) {
            // Moves within the same link cause no repaint; only entering, leaving or changing
            // links does.
            if (link != m_nHoverLink) {
                m_nHoverLink = link;
                Invalidate();
            }
            return;
        }
        break;
    case EventMouseLeave:
        if (IsEnabled() && m_nLinks > 0 && m_nHoverLink != -1) {
            m_nHoverLink = -1;
            Invalidate();
        }
        break;
    default:
        break;
    }
    CLabelUI::HandleEvent(event);
}

SIZE CTextUI::GetDesiredSize(SIZE available) {
    (void)available;
    if (m_bAutoCalcWidth && m_pManager != nullptr) {
        const RECT padding = ScaleRect(m_rcTextPadding);
        RECT rc = {0, 0, kMeasureExtent - padding.left - padding.right,
                   kMeasureExtent - padding.top - padding.bottom};
        // DT_CALCRECT measures without drawing and writes the needed size back into rc.
        DrawLabelText(m_pManager->GetPaintDC(), rc, GetText(), 0, m_iFont, m_uTextStyle | DT_CALCRECT, &rc);
        const int width = rc.right - rc.left + padding.left + padding.right;
        // The fixed width is kept unscaled. At 150 percent, text 144 wide with 3 of padding on
        // each side makes 150, stored as 100.
        m_nFixedWidth = m_pManager->GetDpiScaler()->ScaleBack(width);
    }
    return GetFixedSize();
}

void CTextUI::PaintText(HDC hDC) {
    const CUIString text = GetText();
    if (text.IsEmpty()) {
        // Without this, the areas of the former text would stay clickable.
        m_nLinks = 0;
        return;
    }
    FillDefaultTextColors();
    RECT rc = GetTextRect();
    const DWORD color = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    if (m_bShowHtml) {
        // Goes in as the capacity of the two link arrays and is read back as the number of links
        // found.
        int links = kMaxLinks;
        CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, text.GetData(), color, m_rcLinks, m_sLinks, links, m_iFont,
                                    m_uTextStyle);
        m_nLinks = links;
    } else {
        CRenderEngine::DrawPlainText(hDC, m_pManager, rc, text.GetData(), color, m_iFont, m_uTextStyle);
        m_nLinks = 0;
    }
    // The new text may have fewer links: a hovered index of 3 is dropped when only two remain.
    if (m_nHoverLink >= m_nLinks) m_nHoverLink = -1;
}

}  // namespace SkinUI
