// The edit control's native window: opening it over the text area, the
// messages the paint window reflects to it, its colours and its end.
#include "uiframework/controls/edit_wnd.h"

#include <vector>

#include "uiframework/controls/edit.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/argb_color.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

// The paint manager reflects a child's notifications back to the child under
// the message number plus this offset.
const UINT kReflectOffset = 0x2000;

bool IsOpaque(DWORD argb) { return (argb >> 24) == 0xFF; }

CUIString ReadWindowText(HWND hwnd) {
    const int length = ::GetWindowTextLengthW(hwnd);
    if (length <= 0) return CUIString();
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(hwnd, buffer.data(), length + 1);
    return CUIString(buffer.data(), copied > 0 ? copied : 0);
}

}  // namespace

CEditWnd::CEditWnd() : m_pOwner(nullptr), m_hBkBrush(nullptr), m_hBkPattern(nullptr), m_bInit(false) {}

CEditWnd::~CEditWnd() { DeleteBkBrush(); }

const wchar_t* CEditWnd::GetWndClassName() const { return L"EditWnd"; }
const wchar_t* CEditWnd::GetBaseClassName() const { return L"Edit"; }

bool CEditWnd::IsLayered() const {
    return m_pOwner != nullptr && m_pOwner->GetManager() != nullptr && m_pOwner->GetManager()->IsLayered();
}

bool CEditWnd::Init(CEditUI* owner) {
    if (owner == nullptr || owner->GetManager() == nullptr) return false;
    m_pOwner = owner;
    CPaintManagerUI* manager = owner->GetManager();

    DWORD style = ES_AUTOHSCROLL;
    style |= IsLayered() ? (WS_POPUP | WS_VISIBLE) : WS_CHILD;
    const UINT textStyle = owner->GetTextStyle();
    if ((textStyle & DT_CENTER) != 0) {
        style |= ES_CENTER;
    } else if ((textStyle & DT_RIGHT) != 0) {
        style |= ES_RIGHT;
    }
    if (owner->IsPasswordMode()) style |= ES_PASSWORD;

    // Nothing of this object is touched once creation failed: the window's
    // last message may have deleted it (and cleared the owner's pointer).
    if (Create(manager->GetPaintWindow(), nullptr, style, 0, CalcWindowPos()) == nullptr) return false;

    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(manager->GetFont(owner->GetFont())), FALSE);
    SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(owner->GetMaxChar()), 0);
    if (owner->IsPasswordMode()) SendMessage(EM_SETPASSWORDCHAR, owner->GetPasswordChar(), 0);
    const CUIString text = owner->GetText();
    ::SetWindowTextW(m_hWnd, text.GetData());
    SendMessage(EM_SETMODIFY, FALSE, 0);
    SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(0, 0));
    ::EnableWindow(m_hWnd, owner->IsEnabled() ? TRUE : FALSE);
    SendMessage(EM_SETREADONLY, owner->IsReadOnly() ? TRUE : FALSE, 0);
    const LONG_PTR windowStyle = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, windowStyle | static_cast<LONG_PTR>(owner->GetExtraWindowStyles()));
    ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    ::SetFocus(m_hWnd);

    if (owner->IsAutoSelAll()) {
        SelectAll();
    } else {
        const int length = ::GetWindowTextLengthW(m_hWnd);
        SendMessage(EM_SETSEL, static_cast<WPARAM>(length), length);
    }
    // From here on, changes are the user's and go back to the control.
    m_bInit = true;
    return true;
}

void CEditWnd::SelectAll() {
    const int length = ::GetWindowTextLengthW(m_hWnd);
    SendMessage(EM_SETSEL, 0, length > 0 ? length : 1);
}

RECT CEditWnd::CalcPos() const {
    RECT empty = {0, 0, 0, 0};
    if (m_pOwner == nullptr || m_pOwner->GetManager() == nullptr) return empty;
    RECT rc = m_pOwner->GetEditTextRect();
    const TFontData* font = m_pOwner->GetManager()->GetFontData(m_pOwner->GetFont());
    const int fontHeight = font != nullptr ? font->metrics.tmHeight : 0;
    const int areaHeight = rc.bottom - rc.top;
    if (fontHeight > 0 && fontHeight < areaHeight) {
        rc.top += (areaHeight - fontHeight) / 2;
        rc.bottom = rc.top + fontHeight;
    }
    // Nothing of the window may show where an ancestor clips the control.
    for (CControlUI* ancestor = m_pOwner->GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent()) {
        if (!ancestor->IsVisible()) return empty;
        const RECT client = ancestor->GetClientPos();
        RECT clipped;
        if (!::IntersectRect(&clipped, &rc, &client)) return empty;
        // A scrolled container's client area reaches beyond what it shows.
        if (!::IntersectRect(&rc, &clipped, &ancestor->GetPos())) return empty;
    }
    return rc;
}

RECT CEditWnd::CalcWindowPos() const {
    RECT rc = CalcPos();
    if (!IsLayered()) return rc;
    RECT window = {};
    if (::GetWindowRect(m_pOwner->GetManager()->GetPaintWindow(), &window)) {
        ::OffsetRect(&rc, window.left, window.top - 1);
    }
    return rc;
}

void CEditWnd::DetachOwner() {
    m_pOwner = nullptr;
    m_bInit = false;
    if (m_hWnd != nullptr) {
        // Ends in OnDestroyed, which deletes this object.
        ::DestroyWindow(m_hWnd);
        return;
    }
    delete this;
}

LRESULT CEditWnd::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KILLFOCUS: {
        const LRESULT result = CWindowWnd::ProcessMessage(message, wParam, lParam);
        PostMessage(WM_CLOSE);
        return result;
    }
    case WM_CLOSE:
        // The focus came back (a click into the control's padding hands it
        // on to this window) before the close posted on losing it arrived.
        if (::GetFocus() == m_hWnd) return 0;
        break;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            if (m_pOwner != nullptr) m_pOwner->GetManager()->SendNotify(m_pOwner, L"return");
            return 0;
        }
        if (wParam == VK_TAB) {
            // A child window's Tab has already moved the manager's focus on
            // its way through the message filters; a pop-up's has not.
            if (m_pOwner != nullptr && IsLayered()) m_pOwner->GetManager()->FocusNextTabStop();
            return 0;
        }
        break;
    case WM_COMMAND + kReflectOffset:
        return OnReflectedCommand(wParam, lParam);
    case WM_CTLCOLOREDIT + kReflectOffset:
    case WM_CTLCOLORSTATIC + kReflectOffset:
        return OnReflectedColor(reinterpret_cast<HDC>(wParam));
    }
    return CWindowWnd::ProcessMessage(message, wParam, lParam);
}

LRESULT CEditWnd::OnReflectedCommand(WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (HIWORD(wParam)) {
    case EN_CHANGE: {
        if (!m_bInit || m_pOwner == nullptr) return 0;
        CEditUI* owner = m_pOwner;
        // Some system edits report a change for a key they refused (a
        // character past the limit) or for text the control itself set.
        const CUIString text = ReadWindowText(m_hWnd);
        if (text == owner->m_sText) return 0;
        owner->m_sText = text;
        if (IsLayered()) owner->Invalidate();
        // Last: a listener may delete the control, and with it this window.
        owner->GetManager()->SendNotify(owner, L"textchanged");
        return 0;
    }
    case EN_UPDATE:
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    default:
        return 0;
    }
}

LRESULT CEditWnd::OnReflectedColor(HDC hdc) {
    if (m_pOwner == nullptr) return 0;
    ::SetBkMode(hdc, TRANSPARENT);
    m_pOwner->FillDefaultTextColors();
    ::SetTextColor(hdc, ArgbToColorRef(m_pOwner->GetTextColor()));
    const DWORD bkColor = m_pOwner->GetNativeEditBkColor();
    if (!IsOpaque(bkColor)) {
        HBRUSH brush = MakeSnapshotBrush();
        if (brush != nullptr) return reinterpret_cast<LRESULT>(brush);
    }
    if (m_hBkBrush == nullptr || m_hBkPattern != nullptr) {
        DeleteBkBrush();
        m_hBkBrush = ::CreateSolidBrush(ArgbToColorRef(bkColor));
    }
    return reinterpret_cast<LRESULT>(m_hBkBrush);
}

HBRUSH CEditWnd::MakeSnapshotBrush() {
    CPaintManagerUI* manager = m_pOwner->GetManager();
    const RECT area = manager->GetChildRectInClient(m_hWnd);
    HBITMAP pattern = CRenderEngine::SnapshotWindowArea(manager, area, m_pOwner, 0);
    if (pattern == nullptr) return nullptr;
    HBRUSH brush = ::CreatePatternBrush(pattern);
    if (brush == nullptr) {
        ::DeleteObject(pattern);
        return nullptr;
    }
    // The edit asks again for every paint: the brush it used last is done
    // with, and only the newest one is kept.
    DeleteBkBrush();
    m_hBkBrush = brush;
    m_hBkPattern = pattern;
    return brush;
}

void CEditWnd::DeleteBkBrush() {
    if (m_hBkBrush != nullptr) ::DeleteObject(m_hBkBrush);
    if (m_hBkPattern != nullptr) ::DeleteObject(m_hBkPattern);
    m_hBkBrush = nullptr;
    m_hBkPattern = nullptr;
}

void CEditWnd::OnDestroyed(HWND hwnd) {
    (void)hwnd;
    if (m_pOwner != nullptr) {
        m_pOwner->Invalidate();
        m_pOwner->m_pWindow = nullptr;
    }
    // The manager keeps no list of native windows to take this one out of.
    delete this;
}

}  // namespace SkinUI
