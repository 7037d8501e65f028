/*
 * Crashes the process on purpose from a thread of its own. StartCrashWorker notes the mode and
 * starts CrashThread, which polls for the main window, waits for its preparation, takes the lock
 * if asked and then writes through a null pointer. Both waits have limits, and the fault comes
 * even when the window never appears.
 */
#include "tools/window_run/crash_worker.h"

#include <windows.h>
#include <process.h>

#include "app/main_window/ixo_wnd.h"
#include "services/track/track_records.h"
#include "tools/window_run/installer_windows.h"

namespace {

const wchar_t kWorker[] = L"worker";
const wchar_t kWorkerHoldingLock[] = L"worker-holding-track-lock";
const DWORD kWindowWaitMs = 120000;
const DWORD kPrepareWaitMs = 120000;

bool g_holdTrackLock = false;

HWND WaitForMainWindow()
{
    const ULONGLONG deadline = GetTickCount64() + kWindowWaitMs;
    while (GetTickCount64() < deadline) {
        for (const InstallerWindow& window : ListInstallerWindows()) {
            if (window.className == L"IXO" && window.visible) return window.hwnd;
        }
        Sleep(50);
    }
    return nullptr;
}

unsigned __stdcall CrashThread(void*)
{
    const HWND hwnd = WaitForMainWindow();
    auto* object = hwnd ? reinterpret_cast<SkinUI::CWindowWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
    IxoWnd* window = object ? dynamic_cast<IxoWnd*>(object) : nullptr;
    if (window) {
        // Posted after the window's own start of its preparation: once this
        // has run, the prepare thread exists and can be waited for.
        window->RunOnUi([] {}, true);
        window->WaitForPrepare(kPrepareWaitMs);
    }
    if (g_holdTrackLock) g_trackCdnLock.lock();  // never let go
    // Volatile keeps the compiler from working out that the pointer is null and dropping the
    // write.
    volatile int* volatile target = nullptr;
    *target = 1;
    return 0;
}

}  // namespace

bool IsCrashMode(const std::wstring& mode)
{
    return mode == kWorker || mode == kWorkerHoldingLock;
}

bool StartCrashWorker(const std::wstring& mode)
{
    if (!IsCrashMode(mode)) return false;
    // Set before the thread is created, so the thread reads the final value without a lock.
    g_holdTrackLock = mode == kWorkerHoldingLock;
    HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &CrashThread, nullptr, 0, nullptr));
    if (!thread) return false;
    // Closing the handle does not stop the thread; nobody waits for it.
    CloseHandle(thread);
    return true;
}
