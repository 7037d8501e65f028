#pragma once
// The program's text log. One logger for the whole process, reached through
// g_simpleLog; every line is opened, appended and closed under the logger's
// mutex, so a crash loses at most the line being written.
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

enum LogLevel {
    LOG_ERROR = 1,
    LOG_WARN = 2,
    LOG_INFO = 3,
};

class simpleLog {
public:
    // path: the log file, in the ANSI code page.
    explicit simpleLog(const std::string& path);

    // Starts logging on the logger of g_simpleLog: prunes earlier files to the
    // five newest and moves the previous run's file aside under a dated name.
    static void Log();

    // Appends one line: time stamp, blank, thread id, " - ", message, "\n".
    // The level is informational only; each message carries its own tag.
    void Write(LogLevel level, const char* format, ...)
#ifdef __GNUC__
        __attribute__((format(__MINGW_PRINTF_FORMAT, 3, 4)))
#endif
        ;

    // "[%4d-%02d-%02d %d:%02d:%02d]" of the current local time.
    static std::string GetTimeStamp();
    static std::string FormatTimeStamp(const tm& localTime);
    // The first free dated name for a previous log: <folder><base>_<date>[_N]<ext>.
    static std::string GetArchiveFileName(const std::string& path);
    // Keeps the five newest files of the path's folder that look like this log.
    static void RemoveOldFiles(const std::string& path);
    static void WriteLine(FILE* file, const char* format, va_list args);

    void SetSkip(int skip) { m_skip = skip; }
    void SetRotate(int rotate) { m_rotate = rotate; }

private:
    void Start();

    std::string m_currentPath;
    std::mutex m_mutex;
    std::string m_configuredPath;
    int m_skip = 0;
    int m_rotate = 1;
};

// The one logger of the process; null until start-up creates it, never freed.
extern simpleLog* g_simpleLog;
