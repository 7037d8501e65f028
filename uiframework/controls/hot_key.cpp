// The hot-key field: key names, its attributes and events (opening the
// native control), and painting its images and text.
#include "uiframework/controls/hot_key.h"

#include <commctrl.h>

#include <cwchar>

#include "uiframework/controls/hot_key_wnd.h"
#include "uiframework/controls/field_desired_size.h"
#include "uiframework/controls/field_state_image.h"
#include "uiframework/controls/mouse_passthrough.h"
#include "uiframework/controls/native_field.h"
#include "uiframework/core/base/number_list.h"
#include "uiframework/core/controls/control_state.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

const int kMaxKeyName = 260;
const wchar_t kSeparator[] = L" + ";
const DWORD kWhite = 0xFFFFFFFF;
// The bit of a key's lParam that marks a key of the extended set.
const LONG kExtendedKey = 1L << 24;

// MapVirtualKeyExW gives these keys the scan codes they share with the numeric keypad, without a
// mark for the extended set. GetKeyName has to add that mark itself, or GetKeyNameTextW would
// answer with the keypad key's name.
bool IsExtended(UINT virtualKey) {
    switch (virtualKey) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
        return true;
    default:
        return false;
    }
}

}  // namespace

CHotKeyUI::CHotKeyUI()
    : m_pWindow(nullptr), m_uButtonState(0), m_dwHotKeybkColor(kWhite), m_wVirtualKeyCode(0), m_wModifiers(0) {
    // CHotKeyWnd::CalcPos takes this same padding off the field's rectangle, so a change here also
    // moves the native control.
    SetTextPadding(RECT{4, 3, 4, 3});
    SetBkColor(kWhite);
}

// The native window keeps a pointer to this field, so it has to be dealt with before the field's
// members go.
CHotKeyUI::~CHotKeyUI() { CloseFieldWindow(m_pWindow); }

const wchar_t* CHotKeyUI::GetClass() const { return L"HotKeyUI"; }

void* CHotKeyUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && std::wcscmp(name, L"HotKey") == 0) return static_cast<CHotKeyUI*>(this);
    return CLabelUI::GetInterface(name);
}

UINT CHotKeyUI::GetInputFlags() { return IsEnabled() ? static_cast<UINT>(InputTabStop | InputSetCursor) : 0u; }

CUIString CHotKeyUI::GetKeyName(UINT virtualKey) {
    const HKL layout = ::GetKeyboardLayout(0);
    const UINT scanCode = ::MapVirtualKeyExW(virtualKey, MAPVK_VK_TO_VSC, layout);
    // GetKeyNameTextW expects the layout of a key message's lParam, with the scan code from bit 16
    // up. Home has scan code 0x47, which gives 0x00470000, and 0x01470000 with the extended bit.
    LONG keyParam = static_cast<LONG>(scanCode << 16);
    if (IsExtended(virtualKey)) keyParam |= kExtendedKey;
    wchar_t name[kMaxKeyName + 1] = {};
    const int length = ::GetKeyNameTextW(keyParam, name, kMaxKeyName);
    return CUIString(name, length > 0 ? length : 0);
}

// Each modifier adds its separator at once, which relies on the key's name always coming last.
// With an English layout, K with HOTKEYF_CONTROL and HOTKEYF_SHIFT becomes "Ctrl + Shift + K".
CUIString CHotKeyUI::FormatHotKey(WORD virtualKey, WORD modifiers) {
    CUIString text;
    if (virtualKey == 0 && modifiers == 0) return text;
    if ((modifiers & HOTKEYF_CONTROL) != 0) {
        text += GetKeyName(VK_CONTROL);
        text += kSeparator;
    }
    if ((modifiers & HOTKEYF_SHIFT) != 0) {
        text += GetKeyName(VK_SHIFT);
        text += kSeparator;
    }
    if ((modifiers & HOTKEYF_ALT) != 0) {
        text += GetKeyName(VK_MENU);
        text += kSeparator;
    }
    text += GetKeyName(virtualKey);
    return text;
}

void CHotKeyUI::SetHotKey(WORD virtualKey, WORD modifiers) {
    m_wVirtualKeyCode = virtualKey;
    m_wModifiers = modifiers;
    // The message wants the key in the low byte and the modifiers in the high byte: K (0x4B) with
    // HOTKEYF_CONTROL (0x02) is sent as 0x024B. Only the low byte of either value gets through.
    if (m_pWindow != nullptr && m_pWindow->GetHWND() != nullptr) {
        ::SendMessageW(m_pWindow->GetHWND(), HKM_SETHOTKEY, MAKEWORD(virtualKey, modifiers), 0);
    }
    // Comes after the two members are stored, because GetHotKeyName builds the name from them.
    SetText(GetHotKeyName().GetData());
}

// Changes only what is shown. The key code and modifiers stay as they are, so a new shortcut has
// to go through SetHotKey to keep text and values in step.
void CHotKeyUI::SetText(const wchar_t* text) {
    m_sText = text;
    if (m_pWindow != nullptr && m_pWindow->GetHWND() != nullptr) ::SetWindowTextW(m_pWindow->GetHWND(), text);
    Invalidate();
}

// Destroys nothing itself: it takes the focus away, and CHotKeyWnd posts itself a WM_CLOSE when it
// loses the keyboard focus. The window may therefore still exist when this returns.
void CHotKeyUI::CloseNativeWindow() {
    if (m_pWindow == nullptr || m_pManager == nullptr) return;
    if (m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
    // The pointer is tested again because giving up the manager's focus can run code that closes
    // the control and clears m_pWindow.
    HWND native = m_pWindow != nullptr ? m_pWindow->GetHWND() : nullptr;
    if (native != nullptr && ::GetFocus() == native) ::SetFocus(m_pManager->GetPaintWindow());
}

void CHotKeyUI::SetVisible(bool visible) {
    CLabelUI::SetVisible(visible);
    // Asks for the resulting visibility instead of using the argument, since a field told to show
    // can still be hidden through its parent.
    if (!IsVisible()) CloseNativeWindow();
}

void CHotKeyUI::SetInheritedVisible(bool visible) {
    CLabelUI::SetInheritedVisible(visible);
    if (!IsVisible()) CloseNativeWindow();
}

void CHotKeyUI::SetEnabled(bool enable) {
    CLabelUI::SetEnabled(enable);
    if (IsEnabled()) return;
    // Mouse-leave events are ignored while the field is disabled, so a hot state left set here
    // would still be there after enabling it again.
    m_uButtonState = 0;
    CloseNativeWindow();
}

// In the switch, a break passes the event on to the label and a return ends it here. The native
// control is opened from two places, on gaining the focus and on a press, and both first check
// that m_pWindow is null so that a second one is never opened.
void CHotKeyUI::HandleEvent(TControlEvent& event) {
    if (PassOnUnwantedMouse<CLabelUI>(this, event)) return;
    switch (event.type) {
    case EventSetCursor:
        if (IsEnabled()) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_IBEAM));
            return;
        }
        break;
    case EventWindowSize:
        if (m_pWindow != nullptr && m_pManager != nullptr) m_pManager->DeferFocus(this);
        break;
    case EventScrollWheel:
        // With the control open the wheel is swallowed, so the label does not get it.
        if (m_pWindow != nullptr) return;
        break;
    case EventSetFocus:
        if (IsEnabled() && m_pWindow == nullptr) {
            OpenFieldWindow(this, m_pWindow);
            Invalidate();
        }
        break;
    case EventKillFocus:
        if (IsEnabled()) Invalidate();
        break;
    case EventButtonDown:
    case EventDblClick:
    case EventRButtonDown:
        if (!IsEnabled()) return;
        if (m_pManager != nullptr) m_pManager->ReleaseCapture();
        // Covers a field that has the manager's focus but no open control, where waiting for
        // EventSetFocus alone would leave the press without effect.
        if (IsFocused() && m_pWindow == nullptr) {
            OpenFieldWindow(this, m_pWindow);
        } else if (m_pWindow != nullptr && m_pWindow->GetHWND() != nullptr) {
            // The press took the keyboard focus to the paint window: the
            // open control gets it back and stays open.
            ::SetFocus(m_pWindow->GetHWND());
        }
        return;
    case EventMouseMove:
    case EventButtonUp:
    case EventContextMenu:
        return;
    case EventMouseEnter:
    case EventMouseLeave:
        if (IsEnabled()) {
            if (event.type == EventMouseEnter) {
                m_uButtonState |= StateHot;
            } else {
                m_uButtonState &= ~StateHot;
            }
            Invalidate();
        }
        return;
    default:
        break;
    }
    CLabelUI::HandleEvent(event);
}

void CHotKeyUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    // Unlike in the group box, the case of the names matters, and a name handled here is not
    // passed on to the label.
    if (std::wcscmp(name, L"normalimage") == 0) {
        m_sNormalImage = value;
        Invalidate();
    } else if (std::wcscmp(name, L"hotimage") == 0) {
        m_sHotImage = value;
        Invalidate();
    } else if (std::wcscmp(name, L"focusedimage") == 0) {
        m_sFocusedImage = value;
        Invalidate();
    } else if (std::wcscmp(name, L"disabledimage") == 0) {
        m_sDisabledImage = value;
        Invalidate();
    } else if (std::wcscmp(name, L"nativebkcolor") == 0) {
        SetNativeBkColor(ReadColorValue(value));
    } else {
        CLabelUI::SetAttribute(name, value);
    }
}

SIZE CHotKeyUI::GetDesiredSize(SIZE available) {
    (void)available;
    return FieldDesiredSize(*this, m_nFixedHeight != 0, m_pManager, m_iFont, m_rcTextPadding);
}

void CHotKeyUI::PaintStatusImage(HDC hDC) {
    PaintFieldStateImage(*this, hDC, m_uButtonState,
                         FieldStateImages{m_sNormalImage, m_sHotImage, m_sFocusedImage, m_sDisabledImage});
}

void CHotKeyUI::PaintText(HDC hDC) {
    // Has to run before the colours are read below, since it fills in those that were not set.
    FillDefaultTextColors();
    const CUIString text = GetText();
    if (text.IsEmpty()) return;
    RECT rc = GetTextRect();
    const DWORD color = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    // DT_SINGLELINE is forced because DrawText honours vertical centring and bottom alignment only
    // for single-line text.
    CRenderEngine::DrawPlainText(hDC, m_pManager, rc, text.GetData(), color, m_iFont, m_uTextStyle | DT_SINGLELINE);
}

}  // namespace SkinUI
