#include "uiframework/controls/self_deleting_wnd.h"

namespace SkinUI {

CSelfDeletingWnd::CSelfDeletingWnd() : m_nMessageDepth(0), m_bDeletePending(false) {}

LRESULT CSelfDeletingWnd::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    ++m_nMessageDepth;
    const LRESULT result = HandleMessage(message, wParam, lParam);
    --m_nMessageDepth;
    // The window went while one of its messages was being handled: the
    // object ends now that nothing of it is on the stack any more.
    if (m_nMessageDepth == 0 && m_bDeletePending) delete this;
    return result;
}

void CSelfDeletingWnd::OnDestroyed(HWND hwnd) {
    (void)hwnd;
    OnWindowGone();
    if (m_nMessageDepth > 0)
        m_bDeletePending = true;
    else
        delete this;
}

}  // namespace SkinUI
