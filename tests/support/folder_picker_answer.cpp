#include "tests/support/folder_picker_answer.h"

#include <string>
#include <utility>

#include "tools/window_kit/folder_picker.h"

namespace testsupport {

namespace {

BOOL CALLBACK FindOurPicker(HWND window, LPARAM found) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (pid != GetCurrentProcessId() || !IsWindowVisible(window) || std::wstring(className) != L"#32770") return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

}  // namespace

FolderPickerAnswer::FolderPickerAnswer(std::wstring folder)
    : m_folder(std::move(folder)), m_thread([this] { Run(); }) {}

FolderPickerAnswer::~FolderPickerAnswer() {
    m_stop = true;
    m_thread.join();
}

// Bounds that a machine several times slower than a busy build machine
// meets: a fresh prefix's first picker fills its tree slowly.
constexpr ULONGLONG kShowBoundMs = 120000;
constexpr ULONGLONG kSelectBoundMs = 120000;
constexpr DWORD kPollMs = 50;

void FolderPickerAnswer::Run() {
    const ULONGLONG start = GetTickCount64();
    HWND dialog = nullptr;
    while (!m_stop && !dialog) {
        EnumWindows(FindOurPicker, reinterpret_cast<LPARAM>(&dialog));
        if (dialog) break;
        if (GetTickCount64() - start > kShowBoundMs) {
            SetWhy("no folder picker showed within " + std::to_string(kShowBoundMs / 1000) + " s");
            return;
        }
        Sleep(kPollMs);
    }
    if (!dialog) return;
    if (m_folder.empty()) {
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        m_answered = true;
        return;
    }
    // The picker may still be filling its tree when it shows: ask again until
    // the tree's caret rests on the folder, then OK. A picker that never gets
    // there is cancelled, so that no other folder is taken by mistake.
    const ULONGLONG shown = GetTickCount64();
    while (!m_stop) {
        if (windowkit::SelectPickerFolder(dialog, m_folder)) {
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
            m_answered = true;
            return;
        }
        if (GetTickCount64() - shown > kSelectBoundMs) {
            SetWhy("the folder picker's tree did not reach the chosen folder within " +
                   std::to_string(kSelectBoundMs / 1000) + " s");
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        Sleep(kPollMs);
    }
}

void FolderPickerAnswer::SetWhy(std::string why) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_why = std::move(why);
}

std::string FolderPickerAnswer::Why() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_why.empty() || m_answered) return m_why;
    return "the folder picker was not answered yet";
}

}  // namespace testsupport
