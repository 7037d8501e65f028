// The one door from the window's other threads to its UI thread. The paint
// manager, its timers, the controls and the banner's browser object belong to
// the UI thread: worker threads and the engine's callbacks describe the change
// as a closure, and the UI thread runs it when it handles WM_RUN_ON_UI.
#include <windows.h>

#include <memory>

#include "app/main_window/ixo_wnd.h"
#include "app/main_window/window_text.h"

namespace {

struct UiCall {
    std::function<void()> work;
    HANDLE done = nullptr;  // set once the work ran; owned by the call
    ~UiCall()
    {
        if (done) CloseHandle(done);
    }
};

// How often a waiting worker looks at the stop flag.
const DWORD kStopPollMs = 100;

}  // namespace

void IxoWnd::RunOnUi(std::function<void()> work, bool wait)
{
    if (!work) return;
    if (IsUiThread()) {
        work();
        return;
    }
    auto call = std::make_shared<UiCall>();
    call->work = std::move(work);
    if (wait) call->done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The message carries its own reference; the UI thread drops it.
    auto* posted = new std::shared_ptr<UiCall>(call);
    if (!GetHWND() || !::PostMessageW(GetHWND(), WM_RUN_ON_UI, 0, reinterpret_cast<LPARAM>(posted))) {
        delete posted;
        IxoLog(LOG_WARN, "[WARN] IxoWnd RunOnUi, the window takes no more work.");
        return;
    }
    if (!wait || !call->done) return;
    // A stopping run may never pump again: the worker gives up then.
    while (WaitForSingleObject(call->done, kStopPollMs) == WAIT_TIMEOUT) {
        if (IsStopping() || !IsWindow(GetHWND())) return;
    }
}

LRESULT RunPostedUiCall(LPARAM lParam)
{
    std::unique_ptr<std::shared_ptr<UiCall>> posted(reinterpret_cast<std::shared_ptr<UiCall>*>(lParam));
    if (!posted || !*posted) return 0;
    UiCall& call = **posted;
    if (call.work) call.work();
    if (call.done) SetEvent(call.done);
    return 0;
}

bool IxoWnd::WaitPumping(HANDLE handle, DWORD timeoutMs)
{
    if (!handle) return true;
    const ULONGLONG deadline = timeoutMs == INFINITE ? ~0ULL : GetTickCount64() + timeoutMs;
    bool quit = false;
    int quitCode = 0;
    bool signalled = false;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        const DWORD left = timeoutMs == INFINITE ? INFINITE
                           : now >= deadline     ? 0
                                                 : static_cast<DWORD>(deadline - now);
        if (quit) {
            // After a quit the thread pumps no more; it only waits.
            signalled = WaitForSingleObject(handle, left) == WAIT_OBJECT_0;
            break;
        }
        const DWORD result = MsgWaitForMultipleObjects(1, &handle, FALSE, left, QS_ALLINPUT);
        if (result == WAIT_OBJECT_0) {
            signalled = true;
            break;
        }
        if (result != WAIT_OBJECT_0 + 1) break;  // time-out or failure
        MSG msg;
        while (!quit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = true;
                quitCode = static_cast<int>(msg.wParam);
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // The quit belongs to the message loop that waits for it.
    if (quit) PostQuitMessage(quitCode);
    return signalled;
}

bool IxoWnd::WaitForPrepare(DWORD timeoutMs)
{
    // A preparation that still waits for the paint is what is waited for.
    if (IsUiThread() && m_prepareAfterPaint) BeginPreparation();
    std::shared_ptr<void> prepare;
    {
        std::lock_guard<std::mutex> guard(m_threadLock);
        prepare = m_prepareThread;
    }
    if (!prepare) return true;
    if (IsUiThread()) return WaitPumping(prepare.get(), timeoutMs);
    return WaitForSingleObject(prepare.get(), timeoutMs) == WAIT_OBJECT_0;
}

bool IxoWnd::WaitForWorkerThreads(DWORD timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    const auto left = [deadline]() -> DWORD {
        const ULONGLONG now = GetTickCount64();
        return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
    };
    const auto wait = [this](HANDLE handle, DWORD ms) {
        return IsUiThread() ? WaitPumping(handle, ms) : WaitForSingleObject(handle, ms) == WAIT_OBJECT_0;
    };
    if (!WaitForPrepare(left())) return false;
    // The download thread starts the install thread: its handle is read after.
    HANDLE download = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_threadLock);
        download = m_downloadThread;
    }
    if (download && !wait(download, left())) return false;
    HANDLE install = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_threadLock);
        install = m_installThread;
    }
    if (install && !wait(install, left())) return false;
    // The threads beside the three; their handles stay open while kept.
    std::vector<HANDLE> side;
    {
        std::lock_guard<std::mutex> guard(m_threadLock);
        side = m_sideThreads;
    }
    for (HANDLE thread : side) {
        if (!wait(thread, left())) return false;
    }
    return true;
}
