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

void FolderPickerAnswer::Run() {
    for (int i = 0; i < 200 && !m_stop; ++i) {
        HWND dialog = nullptr;
        EnumWindows(FindOurPicker, reinterpret_cast<LPARAM>(&dialog));
        if (dialog) {
            if (m_folder.empty()) {
                PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            } else {
                // The picker may still be filling its tree when it shows: ask
                // again until the tree's caret rests on the folder, then OK.
                for (int tries = 0; tries < 100 && !m_stop; ++tries) {
                    if (windowkit::SelectPickerFolder(dialog, m_folder)) break;
                    Sleep(50);
                }
                PostMessageW(dialog, WM_COMMAND, IDOK, 0);
            }
            m_answered = true;
            return;
        }
        Sleep(50);
    }
}

}  // namespace testsupport
