/*
 * Asks the shell's folder dialog by message to select a folder, then reads the tree's caret item
 * back to see whether it did. The tree is looked up on each call and nothing is kept between
 * calls, so an attempt can be repeated.
 */
#include "tools/window_kit/folder_picker.h"

#include <commctrl.h>
#include <shlobj.h>

namespace windowkit {
namespace {

BOOL CALLBACK FindTree(HWND hwnd, LPARAM found) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    if (_wcsicmp(name, WC_TREEVIEWW) != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
}

std::wstring CaretText(HWND tree) {
    const auto caret = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (caret == nullptr) return std::wstring();
    wchar_t text[MAX_PATH] = {};
    TVITEMW item = {};
    item.mask = TVIF_TEXT;
    item.hItem = caret;
    item.pszText = text;
    item.cchTextMax = MAX_PATH;
    // The item and its text buffer travel as raw pointers, so the tree has to belong to this
    // process.
    return SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) ? std::wstring(text) : std::wstring();
}

}  // namespace

HWND FolderPickerTree(HWND dialog) {
    HWND tree = nullptr;
    EnumChildWindows(dialog, FindTree, reinterpret_cast<LPARAM>(&tree));
    return tree;
}

bool SelectPickerFolder(HWND picker, const std::wstring& folder) {
    // "C:\Games\" becomes "C:\Games"; "C:\" keeps its backslash, without which it would no longer
    // name the root.
    std::wstring path = folder;
    while (path.size() > 3 && path.back() == L'\\') path.pop_back();
    const size_t slash = path.find_last_of(L'\\');
    const std::wstring leaf = slash == std::wstring::npos ? path : path.substr(slash + 1);
    SendMessageW(picker, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(path.c_str()));
    const HWND tree = FolderPickerTree(picker);
    return tree != nullptr && !leaf.empty() && _wcsicmp(CaretText(tree).c_str(), leaf.c_str()) == 0;
}

}  // namespace windowkit
