// The hot-key field's native control: opening it over the field, the
// notifications the paint window reflects to it, its painting and its end.
#include "uiframework/controls/hot_key_wnd.h"

#include <commctrl.h>

#include "uiframework/controls/control_classes.h"
#include "uiframework/controls/hot_key.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/argb_color.h"

namespace SkinUI {

namespace {

// The paint manager reflects a child's notifications back to the child under
// the message number plus this offset.
const UINT kReflectOffset = 0x2000;

}  // namespace

CHotKeyWnd::CHotKeyWnd() : m_bInit(false) {}

const wchar_t* CHotKeyWnd::GetWndClassName() const { return L"HotKeyClass"; }
const wchar_t* CHotKeyWnd::GetBaseClassName() const { return HOTKEY_CLASSW; }

RECT CHotKeyWnd::CalcPos() const {
    RECT empty = {0, 0, 0, 0};
    if (m_pOwner == nullptr || m_pOwner->GetManager() == nullptr) return empty;
    const RECT padding = m_pOwner->GetTextPadding();
    const RECT item = m_pOwner->GetPos();
    RECT rc = {item.left + padding.left, item.top + padding.top, item.right - padding.right,
               item.bottom - padding.bottom};
    const TFontData* font = m_pOwner->GetManager()->GetFontData(m_pOwner->GetFont());
    const int fontHeight = font != nullptr ? font->metrics.tmHeight : 0;
    const int areaHeight = rc.bottom - rc.top;
    if (fontHeight > 0 && fontHeight < areaHeight) {
        rc.top += (areaHeight - fontHeight) / 2;
        rc.bottom = rc.top + fontHeight;
    }
    return rc;
}

bool CHotKeyWnd::Init(CHotKeyUI* owner) {
    if (owner == nullptr || owner->GetManager() == nullptr) return false;
    m_pOwner = owner;
    CPaintManagerUI* manager = owner->GetManager();
    // The system registers the control's class only on request.
    if (!RegisterControlClasses(ICC_HOTKEY_CLASS)) return false;
    // Nothing of this object is touched once creation failed: the window's
    // last message may have deleted it.
    if (Create(manager->GetPaintWindow(), nullptr, WS_CHILD | ES_AUTOHSCROLL, 0, CalcPos()) == nullptr) return false;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(manager->GetFont(owner->GetFont())), TRUE);
    SendMessage(HKM_SETHOTKEY, MAKEWORD(owner->m_wVirtualKeyCode, owner->m_wModifiers), 0);
    owner->SetText(owner->GetHotKeyName().GetData());
    ::EnableWindow(m_hWnd, owner->IsEnabled() ? TRUE : FALSE);
    ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    ::SetFocus(m_hWnd);
    // From here on, changes are the user's and go back to the field.
    m_bInit = true;
    return true;
}

void CHotKeyWnd::OnEditChanged() {
    if (!m_bInit || m_pOwner == nullptr) return;
    CHotKeyUI* owner = m_pOwner;
    const WORD hotKey = static_cast<WORD>(SendMessage(HKM_GETHOTKEY));
    owner->m_wVirtualKeyCode = LOBYTE(hotKey);
    owner->m_wModifiers = HIBYTE(hotKey);
    if (owner->m_wVirtualKeyCode != 0) {
        owner->SetText(owner->GetHotKeyName().GetData());
    } else {
        owner->m_wModifiers = 0;
        owner->SetText(L"");
    }
    // Last: a listener may delete the field, and with it this window.
    owner->GetManager()->SendNotify(owner, L"textchanged");
}

void CHotKeyWnd::OnPaint() {
    PAINTSTRUCT paint = {};
    HDC dc = ::BeginPaint(m_hWnd, &paint);
    if (dc == nullptr) return;
    RECT client = {};
    ::GetClientRect(m_hWnd, &client);
    if (m_pOwner != nullptr) {
        HBRUSH brush = ::CreateSolidBrush(ArgbToColorRef(m_pOwner->GetNativeBkColor()));
        ::FillRect(dc, &client, brush);
        ::DeleteObject(brush);
        const CUIString text = m_pOwner->GetHotKeyName();
        m_pOwner->FillDefaultTextColors();
        ::SetTextColor(dc, ArgbToColorRef(m_pOwner->GetTextColor()));
        ::SetBkMode(dc, TRANSPARENT);
        HGDIOBJ oldFont = ::SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
        RECT rc = client;
        ::DrawTextW(dc, text.GetData(), -1, &rc, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        SIZE extent = {0, 0};
        ::GetTextExtentPoint32W(dc, text.GetData(), text.GetLength(), &extent);
        ::SelectObject(dc, oldFont);
        ::SetCaretPos(extent.cx, 0);
    }
    ::EndPaint(m_hWnd, &paint);
}

LRESULT CHotKeyWnd::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KILLFOCUS: {
        const LRESULT result = CWindowWnd::ProcessMessage(message, wParam, lParam);
        PostMessage(WM_CLOSE);
        return result;
    }
    case WM_CLOSE:
        // The focus came back (a click on the field hands it back to this
        // window) before the close posted on losing it arrived.
        if (::GetFocus() == m_hWnd) return 0;
        break;
    case WM_COMMAND + kReflectOffset:
        if (HIWORD(wParam) == EN_CHANGE) {
            OnEditChanged();
        } else if (HIWORD(wParam) == EN_UPDATE) {
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            if (m_pOwner != nullptr) m_pOwner->GetManager()->SendNotify(m_pOwner, L"return");
            return 0;
        }
        break;
    case WM_NCACTIVATE:
    case WM_NCCALCSIZE:
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    default:
        break;
    }
    return CWindowWnd::ProcessMessage(message, wParam, lParam);
}

}  // namespace SkinUI
