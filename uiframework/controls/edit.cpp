// The edit control: its settings and attributes, its events (opening the
// native window), and painting its text, tip and state images.
#include "uiframework/controls/edit.h"

#include <cstdlib>
#include <cwchar>

#include "uiframework/controls/edit_wnd.h"
#include "uiframework/controls/field_desired_size.h"
#include "uiframework/controls/field_state_image.h"
#include "uiframework/core/base/number_list.h"
#include "uiframework/core/controls/control_state.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"
#include "uiframework/core/resources/resource_registry.h"

namespace SkinUI {

namespace {

bool Is(const wchar_t* name, const wchar_t* key) { return ::_wcsicmp(name, key) == 0; }
bool ReadBool(const wchar_t* value) { return ::_wcsicmp(value, L"true") == 0; }

const int kDefaultMaxChar = 255;
const DWORD kDefaultTipColor = 0xFFBAC0C5;
// Colours are ARGB with alpha in the top byte. At FF the native window fills its background with a
// solid brush; any other alpha makes it try a snapshot of what lies behind.
const DWORD kWhite = 0xFFFFFFFF;

}  // namespace

CEditUI::CEditUI()
    : m_pWindow(nullptr),
      m_iMaxChar(kDefaultMaxChar),
      m_bReadOnly(false),
      m_bPasswordMode(false),
      m_bAutoSelAll(false),
      m_cPasswordChar(L'*'),
      m_uButtonState(0),
      m_dwTipValueColor(kDefaultTipColor),
      m_dwEditbkColor(kWhite),
      m_dwEditTextColor(0),
      m_dwEditStyle(0) {
    // Four pixels are kept free at the left and right and three at the top and bottom, both for
    // the painted text and for the native window's area.
    SetTextPadding(RECT{4, 3, 4, 3});
    SetBkColor(kWhite);
}

CEditUI::~CEditUI() {
    if (m_pWindow != nullptr) {
        // The pointer stays set while the window goes: the focus it hands
        // back to the paint window must not open a new one for this control.
        m_pWindow->DetachOwner();
        // DetachOwner makes the window forget this control before destroying it, so OnDestroyed
        // does not clear the pointer and it is cleared here. The window deletes itself, hence no
        // delete.
        m_pWindow = nullptr;
    }
}

const wchar_t* CEditUI::GetClass() const { return L"EditUI"; }

void* CEditUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && Is(name, L"Edit")) return static_cast<CEditUI*>(this);
    return CLabelUI::GetInterface(name);
}

// A disabled edit asks for neither, so it is no tab stop and leaves the cursor alone.
UINT CEditUI::GetInputFlags() { return IsEnabled() ? static_cast<UINT>(InputTabStop | InputSetCursor) : 0u; }

void CEditUI::SetText(const wchar_t* text) {
    // The member is set before the window's text: the change the native edit then reports finds
    // both equal and sends no "textchanged". That notification is kept for the user's typing.
    m_sText = text;
    if (m_pWindow != nullptr) ::SetWindowTextW(m_pWindow->GetHWND(), m_sText.GetData());
    Invalidate();
}

void CEditUI::SetPos(RECT rc, bool needInvalidate) {
    CLabelUI::SetPos(rc, needInvalidate);
    PlaceNativeWindow(false);
}

void CEditUI::Move(int dx, int dy, bool needInvalidate) {
    CLabelUI::Move(dx, dy, needInvalidate);
    PlaceNativeWindow(true);
}

// Called after the base has stored the new rectangle, from which CalcWindowPos works. The result
// is in client coordinates for a child window and in screen coordinates for the pop-up used over a
// layered window. With keepSize the system ignores the width and height passed.
void CEditUI::PlaceNativeWindow(bool keepSize) {
    if (m_pWindow == nullptr || m_pWindow->GetHWND() == nullptr) return;
    const RECT rc = m_pWindow->CalcWindowPos();
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (keepSize) flags |= SWP_NOSIZE;
    ::SetWindowPos(m_pWindow->GetHWND(), nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, flags);
}

void CEditUI::SetVisible(bool visible) {
    CLabelUI::SetVisible(visible);
    // The resulting state is tested, not the argument, since that is what decides whether the
    // window may stay open.
    if (!IsVisible()) CloseNativeWindow();
}

void CEditUI::SetInheritedVisible(bool visible) {
    CLabelUI::SetInheritedVisible(visible);
    if (!IsVisible()) CloseNativeWindow();
}

void CEditUI::CloseNativeWindow() {
    // Without an open window there is nothing to close, and without a manager there is no paint
    // window to take the focus.
    if (m_pWindow == nullptr || m_pManager == nullptr) return;
    // Only the edit's own focus is taken away. When the focus has moved on
    // already, the window's close is on its way and the control that has
    // the focus now keeps it.
    if (m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
    // The native window closes once it has lost the keyboard focus.
    HWND native = m_pWindow != nullptr ? m_pWindow->GetHWND() : nullptr;
    // Losing the keyboard focus makes the native window post itself WM_CLOSE, and its OnDestroyed
    // then clears m_pWindow. The close is only posted, so m_pWindow can still be set when this
    // returns.
    if (native != nullptr && ::GetFocus() == native) ::SetFocus(m_pManager->GetPaintWindow());
}

void CEditUI::SetEnabled(bool enable) {
    CLabelUI::SetEnabled(enable);
    if (IsEnabled()) return;
    // The mouse-leave event does not clear the hot flag while the edit is disabled, so a flag kept
    // here could still show once the edit is enabled again.
    m_uButtonState = 0;
    // A disabled edit takes no typing: its open window closes as when hidden.
    CloseNativeWindow();
}

bool CEditUI::OpenNativeWindow() {
    CEditWnd* window = new CEditWnd();
    // Set before Init, because Init moves the keyboard focus and a focus event arriving meanwhile
    // must find a window and not open a second one. It also lets a failed window clear the pointer
    // through OnDestroyed.
    m_pWindow = window;
    if (!window->Init(this)) {
        // A window that got as far as its last message has deleted itself
        // and cleared m_pWindow; only one that never existed is ours to free.
        if (m_pWindow == window) {
            m_pWindow = nullptr;
            delete window;
        }
        return false;
    }
    return true;
}

void CEditUI::HandleEvent(TControlEvent& event) {
    // An edit that takes no mouse input hands mouse events to its parent, and to the label only
    // when it has no parent.
    if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
        if (m_pParent != nullptr) {
            m_pParent->HandleEvent(event);
        } else {
            CLabelUI::HandleEvent(event);
        }
        return;
    }
    switch (event.type) {
    case EventSetCursor:
        if (IsEnabled()) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_IBEAM));
            return;
        }
        break;
    case EventWindowSize:
        // Closing and opening again puts the native window where the new
        // layout has the control.
        if (m_pWindow != nullptr && m_pManager != nullptr) m_pManager->DeferFocus(this);
        break;
    case EventScrollWheel:
        // With the native window open the wheel event ends here, so neither the label nor anything
        // behind it acts on it.
        if (m_pWindow != nullptr) return;
        break;
    case EventSetFocus:
        if (IsEnabled()) {
            // The focus can return before an earlier window has handled its posted close; that
            // window is then kept instead of opening another.
            if (m_pWindow == nullptr) OpenNativeWindow();
            Invalidate();
        }
        break;
    case EventKillFocus:
        if (IsEnabled()) Invalidate();
        break;
    case EventButtonDown:
    case EventDblClick:
    case EventRButtonDown:
        // HandleMouseEvent returns true on each of its paths, so the label sees a press only while
        // the edit is disabled.
        if (IsEnabled() && HandleMouseEvent(event)) return;
        break;
    case EventMouseMove:
    case EventButtonUp:
    case EventContextMenu:
        return;
    case EventMouseEnter:
        if (IsEnabled() && ::PtInRect(&m_rcItem, event.mousePos)) {
            // Repaints only when the flag really changes, so repeated enter events cost nothing.
            if ((m_uButtonState & StateHot) == 0) {
                m_uButtonState |= StateHot;
                Invalidate();
            }
        }
        break;
    case EventMouseLeave:
        if (IsEnabled()) {
            m_uButtonState &= ~StateHot;
            Invalidate();
            return;
        }
        break;
    default:
        break;
    }
    CLabelUI::HandleEvent(event);
}

bool CEditUI::HandleMouseEvent(TControlEvent& event) {
    // The system edit captures the mouse itself for a drag selection once it gets the press passed
    // on below, so the manager's capture is given up first.
    if (m_pManager != nullptr) m_pManager->ReleaseCapture();
    // The native window closes on losing the keyboard focus, but the manager may still count this
    // control as focused. No new focus event comes then, so the press itself has to open the
    // window.
    if (IsFocused() && m_pWindow == nullptr) {
        if (OpenNativeWindow() && ::PtInRect(&m_rcItem, event.mousePos)) m_pWindow->SelectAll();
        return true;
    }
    // Not focused and no window open: the press counts as handled and nothing is opened here.
    if (m_pWindow == nullptr) return true;
    HWND native = m_pWindow->GetHWND();
    if (m_bAutoSelAll) {
        // The press took the keyboard focus to the paint window: give it
        // back, with the selection as it was.
        ::SetFocus(native);
        return true;
    }
    ::SendMessageW(native, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    // Converts the press from the paint window's coordinates to the text area's. With the
    // control's left edge at 100 and a padding of 4, a press at x = 150 becomes 46, and one in the
    // padding at 102 becomes -2.
    const RECT padding = GetTextPadding();
    const int x = event.mousePos.x - m_rcItem.left - padding.left;
    const int y = event.mousePos.y - m_rcItem.top - padding.top;
    ::SendMessageW(native, WM_LBUTTONDOWN, event.wParam, MAKELPARAM(x, y));
    return true;
}

void CEditUI::SetReadOnly(bool readOnly) {
    if (m_bReadOnly == readOnly) return;
    m_bReadOnly = readOnly;
    // An open window is told at once; one opened later gets the setting from CEditWnd::Init.
    if (m_pWindow != nullptr) ::SendMessageW(m_pWindow->GetHWND(), EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
    Invalidate();
}

void CEditUI::SetPasswordMode(bool passwordMode) {
    if (m_bPasswordMode == passwordMode) return;
    m_bPasswordMode = passwordMode;
    Invalidate();
    // The rest brings an open window into line; with none open, Init applies the style and the
    // character when it creates the window.
    if (m_pWindow == nullptr) return;
    HWND native = m_pWindow->GetHWND();
    LONG_PTR style = ::GetWindowLongPtrW(native, GWL_STYLE);
    style = passwordMode ? (style | ES_PASSWORD) : (style & ~static_cast<LONG_PTR>(ES_PASSWORD));
    ::SetWindowLongPtrW(native, GWL_STYLE, style);
    // The system edit hides or shows its characters by the password
    // character, not by the style alone.
    ::SendMessageW(native, EM_SETPASSWORDCHAR, passwordMode ? m_cPasswordChar : 0, 0);
    ::InvalidateRect(native, nullptr, TRUE);
}

void CEditUI::SetPasswordChar(wchar_t ch) {
    // Zero would switch the native edit's masking off, so it is refused and the old character
    // stays.
    if (ch == 0 || m_cPasswordChar == ch) return;
    m_cPasswordChar = ch;
    // In a window that is not in password mode the character would turn
    // password mode on.
    if (m_pWindow != nullptr && m_bPasswordMode) ::SendMessageW(m_pWindow->GetHWND(), EM_SETPASSWORDCHAR, ch, 0);
    Invalidate();
}

void CEditUI::SetMaxChar(int maxChar) {
    m_iMaxChar = maxChar;
    // The system applies this limit to typing only: text set by SetText may be longer and is not
    // cut. Zero stands for the system's own maximum.
    if (m_pWindow != nullptr) ::SendMessageW(m_pWindow->GetHWND(), EM_LIMITTEXT, static_cast<WPARAM>(maxChar), 0);
}

// Only the stored style changes. Init adds it to the native window on opening, so a window already
// open keeps its present rule until it is opened again.
void CEditUI::SetNumberOnly(bool numberOnly) {
    if (numberOnly) {
        m_dwEditStyle |= ES_NUMBER;
    } else {
        m_dwEditStyle &= ~static_cast<DWORD>(ES_NUMBER);
    }
}

void CEditUI::SetTipValue(const wchar_t* text) { m_sTipValue = text; }

CUIString CEditUI::GetTipValue() const {
    // For resource texts the stored string is an id and is looked up on each call, so the member
    // itself never holds the resolved text.
    if (!IsResourceText()) return m_sTipValue;
    return CResourceRegistry::GetInstance()->GetText(m_sTipValue.GetData());
}

void CEditUI::SetNormalImage(const wchar_t* description) {
    m_sNormalImage = description;
    Invalidate();
}

void CEditUI::SetHotImage(const wchar_t* description) {
    m_sHotImage = description;
    Invalidate();
}

void CEditUI::SetFocusedImage(const wchar_t* description) {
    m_sFocusedImage = description;
    Invalidate();
}

void CEditUI::SetDisabledImage(const wchar_t* description) {
    m_sDisabledImage = description;
    Invalidate();
}

void CEditUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (Is(name, L"readonly")) {
        SetReadOnly(ReadBool(value));
    } else if (Is(name, L"numberonly")) {
        SetNumberOnly(ReadBool(value));
    } else if (std::wcscmp(name, L"autoselall") == 0) {
        SetAutoSelAll(std::wcscmp(value, L"true") == 0);
    } else if (Is(name, L"password")) {
        SetPasswordMode(ReadBool(value));
    } else if (Is(name, L"passwordchar")) {
        // An empty value keeps the character: none would show the text.
        SetPasswordChar(value[0]);
    } else if (Is(name, L"maxchar")) {
        // A value that does not start with a number gives 0.
        SetMaxChar(static_cast<int>(std::wcstol(value, nullptr, 10)));
    } else if (Is(name, L"normalimage")) {
        SetNormalImage(value);
    } else if (Is(name, L"hotimage")) {
        SetHotImage(value);
    } else if (Is(name, L"focusedimage")) {
        SetFocusedImage(value);
    } else if (Is(name, L"disabledimage")) {
        SetDisabledImage(value);
    } else if (Is(name, L"tipvalue")) {
        SetTipValue(value);
    } else if (Is(name, L"tipvaluecolor")) {
        SetTipValueColor(ReadColorValue(value));
    } else if (Is(name, L"nativetextcolor")) {
        SetNativeEditTextColor(ReadColorValue(value));
    } else if (Is(name, L"nativebkcolor")) {
        SetNativeEditBkColor(ReadColorValue(value));
    } else {
        // Names not known here belong to the label and its bases.
        CLabelUI::SetAttribute(name, value);
    }
}

SIZE CEditUI::GetDesiredSize(SIZE available) {
    (void)available;
    return FieldDesiredSize(*this, m_nFixedHeight != 0, m_pManager, m_iFont, m_rcTextPadding);
}

// Painting and CEditWnd::CalcPos both start from this rectangle, which keeps the text in place
// when the window opens. An item of (10, 10, 210, 34) with the default padding gives (14, 13, 206,
// 31); a font 14 high is then centred in those 18 pixels, from 15 to 29.
RECT CEditUI::GetEditTextRect() const {
    RECT rc = m_rcItem;
    rc.left += m_rcTextPadding.left;
    rc.top += m_rcTextPadding.top;
    rc.right -= m_rcTextPadding.right;
    rc.bottom -= m_rcTextPadding.bottom;
    return rc;
}

void CEditUI::PaintStatusImage(HDC hDC) {
    PaintFieldStateImage(*this, hDC, m_uButtonState,
                         FieldStateImages{m_sNormalImage, m_sHotImage, m_sFocusedImage, m_sDisabledImage});
}

void CEditUI::PaintText(HDC hDC) {
    // Has to run before the text colours are read further down.
    FillDefaultTextColors();
    const CUIString text = GetText();
    const CUIString tip = GetTipValue();
    RECT rc = GetEditTextRect();
    const UINT style = m_uTextStyle | DT_SINGLELINE;
    // A text equal to the tip is drawn as the tip, in the tip colour, even in password mode.
    if (text.IsEmpty() || text == tip) {
        if (tip.IsEmpty()) return;
        CRenderEngine::DrawPlainText(hDC, m_pManager, rc, tip.GetData(), m_dwTipValueColor, m_iFont, style);
        return;
    }
    CUIString shown;
    if (m_bPasswordMode) {
        // One mask character stands for each wchar_t, so "abc" is painted as "***" and its length
        // stays visible.
        for (int i = 0; i < text.GetLength(); ++i) shown += m_cPasswordChar;
    } else {
        shown = text;
    }
    const DWORD color = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    CRenderEngine::DrawPlainText(hDC, m_pManager, rc, shown.GetData(), color, m_iFont, style);
}

}  // namespace SkinUI
