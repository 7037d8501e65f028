// The process's message loop and the filters a queued message passes before
// it is dispatched: accelerators, pre-message filters, Tab and Alt shortcuts.
#include "uiframework/core/controls/control.h"
#include "uiframework/core/controls/tab_key_owner.h"
#include "uiframework/core/paint/live_paint_managers.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

namespace {

// CharUpperW converts a single character passed in the pointer's low word.
wchar_t UpperCase(wchar_t ch) {
    return static_cast<wchar_t>(
        reinterpret_cast<UINT_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(ch)))));
}

struct TShortcutSearch {
    wchar_t key;           // upper case
    bool marked;           // a control with the shortcut has been met
};

CControlUI* CALLBACK FindShortcutTarget(CControlUI* control, void* data) {
    TShortcutSearch* search = static_cast<TShortcutSearch*>(data);
    if (!control->IsVisible()) return nullptr;
    if (!search->marked) {
        const wchar_t shortcut = UpperCase(control->GetShortcut());
        if (shortcut == 0 || shortcut != search->key) return nullptr;
        search->marked = true;
    }
    // A label hands its shortcut on to the next control that is not a label.
    if (wcsstr(control->GetClass(), L"LabelUI")) return nullptr;
    return control;
}

}  // namespace

bool CPaintManagerUI::TranslateAcceleratorKeys(MSG* msg) {
    for (int i = 0; i < m_aTranslateAccelerator.GetSize(); ++i) {
        if (static_cast<ITranslateAccelerator*>(m_aTranslateAccelerator[i])->TranslateAccelerator(msg) == 0) return true;
    }
    return false;
}

bool CPaintManagerUI::PreFilterMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    for (int i = 0; i < m_aPreMessageFilters.GetSize(); ++i) {
        bool handled = false;
        LRESULT answer =
            static_cast<IMessageFilterUI*>(m_aPreMessageFilters[i])->MessageHandler(message, wParam, lParam, handled);
        if (handled) {
            result = answer;
            return true;
        }
    }
    switch (message) {
    case WM_KEYDOWN: {
        if (wParam != VK_TAB) break;
        if (m_pFocus && m_pFocus->IsVisible() && m_pFocus->IsEnabled()) {
            // An embedded web page moves its own focus with Tab.
            if (wcsstr(m_pFocus->GetClass(), L"EmbeddedWebUI")) break;
            // A rich edit that wants Tab types it as text.
            if (wcscmp(m_pFocus->GetClass(), L"RichEdit") == 0 && m_pFocus->GetInterface(L"RichEdit")) {
                const ITabKeyOwnerUI* owner = dynamic_cast<const ITabKeyOwnerUI*>(m_pFocus);
                if (owner && owner->IsWantTab()) break;
            }
        }
        FocusNextTabStop(::GetKeyState(VK_SHIFT) >= 0);
        return true;
    }
    case WM_SYSKEYDOWN:
        if (m_pFocus) {
            TControlEvent event = MakeEvent(EventSysKey, m_pFocus, wParam, lParam);
            event.key = static_cast<wchar_t>(wParam);
            m_pFocus->DispatchEvent(event);
        }
        break;
    case WM_SYSCHAR: {
        if (!m_pRoot) break;
        TShortcutSearch search = {UpperCase(static_cast<wchar_t>(wParam)), false};
        CControlUI* target = m_pRoot->FindControl(FindShortcutTarget, &search,
                                                  FindEnabled | FindLastChildFirst | FindContainerFirst);
        if (!target) break;
        target->SetFocus();
        target->Activate();
        return true;
    }
    }
    return false;
}

bool CPaintManagerUI::FilterQueuedMessage(MSG* msg) {
    if (!msg || !msg->hwnd) return false;
    const LONG_PTR style = ::GetWindowLongPtrW(msg->hwnd, GWL_STYLE);
    if ((style & WS_CHILD) == 0) {
        CPaintManagerUI* manager = FindLivePaintManager(msg->hwnd);
        if (!manager) return false;
        if (manager->TranslateAcceleratorKeys(msg)) return true;
        LRESULT result = 0;
        return manager->PreFilterMessage(msg->message, msg->wParam, msg->lParam, result);
    }
    // A native child: the managers of its ancestors see it, nearest first.
    for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
        CPaintManagerUI* manager = FindLivePaintManager(hwnd);
        if (!manager) continue;
        if (manager->TranslateAcceleratorKeys(msg)) return true;
        LRESULT result = 0;
        manager->PreFilterMessage(msg->message, msg->wParam, msg->lParam, result);
    }
    return false;
}

void CPaintManagerUI::RunMessageLoop() {
    MSG msg = {};
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (FilterQueuedMessage(&msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

}  // namespace SkinUI
