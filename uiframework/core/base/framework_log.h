#pragma once
// The window framework's own log, "vqskinui.log" in the folder the program
// names (SetFrameworkLogPlace), apart from the program log. One logger per
// process, created by the first FrameworkLog::Open (at the first window
// creation) and reached through g_frameworkLog. Every line is appended in one
// write, under one process-local lock, to the file, which stays open between
// lines and is closed only to be archived (reopened by the next line); each
// Open starts a schedule of backup passes that moves a non-empty file to a
// dated archive name once a night (framework_log_backups.h), and process exit
// archives it once more, so every run leaves a dated copy. The framework
// reaches its files only through the functions the program gives with the
// folder, which open and rename a file without following a link; without
// them nothing is written.
#include <windows.h>

#include <atomic>
#include <cstdarg>
#include <string>

namespace SkinUI {

// How the log's files are reached: open (CreateFileW's access, sharing and
// disposition, then flags and a reason, both unused here) and rename (never
// over a name that is taken), each refusing a file reached through a link.
struct FrameworkLogFiles {
    HANDLE (*open)(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags,
                   std::string* reason);
    bool (*rename)(const std::wstring& from, const std::wstring& to, std::string* reason);
};

// The folder of the process logger's file and the functions that reach the
// files of every logger; set by the program before its first window. Until
// then, and with an empty folder, the process has no framework log.
void SetFrameworkLogPlace(const std::wstring& folder, const FrameworkLogFiles& files);
// The folder set; "" until then.
std::wstring FrameworkLogFolder();

class FrameworkLog {
public:
    // name: the log file in the ANSI code page. Backup (nightly and closing
    // renames) is on. The process logger comes from Open; other instances
    // serve tests.
    explicit FrameworkLog(const std::string& name);
    // Archives the file (Close); the backup passes go on until the process
    // ends.
    ~FrameworkLog();
    FrameworkLog(const FrameworkLog&) = delete;
    FrameworkLog& operator=(const FrameworkLog&) = delete;

    // Creates the process logger on the first call (its file: the folder set
    // by SetFrameworkLogPlace and "vqskinui.log"; none without a folder),
    // publishes it in g_frameworkLog and starts one more schedule of backup
    // passes.
    static void Open();

    // Appends "<time stamp> <message>\n" to the logger's file. The level is
    // accepted for the callers' sake and not used; the message carries its
    // own tag. Nothing happens for a null or closed logger, and a file that
    // cannot be opened loses the line.
    static void Write(FrameworkLog* logger, int level, const char* format, ...)
#ifdef __GNUC__
        __attribute__((format(__MINGW_PRINTF_FORMAT, 3, 4)))
#endif
        ;

    // Makes the configured name current and starts a schedule of backup
    // passes over it.
    void Start();
    // The closing archive: clears g_frameworkLog when it names this logger,
    // then (backup on) moves the file to its archive name and creates it
    // again empty. Later writes are dropped. Runs once.
    void Close();

    const std::string& GetCurrentFileName() const { return m_currentFile; }
    size_t GetBackupCount() const { return m_backupCount; }  // the schedules Start began

    // One backup pass: at the backup hour (23), a file that exists
    // and is not empty is moved to its archive name and created again empty,
    // under the log lock. True when it was the backup hour.
    static bool BackupPass(const std::string& fileName, int backupFlag);

    // "<folder>\vqskinui.log" with exactly one separator; empty for an empty folder.
    static std::wstring BuildLogFileName(const std::wstring& tempFolder);
    // The first of "<name>.<date>", "<name>.<date>.1", ".2", ... that does not exist.
    static std::string GetArchiveFileName(const std::string& name);
    static std::string GetDateString();  // "%4d-%02d-%02d", local
    static std::string GetTimeStamp();   // "[%4d-%02d-%02d %d:%02d:%02d]", local
    // Room for any time stamp: five digits for each field at the most.
    static const size_t kTimeStampSize = 48;
    // The time stamp into text; its length.
    static size_t FormatTimeStamp(char (&text)[kTimeStampSize]);
    static bool FileExists(const std::string& name);
    static bool IsFileEmpty(const std::string& name);  // true also when it cannot be read
    // Creates the file empty (truncating a plain file there); false, with a
    // message on standard output, when it cannot be opened.
    static bool ReopenFile(const std::string& name);
    // "<time stamp> <message>\n" in one write, line feeds stored as carriage
    // return and line feed; a message that cannot be formatted leaves the
    // stamp and the blank without a line end.
    static void WriteLine(HANDLE file, const char* format, va_list args);
    // The log lock, created during static initialisation. A critical
    // section: the lock only ever serialises this process's own writers and
    // archive moves (an unnamed kernel mutex could do no more), and taking it
    // stays in the process where a kernel mutex costs a system call per line,
    // a round trip to the wineserver under Wine.
    static CRITICAL_SECTION& GetProcessMutex();

private:
    std::string m_currentFile;
    std::atomic<size_t> m_backupCount;
    std::string m_configuredFile;
    int m_backup;
    bool m_closed;  // under the log lock
};

// The process logger; null until the first FrameworkLog::Open and again after
// the process logger has closed.
extern FrameworkLog* g_frameworkLog;

}  // namespace SkinUI
