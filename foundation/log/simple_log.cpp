#include "foundation/log/simple_log.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

#include "foundation/system/plain_file.h"
#include "foundation/system/text_convert.h"

simpleLog* g_simpleLog = nullptr;

namespace {

// Splits "C:\dir\a.log" into "C:\dir\", "a" and ".log".
struct PathParts {
    std::string folder;
    std::string base;
    std::string extension;
};

PathParts SplitLogPath(const std::string& path) {
    PathParts parts;
    size_t slash = path.find_last_of("\\/");
    parts.folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        parts.base = name;
    } else {
        parts.base = name.substr(0, dot);
        parts.extension = name.substr(dot);
    }
    return parts;
}

tm LocalNow() {
    time_t now = time(nullptr);
    tm local = {};
    localtime_s(&local, &now);
    return local;
}

bool CanOpenForReading(const std::string& path) {
    FILE* f = fopen(path.c_str(), "r");
    if (!f) return false;
    fclose(f);
    return true;
}

std::string DatedName(const PathParts& parts, const tm& t, int counter) {
    char name[MAX_PATH * 2];
    if (counter == 0)
        snprintf(name, sizeof name, "%s%s_%4d-%02d-%02d%s", parts.folder.c_str(), parts.base.c_str(),
                 t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, parts.extension.c_str());
    else
        snprintf(name, sizeof name, "%s%s_%4d-%02d-%02d_%d%s", parts.folder.c_str(), parts.base.c_str(),
                 t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, counter, parts.extension.c_str());
    return name;
}

// A line as a file opened in text mode stores it: each line feed after a
// carriage return.
void AppendTextMode(std::string& out, const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n') out += '\r';
        out += text[i];
    }
}

}  // namespace

simpleLog::simpleLog(const std::string& path) : m_configuredPath(path), m_file(INVALID_HANDLE_VALUE) {}

simpleLog::~simpleLog() {
    if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
}

void simpleLog::Log() {
    if (g_simpleLog) g_simpleLog->Start();
}

void simpleLog::Start() {
    if (m_configuredPath.empty()) printf("[simpleLog::Log] log filename is empty\n");
    if (m_skip) return;
    m_currentPath = m_configuredPath;
    // Without a path there is nothing to rotate; pruning an empty name would
    // match every file of the working folder.
    if (m_currentPath.empty()) return;
    if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
    m_file = INVALID_HANDLE_VALUE;
    if (m_rotate) {
        RemoveOldFiles(m_currentPath);
        ArchiveFile(m_currentPath);
    }
    // Others may read the log and another instance append to it; nobody may
    // rename or delete it while it is held.
    m_file = OpenPlainFile(AnsiToUnicode(m_currentPath), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           OPEN_ALWAYS);
}

void simpleLog::ArchiveFile(const std::string& path) {
    const PathParts parts = SplitLogPath(path);
    const tm t = LocalNow();
    const std::wstring from = AnsiToUnicode(path);
    // A dated name may be taken by something that cannot be read (a link to
    // nowhere): the next one is tried.
    for (int counter = 0; counter < 100; ++counter) {
        const std::string name = DatedName(parts, t, counter);
        if (CanOpenForReading(name)) continue;
        if (RenamePlainFile(from, AnsiToUnicode(name))) return;
        ScopedFileHandle source(OpenPlainFile(from, FILE_READ_ATTRIBUTES,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING));
        if (!source.Valid()) return;  // nothing there, or nothing of ours
    }
}

std::string simpleLog::GetTimeStamp() {
    return FormatTimeStamp(LocalNow());
}

std::string simpleLog::FormatTimeStamp(const tm& t) {
    char text[64];
    snprintf(text, sizeof text, "[%4d-%02d-%02d %d:%02d:%02d]", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
             t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

std::string simpleLog::GetArchiveFileName(const std::string& path) {
    const PathParts parts = SplitLogPath(path);
    const tm t = LocalNow();
    std::string name = DatedName(parts, t, 0);
    for (int counter = 1; CanOpenForReading(name); ++counter) name = DatedName(parts, t, counter);
    return name;
}

void simpleLog::RemoveOldFiles(const std::string& path) {
    PathParts parts = SplitLogPath(path);

    // Oldest first; a file with the same time as one already listed takes its
    // place. Each entry is the file opened and found plain in the folder: a
    // link at a dated name is neither counted nor followed, and what is
    // deleted is the very file judged.
    std::map<long long, ScopedFileHandle> byTime;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((parts.folder + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::string full = parts.folder + found.cFileName;
        if (full.find(parts.base) == std::string::npos || full.find(parts.extension) == std::string::npos) continue;
        ScopedFileHandle file(OpenPlainFile(AnsiToUnicode(full), DELETE | FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING));
        BY_HANDLE_FILE_INFORMATION info = {};
        if (!file.Valid() || !GetFileInformationByHandle(file.Get(), &info)) continue;
        ULARGE_INTEGER filetime;
        filetime.LowPart = info.ftLastWriteTime.dwLowDateTime;
        filetime.HighPart = info.ftLastWriteTime.dwHighDateTime;
        // FILETIME counts 100 ns since 1601; the table keys on whole seconds.
        long long seconds = filetime.QuadPart == 0 ? 0 : static_cast<long long>(filetime.QuadPart / 10000000ULL);
        byTime[seconds] = std::move(file);
    } while (FindNextFileA(search, &found));
    FindClose(search);

    while (byTime.size() > 5) {
        DeleteOpenedFile(byTime.begin()->second.Get());
        byTime.erase(byTime.begin());
    }
}

void simpleLog::Write(LogLevel, const char* format, ...) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_file == INVALID_HANDLE_VALUE) return;
    va_list args;
    va_start(args, format);
    WriteLine(m_file, format, args);
    va_end(args);
}

void simpleLog::WriteLine(void* file, const char* format, va_list args) {
    va_list measure;
    va_copy(measure, args);
    const int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) return;
    std::vector<char> message(static_cast<size_t>(length) + 1);
    vsnprintf(message.data(), message.size(), format, args);
    const std::string prefix = GetTimeStamp() + " " + std::to_string(GetCurrentThreadId()) + " - ";
    std::string line;
    line.reserve(prefix.size() + message.size() * 2 + 2);
    AppendTextMode(line, prefix.data(), prefix.size());
    AppendTextMode(line, message.data(), static_cast<size_t>(length));
    line += "\r\n";
    // One write per line: lines of other instances appending to the same
    // file never interleave with it.
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}
