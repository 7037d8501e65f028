#pragma once
// The program's text log. One logger for the whole process, reached through
// g_simpleLog. The program runs elevated and its log lies in a folder that
// others may have prepared: the file is opened once, when logging starts,
// and judged through that handle (no link at its name or above it, no second
// name); every line is then written through the held handle, under the
// logger's mutex and without buffering, so a crash loses at most the line
// being written and nobody can swap the file while the program runs. The
// rotation likewise renames and deletes only files it opened and found plain
// in the log's folder, through the handles it opened.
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
    ~simpleLog();
    simpleLog(const simpleLog&) = delete;
    simpleLog& operator=(const simpleLog&) = delete;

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
    // Keeps the five newest files of the path's folder that look like this
    // log; only plain files of that folder count or are deleted.
    static void RemoveOldFiles(const std::string& path);
    // Moves the file at path (when it is a plain file there) to the first
    // free dated name.
    static void ArchiveFile(const std::string& path);
    // Writes one line (stamp, thread id, message) into the open file handle.
    static void WriteLine(void* file, const char* format, va_list args);

    void SetSkip(int skip) { m_skip = skip; }
    void SetRotate(int rotate) { m_rotate = rotate; }

private:
    void Start();

    std::string m_currentPath;
    std::mutex m_mutex;
    std::string m_configuredPath;
    int m_skip = 0;
    int m_rotate = 1;
    void* m_file;  // the log file's handle once logging started
};

// The one logger of the process; null until start-up creates it, never freed.
extern simpleLog* g_simpleLog;
