#pragma once
// What the window tests share: stand-ins for the controls library's button
// and label (the core's test program does not link it; the classes report
// the class names the caption drag test looks at), and a skinned test window
// built from a skin given as XML text or a file name, recording the calls
// the tests check.
#include <windows.h>

#include <new>
#include <string>
#include <vector>

#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"
#include "uiframework/core/window/window_impl_base.h"

namespace windowtest {

class CTestButtonUI : public SkinUI::CControlUI {
public:
    const wchar_t* GetClass() const override { return L"ButtonUI"; }
};

// Draws its text in its text colour (attribute "textcolor"), centred.
class CTestLabelUI : public SkinUI::CControlUI {
public:
    const wchar_t* GetClass() const override { return L"LabelUI"; }
    void SetAttribute(const wchar_t* name, const wchar_t* value) override {
        if (wcscmp(name, L"textcolor") == 0) {
            const wchar_t* digits = value[0] == L'#' ? value + 1 : value;
            m_textColor = static_cast<DWORD>(wcstoul(digits, nullptr, 16));
            return;
        }
        SkinUI::CControlUI::SetAttribute(name, value);
    }
    void PaintText(HDC hDC) override {
        const SkinUI::CUIString text = GetText();
        if (text.IsEmpty()) return;
        RECT rc = GetPos();
        SkinUI::CRenderEngine::DrawPlainText(hDC, GetManager(), rc, text.GetData(), m_textColor, -1,
                                             DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }

private:
    DWORD m_textColor = 0xFF000000;
};

// Objects that live on pages of their own, which become inaccessible (but
// stay reserved) when the object is deleted: any use after the delete ends
// the test program at once instead of passing unnoticed.
inline void* GuardedObjectAllocate(size_t size) {
    void* block = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!block) throw std::bad_alloc();
    return block;
}
inline void GuardedObjectRelease(void* block, size_t size) {
    if (block) ::VirtualFree(block, size, MEM_DECOMMIT);
}

// The WM_SYSCOMMAND commands that reached a window's saved procedure (see
// TestWindow::RecordSavedProcedure).
inline std::vector<WPARAM>& SavedProcedureSysCommands() {
    static std::vector<WPARAM> commands;
    return commands;
}

inline LRESULT CALLBACK RecordingSavedProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SYSCOMMAND) SavedProcedureSysCommands().push_back(wParam);
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// A stand-in for the system's own move loop behind WM_SYSCOMMAND SC_MOVE:
// it dispatches what is queued for the thread meanwhile (a posted WM_CLOSE,
// say); everything else as DefWindowProcW.
inline LRESULT CALLBACK MoveLoopSavedProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MOVE) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// A skinned window. The skin: XML text (starting with "<") or a file name.
class TestWindow : public SkinUI::WindowImplBase {
public:
    explicit TestWindow(const std::wstring& skin, const wchar_t* className = L"SkinUIWindowTest")
        : m_skin(skin), m_className(className) {}

    // Creates the window hidden (WS_POPUP) at the position, with the owner.
    HWND CreateAt(int x, int y, int cx, int cy, HWND owner = nullptr, DWORD exStyle = 0) {
        return Create(owner, L"window test", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
                      exStyle, x, y, cx, cy);
    }

    SkinUI::CPaintManagerUI& Manager() { return m_pm; }
    // Before Create: the saved procedure (the one CWindowWnd::ProcessMessage
    // calls) records system commands, then behaves as DefWindowProcW.
    void RecordSavedProcedure() {
        SavedProcedureSysCommands().clear();
        m_oldWndProc = RecordingSavedProcedure;
    }
    // Before Create: the saved procedure is this one.
    void SetSavedProcedure(WNDPROC procedure) { m_oldWndProc = procedure; }
    SkinUI::CControlUI* Find(const wchar_t* name) { return m_pm.FindControl(name); }
    // Lays the tree out now (shows the window without activating it and
    // paints it once).
    void ShowAndPaint() {
        ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
        ::UpdateWindow(m_hWnd);
    }

    int initCount = 0;
    int destroyedCount = 0;
    int closeCount = 0;
    std::vector<UINT> defaultKeys;
    std::vector<UINT> keyDowns;
    std::vector<std::wstring> clicks;
    bool consumeDefaultKeys = false;
    int refuseCloses = 0;  // WM_CLOSE handled (the window stays) this many times
    UINT destroyOnKey = 0;  // a WM_KEYDOWN of this key destroys the window (and declines)
    // A custom message handler the test sets (WM_APP + n messages).
    LRESULT (*onCustom)(TestWindow& window, UINT message, WPARAM wParam, LPARAM lParam) = nullptr;

    using SkinUI::WindowImplBase::IsOverStaticControl;

protected:
    const wchar_t* GetWndClassName() const override { return m_className; }
    SkinUI::CUIString GetSkinSource() override { return SkinUI::CUIString(m_skin.c_str()); }
    void InitWindow() override { ++initCount; }
    void OnDestroyed(HWND hwnd) override {
        SkinUI::WindowImplBase::OnDestroyed(hwnd);
        ++destroyedCount;
    }
    LRESULT OnClose(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override {
        ++closeCount;
        if (refuseCloses > 0) {
            --refuseCloses;
            return 0;  // handled: the window stays
        }
        return SkinUI::WindowImplBase::OnClose(message, wParam, lParam, handled);
    }
    LRESULT OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override {
        keyDowns.push_back(static_cast<UINT>(wParam));
        if (destroyOnKey != 0 && wParam == destroyOnKey) {
            // Destroys the window and leaves the key to the others; this
            // object may have ended with the window.
            ::DestroyWindow(m_hWnd);
            handled = false;
            return 0;
        }
        return SkinUI::WindowImplBase::OnKeyDown(message, wParam, lParam, handled);
    }
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override {
        if (onCustom && message >= WM_APP + 100 && message < WM_APP + 200) {
            handled = true;
            return onCustom(*this, message, wParam, lParam);
        }
        handled = false;
        return 0;
    }
    SkinUI::CControlUI* CreateControl(const wchar_t* className) override {
        if (wcscmp(className, L"TestButton") == 0) return new CTestButtonUI;
        if (wcscmp(className, L"TestLabel") == 0) return new CTestLabelUI;
        return nullptr;
    }

public:
    bool OnDefaultKey(UINT key) override {
        defaultKeys.push_back(key);
        return SkinUI::WindowImplBase::OnDefaultKey(key);
    }
    LRESULT MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override {
        const LRESULT result = SkinUI::WindowImplBase::MessageHandler(message, wParam, lParam, handled);
        if (consumeDefaultKeys && message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE))
            handled = true;
        return result;
    }
    void OnClick(SkinUI::TNotifyMsg& msg) override {
        clicks.push_back(msg.sender ? msg.sender->GetName().GetData() : L"");
        SkinUI::WindowImplBase::OnClick(msg);
    }

private:
    std::wstring m_skin;
    const wchar_t* m_className;
};

// A test window that deletes itself after its last message, as the
// framework's heap windows do, on guarded pages.
class SelfDeletingWindow : public TestWindow {
public:
    using TestWindow::TestWindow;
    static void* operator new(size_t size) { return GuardedObjectAllocate(size); }
    static void operator delete(void* block, size_t size) { GuardedObjectRelease(block, size); }
    // How many objects of the class have deleted themselves.
    static int& DeletedCount() {
        static int count = 0;
        return count;
    }

protected:
    void OnDestroyed(HWND hwnd) override {
        TestWindow::OnDestroyed(hwnd);
        ++DeletedCount();
        delete this;
    }
};

}  // namespace windowtest
