/*
 * Creates and deletes a .lnk file on the user's desktop. Creation fills a shell link object
 * through COM and saves it through the same object's file interface; deletion goes through the
 * shell's file operation, with a direct delete as second attempt. Both build the link's path from
 * the same desktop folder, so they meet on one file only when creation was given the running
 * program's file name.
 */
#include "foundation/system/shortcut.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include "foundation/log/simple_log.h"
#include "foundation/system/exe_path.h"
#include "foundation/system/com_scope.h"
#include "foundation/system/text_convert.h"

namespace {

bool GetDesktopFolder(std::wstring& folder) {
    // SHGetFolderPathW is given no size and expects room for MAX_PATH characters.
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path))) return false;
    folder = path;
    return !folder.empty();
}

}  // namespace

bool CreateDesktopShortcut(const std::wstring& fileName, const std::wstring& folder) {
    // Declared before the interface references, so it is destroyed after them and they are
    // released while COM is still initialised.
    ComScope com;
    if (!com.Ok()) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] CreateDesktopShortcut, COM initialisation failed, hr=[0x%08lx].",
                               static_cast<unsigned long>(com.Result()));
        }
        return false;
    }

    std::wstring desktop;
    if (!GetDesktopFolder(desktop)) {
        if (g_simpleLog) g_simpleLog->Write(LOG_ERROR, "[ERROR] CreateDesktopShortcut, no desktop folder.");
        return false;
    }
    std::wstring linkPath = desktop + L"\\" + fileName + L".lnk";
    std::wstring target = folder + L"\\" + fileName;

    ComRef<IShellLinkW> link;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.OutVoid());
    // The first failure stays in hr and skips every later step, so the log shows the code of the
    // step that failed.
    if (SUCCEEDED(hr)) hr = link->SetPath(target.c_str());
    if (SUCCEEDED(hr)) hr = link->SetWorkingDirectory(folder.c_str());
    ComRef<IPersistFile> file;
    if (SUCCEEDED(hr)) hr = link->QueryInterface(IID_IPersistFile, file.OutVoid());
    if (SUCCEEDED(hr)) hr = file->Save(linkPath.c_str(), TRUE);
    if (FAILED(hr)) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] CreateDesktopShortcut failed, hr=[0x%08lx], link=[%s].",
                               static_cast<unsigned long>(hr), UnicodeToAnsi(linkPath).c_str());
        }
        return false;
    }
    return true;
}

bool DeleteDesktopShortcut() {
    // The shell's file operation works without an apartment of its own, so a
    // failed initialisation only means there is nothing to balance.
    ComScope com;

    std::wstring desktop;
    if (!GetDesktopFolder(desktop)) return true;
    std::wstring linkPath = desktop + L"\\" + GetExeFileName() + L".lnk";

    // SHFileOperation takes a list that ends with an empty entry.
    std::wstring from = linkPath;
    // This NUL and the one c_str() adds form the double terminator; with a single one the shell
    // would read on past the string for another path.
    from.push_back(L'\0');
    SHFILEOPSTRUCTW operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    // No error box either: a missing shortcut is an ordinary case at closing.
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    // A zero result can still come with aborted operations, so both are checked.
    if (SHFileOperationW(&operation) == 0 && !operation.fAnyOperationsAborted) return true;

    DeleteFileW(linkPath.c_str());
    return false;
}
