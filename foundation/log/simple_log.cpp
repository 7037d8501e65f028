#include "foundation/log/simple_log.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <map>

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

}  // namespace

simpleLog::simpleLog(const std::string& path) : m_configuredPath(path) {}

void simpleLog::Log() {
    if (g_simpleLog) g_simpleLog->Start();
}

void simpleLog::Start() {
    if (m_configuredPath.empty()) printf("[simpleLog::Log] log filename is empty\n");
    if (m_skip) return;
    m_currentPath = m_configuredPath;
    // Without a path there is nothing to rotate; pruning an empty name would
    // match every file of the working folder.
    if (!m_rotate || m_currentPath.empty()) return;
    RemoveOldFiles(m_currentPath);
    rename(m_currentPath.c_str(), GetArchiveFileName(m_currentPath).c_str());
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
    PathParts parts = SplitLogPath(path);
    tm t = LocalNow();
    char name[MAX_PATH * 2];
    snprintf(name, sizeof name, "%s%s_%4d-%02d-%02d%s", parts.folder.c_str(), parts.base.c_str(),
             t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, parts.extension.c_str());
    for (int counter = 1; CanOpenForReading(name); ++counter) {
        snprintf(name, sizeof name, "%s%s_%4d-%02d-%02d_%d%s", parts.folder.c_str(), parts.base.c_str(),
                 t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, counter, parts.extension.c_str());
    }
    return name;
}

void simpleLog::RemoveOldFiles(const std::string& path) {
    PathParts parts = SplitLogPath(path);

    // Oldest first; a file with the same time as one already listed takes its place.
    std::map<long long, std::string> byTime;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((parts.folder + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::string full = parts.folder + found.cFileName;
        if (full.find(parts.base) == std::string::npos || full.find(parts.extension) == std::string::npos) continue;
        ULARGE_INTEGER filetime;
        filetime.LowPart = found.ftLastWriteTime.dwLowDateTime;
        filetime.HighPart = found.ftLastWriteTime.dwHighDateTime;
        // FILETIME counts 100 ns since 1601; the table keys on whole seconds.
        long long seconds = filetime.QuadPart == 0 ? 0 : static_cast<long long>(filetime.QuadPart / 10000000ULL);
        byTime[seconds] = full;
    } while (FindNextFileA(search, &found));
    FindClose(search);

    while (byTime.size() > 5) {
        DeleteFileA(byTime.begin()->second.c_str());
        byTime.erase(byTime.begin());
    }
}

void simpleLog::WriteLine(FILE* file, const char* format, va_list args) {
    std::string prefix = GetTimeStamp() + " " + std::to_string(GetCurrentThreadId()) + " - ";
    if (fprintf(file, "%s", prefix.c_str()) < 0) return;
    if (vfprintf(file, format, args) < 0) return;
    fputs("\n", file);
}

void simpleLog::Write(LogLevel, const char* format, ...) {
    std::lock_guard<std::mutex> lock(m_mutex);
    FILE* file = m_currentPath.empty() ? nullptr : fopen(m_currentPath.c_str(), "a");
    if (!file) return;
    va_list args;
    va_start(args, format);
    WriteLine(file, format, args);
    va_end(args);
    fclose(file);
}
