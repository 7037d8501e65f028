// The button: its input, state, attributes, state images and painting.
#include "uiframework/controls/button.h"

#include <cstdlib>
#include <cwchar>

#include "uiframework/core/base/dpi_scaler.h"
#include "uiframework/core/base/number_list.h"
#include "uiframework/core/controls/tab_layout.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

bool Is(const wchar_t* name, const wchar_t* key) { return ::_wcsicmp(name, key) == 0; }
// Reads leading decimal digits and ignores what follows: "12px" gives 12, and text without a
// leading number gives 0.
int ReadInt(const wchar_t* value) { return static_cast<int>(std::wcstol(value, nullptr, 10)); }

// One state column as an image description. The arguments must follow this order: file, resource
// type, then destination and source, each as left, top, right, bottom.
const wchar_t kStateColumnFormat[] =
    L"res='%s' restype='%s' dest='%d,%d,%d,%d' source='%d,%d,%d,%d'";

}  // namespace

// The starting values mean "not set": -1 for a font or the bound page, 0 for a colour. The paint
// methods test for exactly these before they prefer a state's own value.
CButtonUI::CButtonUI()
    : m_iHotFont(-1),
      m_iPushedFont(-1),
      m_iFocusedFont(-1),
      m_uButtonState(0),
      m_dwHotBkColor(0),
      m_dwPushedBkColor(0),
      m_dwDisabledBkColor(0),
      m_dwHotTextColor(0),
      m_dwPushedTextColor(0),
      m_dwFocusedTextColor(0),
      m_nStateCount(0),
      m_iBindTabIndex(-1) {
    m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
}

CButtonUI::~CButtonUI() = default;

const wchar_t* CButtonUI::GetClass() const { return L"ButtonUI"; }

void* CButtonUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && Is(name, L"Button")) return static_cast<CButtonUI*>(this);
    return CLabelUI::GetInterface(name);
}

UINT CButtonUI::GetInputFlags() {
    UINT flags = 0;
    if (IsEnabled()) flags |= InputSetCursor;
    if (IsKeyboardEnabled()) flags |= InputTabStop;
    return flags;
}

// The base class decides whether the button may act at all. The click is sent before the bound
// page is selected; without a manager neither happens, yet the result is still true.
bool CButtonUI::Activate() {
    if (!CControlUI::Activate()) return false;
    if (m_pManager != nullptr) {
        m_pManager->SendNotify(this, L"click", 0, 0, false);
        BindTriggerTabSel();
    }
    return true;
}

void CButtonUI::SetEnabled(bool enable) {
    CControlUI::SetEnabled(enable);
    // The whole state is replaced, not just one bit. A press in progress loses its captured bit
    // here, so the release that follows sends no click.
    m_uButtonState = enable ? 0 : static_cast<UINT>(StateDisabled);
}

void CButtonUI::HandleEvent(TControlEvent& event) {
    // With the mouse switched off for this button, its mouse events go to the parent, so the
    // container reacts as if the button were not there.
    if (IsMouseEvent(event.type) && !IsMouseEnabled()) {
        if (m_pParent != nullptr) {
            m_pParent->HandleEvent(event);
        } else {
            CLabelUI::HandleEvent(event);
        }
        return;
    }
    const bool inside = ::PtInRect(&m_rcItem, event.mousePos) != FALSE;
    switch (event.type) {
    case EventSetFocus:
    case EventKillFocus:
        Invalidate();
        CLabelUI::HandleEvent(event);
        return;
    case EventKeyDown:
        if (IsKeyboardEnabled() && (event.key == VK_SPACE || event.key == VK_RETURN)) {
            Activate();
            return;
        }
        break;
    case EventButtonDown:
    // Windows reports the second press of a quick pair as a double click. Treating it as a press
    // lets two fast clicks activate the button twice.
    case EventDblClick:
        if (inside && IsEnabled()) {
            // Pushed is how the button looks, captured is that a press began here. They are kept
            // apart so that the look can change while the press goes on.
            m_uButtonState |= StatePushed | StateCaptured;
            Invalidate();
            if (m_bRichEvent && m_pManager != nullptr) m_pManager->SendNotify(this, L"buttondown", 0, 0, false);
        }
        return;
    case EventMouseMove:
        // Dragging out of the button clears the pushed look and dragging back restores it;
        // captured stays set throughout, so a release inside still counts.
        if ((m_uButtonState & StateCaptured) != 0) {
            if (inside) {
                m_uButtonState |= StatePushed;
            } else {
                m_uButtonState &= ~StatePushed;
            }
            Invalidate();
        }
        return;
    case EventButtonUp:
        if ((m_uButtonState & StateCaptured) != 0) {
            // Both bits are cleared before Activate, so whoever handles the click finds the button
            // already released. A release outside ends the press without a click.
            m_uButtonState &= ~(StatePushed | StateCaptured);
            Invalidate();
            if (inside) Activate();
        }
        return;
    case EventContextMenu:
        if (IsContextMenuEnabled()) {
            if (m_pManager != nullptr) m_pManager->SendNotify(this, L"menu", event.wParam, event.lParam, false);
            return;
        }
        break;
    case EventMouseEnter:
        // A disabled button does not become hot, but the event still reaches the label below.
        if (IsEnabled()) {
            m_uButtonState |= StateHot;
            Invalidate();
            if (m_bRichEvent && m_pManager != nullptr) m_pManager->SendNotify(this, L"mouseenter", 0, 0, false);
        }
        break;
    case EventMouseLeave:
        if (IsEnabled()) {
            m_uButtonState &= ~StateHot;
            Invalidate();
            if (m_bRichEvent && m_pManager != nullptr) m_pManager->SendNotify(this, L"mouseleave", 0, 0, false);
        }
        break;
    default:
        break;
    }
    CLabelUI::HandleEvent(event);
}

const wchar_t* CButtonUI::GetNormalImage() { return m_sNormalImage.GetData(); }
void CButtonUI::SetNormalImage(const wchar_t* description) {
    m_sNormalImage = description;
    Invalidate();
}
const wchar_t* CButtonUI::GetHotImage() { return m_sHotImage.GetData(); }
void CButtonUI::SetHotImage(const wchar_t* description) {
    m_sHotImage = description;
    Invalidate();
}
const wchar_t* CButtonUI::GetPushedImage() { return m_sPushedImage.GetData(); }
void CButtonUI::SetPushedImage(const wchar_t* description) {
    m_sPushedImage = description;
    Invalidate();
}
const wchar_t* CButtonUI::GetFocusedImage() { return m_sFocusedImage.GetData(); }
void CButtonUI::SetFocusedImage(const wchar_t* description) {
    m_sFocusedImage = description;
    Invalidate();
}
const wchar_t* CButtonUI::GetDisabledImage() { return m_sDisabledImage.GetData(); }
void CButtonUI::SetDisabledImage(const wchar_t* description) {
    m_sDisabledImage = description;
    Invalidate();
}
const wchar_t* CButtonUI::GetHotForeImage() { return m_sHotForeImage.GetData(); }
void CButtonUI::SetHotForeImage(const wchar_t* description) {
    m_sHotForeImage = description;
    Invalidate();
}
const wchar_t* CButtonUI::GetStateImage() { return m_sStateImage.GetData(); }
void CButtonUI::SetStateImage(const wchar_t* description) {
    m_sStateImage = description;
    // The empty normal image is the signal for PaintStatusImage to cut the strip; while it holds a
    // description, no cut takes place.
    m_sNormalImage.Empty();
    Invalidate();
}

void CButtonUI::SetStateCount(int count) {
    // The count is used when the strip is cut, which needs an empty normal image; a count of 0 or
    // less prevents the cut.
    m_nStateCount = count;
    Invalidate();
}
void CButtonUI::SetHotBkColor(DWORD color) {
    m_dwHotBkColor = color;
    Invalidate();
}
void CButtonUI::SetPushedBkColor(DWORD color) {
    m_dwPushedBkColor = color;
    Invalidate();
}
void CButtonUI::SetDisabledBkColor(DWORD color) {
    m_dwDisabledBkColor = color;
    Invalidate();
}
void CButtonUI::SetHotFont(int index) {
    m_iHotFont = index;
    Invalidate();
}
void CButtonUI::SetPushedFont(int index) {
    m_iPushedFont = index;
    Invalidate();
}
void CButtonUI::SetFocusedFont(int index) {
    m_iFocusedFont = index;
    Invalidate();
}

void CButtonUI::SetBindTabIndex(int index) {
    if (index >= 0) m_iBindTabIndex = index;
}

void CButtonUI::SetBindTabLayoutName(const wchar_t* name) {
    if (name != nullptr) m_sBindTabLayoutName = name;
}

// Falls back to the bound index when the argument is negative and does nothing if that is negative
// too. The layout is looked up by name on each call, so no pointer to it is kept.
void CButtonUI::BindTriggerTabSel(int index) {
    if (m_pManager == nullptr || m_sBindTabLayoutName.IsEmpty()) return;
    if (index < 0) index = m_iBindTabIndex;
    if (index < 0) return;
    CControlUI* control = m_pManager->FindControl(m_sBindTabLayoutName.GetData());
    if (control == nullptr) return;
    // Asking for the interface confirms that the named control really is a tab layout. SelectItem
    // is virtual, so an animated tab layout slides to the page.
    CTabLayoutUI* tabs = static_cast<CTabLayoutUI*>(control->GetInterface(L"TabLayout"));
    if (tabs != nullptr) tabs->SelectItem(index);
}

// Names are compared without regard to case, and a name not known here goes to the label. Values
// pass through the setters, so their own rules apply, such as ignoring a negative page index.
void CButtonUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (Is(name, L"normalimage")) {
        SetNormalImage(value);
    } else if (Is(name, L"hotimage")) {
        SetHotImage(value);
    } else if (Is(name, L"pushedimage")) {
        SetPushedImage(value);
    } else if (Is(name, L"focusedimage")) {
        SetFocusedImage(value);
    } else if (Is(name, L"disabledimage")) {
        SetDisabledImage(value);
    } else if (Is(name, L"hotforeimage")) {
        SetHotForeImage(value);
    } else if (Is(name, L"stateimage")) {
        SetStateImage(value);
    } else if (Is(name, L"statecount")) {
        SetStateCount(ReadInt(value));
    } else if (Is(name, L"bindtabindex")) {
        SetBindTabIndex(ReadInt(value));
    } else if (Is(name, L"bindtablayoutname")) {
        SetBindTabLayoutName(value);
    } else if (Is(name, L"hotbkcolor")) {
        SetHotBkColor(ReadColorValue(value));
    } else if (Is(name, L"pushedbkcolor")) {
        SetPushedBkColor(ReadColorValue(value));
    } else if (Is(name, L"disabledbkcolor")) {
        SetDisabledBkColor(ReadColorValue(value));
    } else if (Is(name, L"hottextcolor")) {
        SetHotTextColor(ReadColorValue(value));
    } else if (Is(name, L"pushedtextcolor")) {
        SetPushedTextColor(ReadColorValue(value));
    } else if (Is(name, L"focusedtextcolor")) {
        SetFocusedTextColor(ReadColorValue(value));
    } else if (Is(name, L"hotfont")) {
        SetHotFont(ReadInt(value));
    } else if (Is(name, L"pushedfont")) {
        SetPushedFont(ReadInt(value));
    } else if (Is(name, L"focuedfont")) {
        SetFocusedFont(ReadInt(value));
    } else {
        CLabelUI::SetAttribute(name, value);
    }
}

void CButtonUI::RefreshStateBits() {
    // Focus and enabling are read afresh from the control, since they can change without an event
    // that updates these bits.
    if (IsFocused()) {
        m_uButtonState |= StateFocused;
    } else {
        m_uButtonState &= ~StateFocused;
    }
    if (IsEnabled()) {
        m_uButtonState &= ~StateDisabled;
    } else {
        m_uButtonState |= StateDisabled;
    }
    if (m_pManager != nullptr && m_pManager->GetPaintWindow() != nullptr &&
        !::IsWindowEnabled(m_pManager->GetPaintWindow())) {
        // This also drops hot, pushed and captured. For an enabled button in a disabled window the
        // disabled bit was just cleared, so the state becomes 0 and the normal image is drawn.
        m_uButtonState &= StateDisabled;
    }
}

// Measures the loaded image and writes one description per column. Loading needs the manager, so
// without one, or with a count of 0 or less, nothing is cut and the columns stay untouched.
int CButtonUI::CutStateStrip(const CUIString& strip, int count, CUIString columns[4]) {
    if (m_pManager == nullptr || count <= 0) return 0;
    // The image is looked up as drawing looks it up (the scale's file); the
    // descriptions made here are parsed and scaled again when drawn, so they
    // carry the strip's own file name and unscaled lengths.
    TImageDesc scaled;
    scaled.Parse(strip.GetData(), nullptr, m_pManager);
    TImageDesc plain;
    plain.ParseScaled(strip.GetData(), nullptr, nullptr);
    if (scaled.imageName.IsEmpty()) return 0;
    const TImageData* image =
        m_pManager->GetOrLoadImage(scaled.imageName.GetData(), scaled.resType.GetData(), scaled.mask);
    if (image == nullptr || image->width <= 0 || image->height <= 0) return 0;
    const CDpiScaler* scaler = m_pManager->GetDpiScaler();
    // Whole pixels only: an image 100 wide with 3 columns gives 33 each, and the last pixel column
    // belongs to none.
    const int width = image->width / count;
    const int height = scaler->ScaleBack(image->height);
    // The width is still divided by the full count: a strip of 6 has columns a sixth wide, of
    // which the first four are described.
    const int made = count < 4 ? count : 4;
    for (int i = 0; i < made; ++i) {
        // Each edge is scaled back from its position in the image, not built up from a scaled
        // width. The right edge of one column is therefore the same number as the left edge of the
        // next, and rounding does not add up.
        columns[i].Format(kStateColumnFormat, plain.imageName.GetData(), plain.resType.GetData(), plain.dest.left,
                          plain.dest.top, plain.dest.right, plain.dest.bottom, scaler->ScaleBack(width * i), 0,
                          scaler->ScaleBack(width * (i + 1)), height);
    }
    return made;
}

void CButtonUI::PaintBkColor(HDC hDC) {
    DWORD color = 0;
    // The control is asked as well as the bit, because this method does not call RefreshStateBits
    // and the bit may be out of date.
    if ((m_uButtonState & StateDisabled) != 0 || !IsEnabled()) {
        color = m_dwDisabledBkColor;
    } else if ((m_uButtonState & StatePushed) != 0) {
        color = m_dwPushedBkColor;
    } else if ((m_uButtonState & StateHot) != 0) {
        color = m_dwHotBkColor;
    }
    // The state is chosen first and its colour tested after. A pushed button without a pushed
    // colour gets the label's background, even when a hot colour is set.
    if (color != 0) {
        CRenderEngine::DrawColor(hDC, m_rcPaint, ApplyHslToColor(color));
        return;
    }
    CLabelUI::PaintBkColor(hDC);
}

void CButtonUI::PaintStatusImage(HDC hDC) {
    // The cut is made once: it fills the normal image, which makes this test fail at later paints.
    // If the strip's image cannot be loaded, the normal image stays empty and the next paint tries
    // again.
    if (!m_sStateImage.IsEmpty() && m_nStateCount > 0 && m_sNormalImage.IsEmpty()) {
        CUIString columns[4];
        if (CutStateStrip(m_sStateImage, m_nStateCount, columns) > 0) {
            m_sNormalImage = columns[0];
            // Columns are normal, hot, pushed, disabled. With two, the second serves for both hot
            // and pushed; with three, pushed gets its own; the disabled image is replaced only
            // from four on. The focused image never comes from the strip.
            if (m_nStateCount >= 2) {
                m_sHotImage = columns[1];
                m_sPushedImage = columns[1];
            }
            if (m_nStateCount >= 3) m_sPushedImage = columns[2];
            if (m_nStateCount >= 4) m_sDisabledImage = columns[3];
        }
    }
    // Has to come before the choice below, which reads only the bits.
    RefreshStateBits();

    const CUIString* chosen = nullptr;
    // The order is the priority: a button that is both hot and pushed shows the pushed image.
    if ((m_uButtonState & StateDisabled) != 0) {
        chosen = &m_sDisabledImage;
    } else if ((m_uButtonState & StatePushed) != 0) {
        chosen = &m_sPushedImage;
    } else if ((m_uButtonState & StateHot) != 0) {
        chosen = &m_sHotImage;
    } else if ((m_uButtonState & StateFocused) != 0) {
        chosen = &m_sFocusedImage;
    }
    // If the chosen image is empty or cannot be drawn, the normal image takes its place, not that
    // of the next state. A pushed button without a pushed image looks normal even if it has a hot
    // one.
    if (chosen != nullptr && !chosen->IsEmpty() && DrawImage(hDC, chosen->GetData())) return;
    if (!m_sNormalImage.IsEmpty()) DrawImage(hDC, m_sNormalImage.GetData());
}

void CButtonUI::PaintForeImage(HDC hDC) {
    // The hot image replaces the label's foreground image when it can be drawn; otherwise the
    // label paints its own.
    if ((m_uButtonState & StateHot) != 0 && !m_sHotForeImage.IsEmpty() && DrawImage(hDC, m_sHotForeImage.GetData()))
        return;
    CLabelUI::PaintForeImage(hDC);
}

void CButtonUI::PaintText(HDC hDC) {
    RefreshStateBits();
    // Runs before the text colours are read below, so that defaults it fills in are used at once.
    FillDefaultTextColors();
    const CUIString text = GetText();
    if (text.IsEmpty()) return;

    DWORD color = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    // Unlike the images, each test includes whether the colour is set, so the choice moves on to
    // the next state. A button that is hot and pushed with only a hot colour uses that one; with
    // none set, the normal or disabled colour stays.
    if ((m_uButtonState & StatePushed) != 0 && m_dwPushedTextColor != 0) {
        color = m_dwPushedTextColor;
    } else if ((m_uButtonState & StateHot) != 0 && m_dwHotTextColor != 0) {
        color = m_dwHotTextColor;
    } else if ((m_uButtonState & StateFocused) != 0 && m_dwFocusedTextColor != 0) {
        color = m_dwFocusedTextColor;
    }
    int font = m_iFont;
    // Fonts follow the same order, but "not set" is -1 here, since 0 is taken as a font index.
    // Colour and font are chosen separately, so they may come from different states.
    if ((m_uButtonState & StatePushed) != 0 && m_iPushedFont != -1) {
        font = m_iPushedFont;
    } else if ((m_uButtonState & StateHot) != 0 && m_iHotFont != -1) {
        font = m_iHotFont;
    } else if ((m_uButtonState & StateFocused) != 0 && m_iFocusedFont != -1) {
        font = m_iFocusedFont;
    }
    DrawLabelText(hDC, GetTextRect(), text, color, font, m_uTextStyle);
}

}  // namespace SkinUI
