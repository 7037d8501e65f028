// The drawn IP address field: its octets, input and painting.
#include "uiframework/controls/ip_address_ex.h"

#include <cwchar>

#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

const int kLastSection = 4;
const int kMaxDigits = 3;

// Limits a value to what an octet can hold: 300 becomes 255 and -1 becomes 0.
int Clamp(int value) { return value < 0 ? 0 : (value > 255 ? 255 : value); }

// The digit of a digit key, 0 for any other key.
wchar_t DigitOf(WPARAM key) {
    // Returns the character and not its value, so the 0 key gives '0', which is not zero and stays
    // distinct from the result for other keys.
    if (key >= '0' && key <= '9') return static_cast<wchar_t>(key);
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return static_cast<wchar_t>(L'0' + (key - VK_NUMPAD0));
    return 0;
}

}  // namespace

CIPAddressExUI::CIPAddressExUI()
    : m_nFirst(0), m_nSecond(0), m_nThird(0), m_nFourth(0), m_nActiveSection(0), m_chNum(0) {
    SetReadOnly(true);
    UpdateText();
}

CIPAddressExUI::~CIPAddressExUI() = default;

const wchar_t* CIPAddressExUI::GetClass() const { return L"IPAddressExUI"; }

void* CIPAddressExUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && std::wcscmp(name, L"IPAddress") == 0) return static_cast<CIPAddressExUI*>(this);
    return CEditUI::GetInterface(name);
}

UINT CIPAddressExUI::GetInputFlags() {
    return IsEnabled() ? static_cast<UINT>(InputTabStop | InputSetCursor) : 0u;
}

// The index counts from 1, as m_nActiveSection does; anything outside 1 to 4 gives 0.
int CIPAddressExUI::GetOctet(int index) const {
    const int octets[] = {m_nFirst, m_nSecond, m_nThird, m_nFourth};
    return index >= 1 && index <= kLastSection ? octets[index - 1] : 0;
}

void CIPAddressExUI::SetOctets(int first, int second, int third, int fourth) {
    m_nFirst = Clamp(first);
    m_nSecond = Clamp(second);
    m_nThird = Clamp(third);
    m_nFourth = Clamp(fourth);
    UpdateText();
}

// PaintText draws from the four octets and only tests this text for being empty, so the text has
// to be rewritten after every change to keep both alike.
void CIPAddressExUI::UpdateText() {
    CUIString text;
    text.Format(L"%d.%d.%d.%d", m_nFirst, m_nSecond, m_nThird, m_nFourth);
    SetText(text.GetData());
}

// Gives direct access to the picked octet. Section 0 means that none is picked and yields null,
// which callers have to check before they use the pointer.
int* CIPAddressExUI::ActiveOctet() {
    switch (m_nActiveSection) {
    case 1:
        return &m_nFirst;
    case 2:
        return &m_nSecond;
    case 3:
        return &m_nThird;
    case 4:
        return &m_nFourth;
    default:
        return nullptr;
    }
}

// Leaves m_strNum alone, because AppendDigit calls this in the middle of a number; callers that
// end a number empty it themselves.
void CIPAddressExUI::SetActive(int value) {
    // Without a picked octet there is nothing to change.
    int* octet = ActiveOctet();
    if (octet == nullptr) return;
    *octet = Clamp(value);
    UpdateText();
}

void CIPAddressExUI::AppendDigit(wchar_t digit) {
    if (ActiveOctet() == nullptr) return;
    m_chNum = digit;
    m_strNum += digit;
    // Converts all digits typed so far, so the first one replaces the old octet and later ones
    // extend it. Typing 2, 5, 6 sets 2, then 25, then 256 limited to 255.
    SetActive(static_cast<int>(std::wcstol(m_strNum.GetData(), nullptr, 10)));
    // Counts digits, not the value, so "001" also completes an octet. The pick then moves on,
    // except in the fourth octet, where the next digit starts a new number in place.
    if (m_strNum.GetLength() >= kMaxDigits) {
        if (m_nActiveSection < kLastSection) ++m_nActiveSection;
        m_strNum.Empty();
    }
}

// Callers keep the target between 1 and 4; there is no check here.
void CIPAddressExUI::MoveActive(int to) {
    // The digits typed so far already stand in the octet they were typed in.
    m_strNum.Empty();
    m_nActiveSection = to;
    Invalidate();
}

void CIPAddressExUI::HandleEvent(TControlEvent& event) {
    switch (event.type) {
    case EventKillFocus:
        if (IsEnabled()) {
            // Digits may remain in m_strNum, but AppendDigit accepts none while nothing is picked,
            // and both ways to pick an octet again, a press and MoveActive, empty it first.
            m_nActiveSection = 0;
            Invalidate();
        }
        break;
    case EventButtonDown:
    case EventDblClick:
    case EventRButtonDown: {
        if (!IsEnabled()) return;
        m_strNum.Empty();
        // The press picks by quarters of the whole control. At a width of 100, x = 25 still picks
        // the first octet, 26 the second and 80 the fourth, which also gets what the division
        // leaves over.
        const int quarter = (m_rcItem.right - m_rcItem.left) / 4;
        const int x = event.mousePos.x - m_rcItem.left;
        m_nActiveSection = x <= quarter ? 1 : (x <= 2 * quarter ? 2 : (x <= 3 * quarter ? 3 : 4));
        UpdateText();
        break;
    }
    case EventScrollWheel:
        if (IsEnabled() && ActiveOctet() != nullptr) {
            // SetActive limits the result, so the wheel stops at 0 and 255 and does not wrap or
            // carry into a neighbour.
            SetActive(*ActiveOctet() + (LOWORD(event.wParam) == SB_LINEUP ? 1 : -1));
        }
        break;
    case EventKeyDown: {
        if (!IsEnabled()) return;
        const wchar_t digit = DigitOf(event.wParam);
        int* octet = ActiveOctet();
        if (event.wParam == VK_DELETE || event.wParam == VK_BACK) {
            if (octet != nullptr) {
                // Drops the digits typed so far, so that the next one begins a new number and does
                // not extend the deleted one.
                m_strNum.Empty();
                SetActive(0);
            }
        } else if (digit != 0) {
            AppendDigit(digit);
        } else if (event.wParam == VK_UP || event.wParam == VK_DOWN) {
            if (octet != nullptr) SetActive(*octet + (event.wParam == VK_UP ? 1 : -1));
        } else if (event.wParam == VK_LEFT) {
            if (m_nActiveSection >= 2) MoveActive(m_nActiveSection - 1);
        } else if (event.wParam == VK_RIGHT || event.wParam == VK_OEM_PERIOD || event.wParam == VK_DECIMAL) {
            // With nothing picked (0) this moves to the first octet, so the keyboard alone can
            // start an entry.
            if (m_nActiveSection <= 3) MoveActive(m_nActiveSection + 1);
        }
        break;
    }
    default:
        break;
    }
    // Goes straight to the label and passes over CEditUI, whose own event handling would otherwise
    // act on the same keys and presses.
    CLabelUI::HandleEvent(event);
}

void CIPAddressExUI::PaintText(HDC hDC) {
    FillDefaultTextColors();
    if (GetText().IsEmpty()) return;
    const RECT area = GetTextRect();
    const int quarter = (area.right - area.left) / 4;
    const DWORD color = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    const UINT style = m_uTextStyle | DT_SINGLELINE | DT_NOPREFIX;
    // In an area 200 wide starting at 0, quarter is 50: the dots' rectangles start at 50, 100 and
    // 150, and those of the digits below at 25, 75, 125 and 175.
    for (int i = 1; i <= 3; ++i) {
        RECT dot = {area.left + i * quarter, area.top, area.right, area.bottom};
        CRenderEngine::DrawPlainText(hDC, m_pManager, dot, L".", color, m_iFont, style);
    }
    // An address of all zeros with no octet picked counts as blank and shows the dots alone;
    // picking an octet brings the zeros out.
    if (m_nFirst == 0 && m_nSecond == 0 && m_nThird == 0 && m_nFourth == 0 && m_nActiveSection == 0) return;
    for (int k = 1; k <= kLastSection; ++k) {
        CUIString digits;
        digits.Format(L"%d", GetOctet(k));
        RECT rc = {area.left + (k - 1) * quarter + quarter / 2, area.top, area.right, area.bottom};
        // The enabled test matters because losing the focus while disabled leaves the pick in
        // place.
        if (k == m_nActiveSection && IsEnabled()) {
            // The background behind the digits only, as an opaque text cell.
            const SIZE size = CRenderEngine::MeasureText(hDC, m_pManager, digits.GetData(), m_iFont);
            // Works out where DrawText centres the line, so that the cell sits right behind the
            // digits: text 16 high in an area 30 high starts 7 below its top.
            const int top = (style & DT_VCENTER) != 0 ? rc.top + (rc.bottom - rc.top - size.cy) / 2 : rc.top;
            const RECT cell = {rc.left, top, rc.left + size.cx, top + size.cy};
            CRenderEngine::DrawColor(hDC, cell, kActiveBkColor);
            CRenderEngine::DrawPlainText(hDC, m_pManager, rc, digits.GetData(), 0xFFFFFFFF, m_iFont, style);
        } else {
            CRenderEngine::DrawPlainText(hDC, m_pManager, rc, digits.GetData(), color, m_iFont, style);
        }
    }
}

}  // namespace SkinUI
