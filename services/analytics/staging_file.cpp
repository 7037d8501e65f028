#include "services/analytics/staging_file.h"

#include <windows.h>

#include "foundation/log/simple_log.h"
#include "foundation/system/plain_file.h"
#include "foundation/system/text_convert.h"

namespace analytics_sdk {

namespace {

bool IsRecordLine(const std::string& line) {
    return !line.empty() && line.front() == '{' && line.back() == '}';
}

}  // namespace

std::wstring StagingFileLock::NameOf(const std::wstring& path) {
    // Mutex names may not hold backslashes; the name stands for the path.
    std::wstring name = L"ixo_analytics_staging_" + path;
    for (wchar_t& c : name) {
        if (c == L'\\' || c == L':') {
            c = L'_';
        }
    }
    if (name.size() >= MAX_PATH) {
        name.resize(MAX_PATH - 1);
    }
    return name;
}

StagingFileLock::StagingFileLock(const std::wstring& path) : m_lock(NameOf(path), 5000) {
    if (!m_lock.Opened()) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_WARN, "[WARN] analytics staging, no lock, error=[%lu].", m_lock.Error());
    } else if (!m_lock.Held() && g_simpleLog) {
        g_simpleLog->Write(LOG_WARN, "[WARN] analytics staging, lock busy, result=[%lu].", m_lock.WaitResult());
    }
}

std::vector<std::string> ReadStagingRecords(const std::wstring& path) {
    std::vector<std::string> records;
    if (path.empty()) {
        return records;
    }
    // Shared for deletion too, so that another instance can replace the file
    // while it is being read. Only a plain file at the name is read: records
    // read through a link would send somebody else's file to the servers.
    ScopedFileHandle file(OpenPlainFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        OPEN_EXISTING));
    if (!file.Valid()) {
        return records;
    }
    std::string content;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file.Get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) {
        content.append(buffer, read);
    }
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) {
            end = content.size();
        }
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (IsRecordLine(line)) {
            records.push_back(line);
        }
        start = end + 1;
    }
    return records;
}

bool ReplaceStagingFile(const std::wstring& path, const std::vector<std::string>& records) {
    // Without a folder of the program's own the records stay in memory.
    if (path.empty()) {
        return false;
    }
    // A name of this process and thread: two writers never share a new file.
    wchar_t suffix[64];
    swprintf(suffix, 64, L".%lu.%lu.tmp", GetCurrentProcessId(), GetCurrentThreadId());
    const std::wstring fresh = path + suffix;

    std::string content;
    for (const std::string& record : records) {
        content += record;
        content += '\n';
    }
    std::string reason;
    {
        // A new file only: whatever sits at the name (an earlier writer's
        // leftover is removed first) is never written through.
        DeletePlainFile(fresh);
        ScopedFileHandle file(OpenPlainFile(fresh, GENERIC_WRITE, 0, CREATE_NEW, 0, &reason));
        if (!file.Valid()) {
            const DWORD error = GetLastError();
            if (g_simpleLog)
                g_simpleLog->Write(LOG_ERROR,
                                   "[ERROR] analytics staging, create failed, path=[%s], error=[%lu], reason=[%s].",
                                   UnicodeToAnsi(fresh).c_str(), error, reason.c_str());
            return false;
        }
        DWORD written = 0;
        const DWORD size = static_cast<DWORD>(content.size());
        const bool ok = content.empty() ||
                        (WriteFile(file.Get(), content.data(), size, &written, nullptr) && written == size);
        if (!ok || !FlushFileBuffers(file.Get())) {
            const DWORD error = GetLastError();
            file.Reset();
            DeletePlainFile(fresh);
            if (g_simpleLog)
                g_simpleLog->Write(LOG_ERROR, "[ERROR] analytics staging, write failed, path=[%s], error=[%lu].",
                                   UnicodeToAnsi(fresh).c_str(), error);
            return false;
        }
    }
    // The new file takes the old one's place only when that is a plain file.
    // A reader that opened the old file without delete sharing holds the
    // replacement off for a moment; give it a little time.
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (ReplaceWithPlainFile(fresh, path, &reason)) {
            return true;
        }
        error = GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) {
            break;
        }
        Sleep(25);
    }
    DeletePlainFile(fresh);
    if (g_simpleLog)
        g_simpleLog->Write(LOG_ERROR, "[ERROR] analytics staging, replace failed, path=[%s], error=[%lu], reason=[%s].",
                           UnicodeToAnsi(path).c_str(), error, reason.c_str());
    return false;
}

bool CarryOverStagingFile(const std::wstring& from, const std::wstring& to, size_t limit) {
    std::vector<std::string> records = ReadStagingRecords(from);
    if (records.empty()) {
        return true;
    }
    if (to.empty()) {
        return false;
    }
    StagingFileLock fileLock(to);
    const std::vector<std::string> current = ReadStagingRecords(to);
    records.insert(records.end(), current.begin(), current.end());
    if (records.size() > limit) {
        records.erase(records.begin(), records.end() - limit);
    }
    return ReplaceStagingFile(to, records);
}

}  // namespace analytics_sdk
