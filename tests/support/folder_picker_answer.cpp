#include "tests/support/folder_picker_answer.h"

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

// Generous: a fresh prefix's first picker fills its tree slowly on a busy
// machine; an answer that comes late only makes the test wait.
constexpr int kPolls = 600;
constexpr DWORD kPollMs = 50;

void FolderPickerAnswer::Run() {
    for (int i = 0; i < kPolls && !m_stop; ++i) {
        HWND dialog = nullptr;
        EnumWindows(FindOurPicker, reinterpret_cast<LPARAM>(&dialog));
        if (dialog) {
            if (m_folder.empty()) {
                PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            } else {
                // The picker may still be filling its tree when it shows: ask
                // again until the tree's caret rests on the folder, then OK.
                for (int tries = 0; tries < kPolls && !m_stop; ++tries) {
                    if (windowkit::SelectPickerFolder(dialog, m_folder)) break;
                    Sleep(kPollMs);
                }
                PostMessageW(dialog, WM_COMMAND, IDOK, 0);
            }
            m_answered = true;
            return;
        }
        Sleep(kPollMs);
    }
}

}  // namespace testsupport
