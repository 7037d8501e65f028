/*
 * Plants a copy of the running program as the product and later serves that copy when it is
 * started. The two sides share no memory, only files named after the program path: ".standin"
 * marks the copy and ".commands.log" collects its starts.
 */
#include "tools/fake_installer/standin_product.h"

#include <windows.h>

#include "tools/fake_installer/utf8_text.h"

namespace {

// Must run right after the failed step, because it reads the thread's last error, which a later
// system call may replace.
std::wstring ErrorText(const wchar_t* step, const std::wstring& path) {
    return std::wstring(step) + L" " + path + L" (error " + std::to_wstring(GetLastError()) + L")";
}

// Every missing level of the folder that holds path.
bool CreateParentFolders(const std::wstring& path) {
    // The search starts at 3 to pass the root "C:\". For "C:\P\Q\q.exe" it creates "C:\P", then
    // "C:\P\Q"; the file name has no backslash after it and is left out.
    for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1)) {
        std::wstring level = path.substr(0, at);
        if (!CreateDirectoryW(level.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return true;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes, DWORD disposition, DWORD access) {
    HANDLE file = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // Empty content needs no write, as opening the file has already created it.
    bool ok = bytes.empty() ||
              (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
               written == bytes.size());
    CloseHandle(file);
    return ok;
}

}  // namespace

bool LeaveStandInProduct(const std::wstring& programPath, const std::wstring& target, std::wstring& error) {
    if (!CreateParentFolders(target)) {
        error = ErrorText(L"cannot create the folders of", target);
        return false;
    }
    if (!CopyFileW(programPath.c_str(), target.c_str(), FALSE)) {
        error = ErrorText(L"cannot copy to", target);
        return false;
    }
    // The marker comes last, so a failed copy does not add one.
    if (!WriteBytes(target + L".standin", std::string(), CREATE_ALWAYS, GENERIC_WRITE)) {
        error = ErrorText(L"cannot write the marker of", target);
        return false;
    }
    return true;
}

bool IsStandInProduct(const std::wstring& programPath) {
    return GetFileAttributesW((programPath + L".standin").c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool RecordStandInStart(const std::wstring& programPath, const std::wstring& arguments) {
    // Append access puts the line at the file's end, and OPEN_ALWAYS keeps earlier lines.
    return WriteBytes(programPath + L".commands.log", ToUtf8(arguments) + "\r\n", OPEN_ALWAYS, FILE_APPEND_DATA);
}
