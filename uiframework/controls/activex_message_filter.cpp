// The message filter of a windowless ActiveX object: the manager's window
// messages that concern the object are handed to it.
#include "uiframework/controls/activex.h"

#include <ocidl.h>

#include "uiframework/controls/activex_ctrl.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

namespace {

bool IsMouseMessage(UINT message) { return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST; }
bool IsKeyMessage(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

// The point of a mouse message (or of the cursor for WM_SETCURSOR) in the
// window's client coordinates; the wheel messages carry screen coordinates.
POINT MessagePoint(HWND hwnd, UINT message, LPARAM lParam) {
    POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    if (message == WM_SETCURSOR) {
        ::GetCursorPos(&pt);
        ::ScreenToClient(hwnd, &pt);
    } else if (message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL) {
        ::ScreenToClient(hwnd, &pt);
    }
    return pt;
}

}  // namespace

LRESULT CActiveXUI::MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    if (m_pControl == nullptr || !m_pControl->IsInPlaceActive() || !m_pControl->IsWindowless() ||
        m_pControl->m_pInPlaceObject == nullptr) {
        return 0;
    }
    bool handledWhenTaken = true;
    if (IsMouseMessage(message) || message == WM_SETCURSOR) {
        if (IsMouseMessage(message) && !IsMouseEnabled()) return 0;
        // A hidden control is not drawn: what lies over its place has the
        // mouse, not the object (unless the object holds the capture and
        // must see the button go up).
        if (!IsVisible() && !m_pControl->IsCaptured()) return 0;
        if (!m_pControl->IsCaptured()) {
            IViewObjectEx* view = nullptr;
            IViewObject* viewObject = m_pControl->GetViewObject();
            if (viewObject == nullptr ||
                FAILED(viewObject->QueryInterface(IID_IViewObjectEx, reinterpret_cast<void**>(&view))) ||
                view == nullptr) {
                return 0;
            }
            const POINT pt = MessagePoint(m_pManager->GetPaintWindow(), message, lParam);
            DWORD hit = HITRESULT_OUTSIDE;
            const HRESULT hr = view->QueryHitPoint(DVASPECT_CONTENT, &m_rcItem, pt, 0, &hit);
            view->Release();
            if (FAILED(hr) || hit != HITRESULT_HIT) return 0;
        }
        if (message == WM_SETCURSOR) handledWhenTaken = false;
    } else if (IsKeyMessage(message)) {
        if (m_pManager == nullptr || m_pManager->GetFocus() != this) return 0;
    } else if (message == WM_HELP || message == WM_CONTEXTMENU) {
        handledWhenTaken = false;
    } else {
        return 0;
    }
    IOleInPlaceObjectWindowless* windowless = static_cast<IOleInPlaceObjectWindowless*>(m_pControl->m_pInPlaceObject);
    LRESULT result = 0;
    if (windowless->OnWindowMessage(message, wParam, lParam, &result) == S_OK) handled = handledWhenTaken;
    return result;
}

}  // namespace SkinUI
