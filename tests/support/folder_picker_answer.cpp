#include "tests/support/folder_picker_answer.h"

#include <commctrl.h>
#include <shlobj.h>

#include <utility>

namespace testsupport {

namespace {

std::wstring LeafName(const std::wstring& path) {
    size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool TreeSelectionIs(HWND dialog, const std::wstring& name) {
    HWND tree = FindWindowExW(dialog, nullptr, WC_TREEVIEWW, nullptr);
    if (!tree) {
        HWND child = nullptr;
        while (!tree && (child = FindWindowExW(dialog, child, nullptr, nullptr)) != nullptr)
            tree = FindWindowExW(child, nullptr, WC_TREEVIEWW, nullptr);
    }
    if (!tree) return false;
    HTREEITEM caret = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (!caret) return false;
    wchar_t text[MAX_PATH] = {};
    TVITEMW item = {};
    item.mask = TVIF_TEXT;
    item.hItem = caret;
    item.pszText = text;
    item.cchTextMax = MAX_PATH;
    return SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) && _wcsicmp(text, name.c_str()) == 0;
}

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
                    SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(m_folder.c_str()));
                    if (TreeSelectionIs(dialog, LeafName(m_folder))) break;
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
