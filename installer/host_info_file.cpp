#include "installer/host_info_file.h"

#include <windows.h>
#include <ntsecapi.h>

#include <cstdio>
#include <vector>

#include "foundation/log/simple_log.h"
#include "foundation/system/text_convert.h"

namespace {

// A name for every taken one: random, so that no program can take them all
// beforehand.
const int kRandomNames = 4;

std::wstring RandomPart()
{
    unsigned int random = 0;
    if (!RtlGenRandom(&random, sizeof(random))) return std::wstring();
    wchar_t text[16];
    swprintf(text, 16, L"-%08x", random);
    return text;
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b)
{
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

// The whole content of the opened file, when it is exactly expected.
bool HoldsExactly(HANDLE file, const std::string& expected)
{
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file, &size) || size.QuadPart != static_cast<LONGLONG>(expected.size())) return false;
    std::vector<char> bytes(expected.size() + 1);
    DWORD read = 0;
    if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) return false;
    return read == expected.size() && std::string(bytes.data(), read) == expected;
}

void LogFailure(const char* what, const std::wstring& path, const std::string& reason)
{
    if (g_simpleLog)
        g_simpleLog->Write(LOG_ERROR, "[ERROR] host info file %s, err=[%d], path=[%s], reason=[%s].", what,
                           static_cast<int>(GetLastError()), UnicodeToAnsi(path).c_str(), reason.c_str());
}

}  // namespace

std::wstring MakeHeldHostInfoFile(const std::wstring& folder, const std::wstring& stem, const std::string& text,
                                  ScopedFileHandle* held)
{
    held->Reset();
    std::wstring path = folder + stem + L".txt";
    std::string reason;
    ScopedFileHandle file;
    for (int attempt = 0;; ++attempt) {
        // No write sharing: nothing else writes it while it is written.
        file.Reset(OpenPlainFile(path, GENERIC_WRITE | DELETE, FILE_SHARE_READ, CREATE_NEW, 0, &reason));
        if (file.Valid()) break;
        const DWORD error = GetLastError();
        const bool taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        const std::wstring random = taken && attempt < kRandomNames ? RandomPart() : std::wstring();
        if (random.empty()) {
            SetLastError(error);
            LogFailure("cannot be created", path, reason);
            return std::wstring();
        }
        if (g_simpleLog)
            g_simpleLog->Write(LOG_WARN, "[WARN] host info file name taken, path=[%s].", UnicodeToAnsi(path).c_str());
        path = folder + stem + random + L".txt";
    }
    BY_HANDLE_FILE_INFORMATION made = {};
    DWORD written = 0;
    if (!WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size() || !GetFileInformationByHandle(file.Get(), &made)) {
        LogFailure("write failed", path, std::string());
        DeleteOpenedFile(file.Get());
        return std::wstring();
    }
    file.Reset();
    // The companion's installer may read it sharing reading alone, which a
    // handle that may write would deny it: the file is held for reading
    // instead, without write or delete sharing. That open succeeds only while
    // nobody else may write it, and what happened to it in between shows in
    // its identity and content.
    ScopedFileHandle reader(OpenPlainFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0, &reason));
    BY_HANDLE_FILE_INFORMATION found = {};
    if (!reader.Valid() || !GetFileInformationByHandle(reader.Get(), &found) || !SameFile(made, found) ||
        !HoldsExactly(reader.Get(), text)) {
        LogFailure("cannot be held as written", path, reason);
        return std::wstring();
    }
    *held = std::move(reader);
    return path;
}
