#include "uiframework/core/base/framework_log.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <vector>

#include "uiframework/core/base/framework_log_backups.h"
#include "uiframework/core/base/framework_log_seams.h"
#include "uiframework/core/base/text_conversion.h"

namespace SkinUI {

FrameworkLog* g_frameworkLog = nullptr;

namespace {

const wchar_t kLogFileName[] = L"vqskinui.log";
const WORD kBackupHour = 23;

// The lock exists before the entry point runs. It is never deleted: backup
// passes may still wait on it while the process ends.
[[maybe_unused]] CRITICAL_SECTION& g_initialisedLock = FrameworkLog::GetProcessMutex();

class LogLock {
public:
    LogLock() { EnterCriticalSection(&FrameworkLog::GetProcessMutex()); }
    ~LogLock() { LeaveCriticalSection(&FrameworkLog::GetProcessMutex()); }
    LogLock(const LogLock&) = delete;
    LogLock& operator=(const LogLock&) = delete;
};

SYSTEMTIME LocalNow() {
    SYSTEMTIME now = {};
    GetFrameworkLogSeams().localTime(&now);
    return now;
}

FrameworkLog* g_processLogger = nullptr;

// Where the process logger writes and how files are reached; never
// destroyed, like the lock.
struct LogPlace {
    std::wstring folder;
    FrameworkLogFiles files = {nullptr, nullptr};
};

LogPlace& ThePlace() {
    static auto* place = new LogPlace;
    return *place;
}

std::wstring AnsiToWide(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int size = MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(size > 0 ? size : 0, L'\0');
    if (size > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &wide[0], size);
    return wide;
}

// A file of the log opened through the place's function; invalid without one.
HANDLE OpenLogFile(const std::string& name, DWORD access, DWORD share, DWORD disposition) {
    FrameworkLogFiles files;
    {
        LogLock lock;
        files = ThePlace().files;
    }
    if (!files.open || name.empty()) return INVALID_HANDLE_VALUE;
    // The file is judged by its handle: its attributes and final path.
    return files.open(AnsiToWide(name), access | FILE_READ_ATTRIBUTES, share, disposition, 0, nullptr);
}

// Gives the file its archive name through the place's function, never over
// a name that is taken.
bool MoveToArchive(const std::string& name) {
    FrameworkLogFiles files;
    {
        LogLock lock;
        files = ThePlace().files;
    }
    return files.rename &&
           files.rename(AnsiToWide(name), AnsiToWide(FrameworkLog::GetArchiveFileName(name)), nullptr);
}

// The log files kept open between lines, by name. A window's creation writes
// hundreds of lines; opening and closing the file for each one cost more than
// the rest of the creation. Only touched under the log lock, and never
// destroyed: the exit-time archive may run after static destruction began.
std::map<std::string, HANDLE>& HeldFiles() {
    static auto* files = new std::map<std::string, HANDLE>();
    return *files;
}

// The open file for appending to name, opened on first use; null when it
// cannot be opened (the line is lost, as before). Every write goes to the
// end, whoever else appends; others may read and write it meanwhile, as the
// runtime's own files allow.
HANDLE HeldFile(const std::string& name) {
    std::map<std::string, HANDLE>& files = HeldFiles();
    auto found = files.find(name);
    if (found != files.end()) return found->second;
    HANDLE file = OpenLogFile(name, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS);
    // A file just made is open with the right to take it back, which would
    // keep out every reader that does not share deletion while it is held:
    // it is opened again as the file it now is.
    if (file != INVALID_HANDLE_VALUE && GetLastError() == ERROR_SUCCESS) {
        CloseHandle(file);
        file = OpenLogFile(name, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    }
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    files[name] = file;
    return file;
}

// Closes the file before it is moved to its archive name; the next line
// opens it again.
void ReleaseHeldFile(const std::string& name) {
    std::map<std::string, HANDLE>& files = HeldFiles();
    auto found = files.find(name);
    if (found == files.end()) return;
    CloseHandle(found->second);
    files.erase(found);
}

// Copies text with every line feed written as carriage return and line
// feed, as a file in text mode stores it; out has room for twice the length.
// The end of what was written.
char* CopyTextMode(char* out, const char* text, size_t length) {
    const char* const end = text + length;
    while (text < end) {
        const char* feed = static_cast<const char*>(memchr(text, '\n', static_cast<size_t>(end - text)));
        const char* stop = feed ? feed : end;
        memcpy(out, text, static_cast<size_t>(stop - text));
        out += stop - text;
        text = stop;
        if (feed) {
            *out++ = '\r';
            *out++ = '\n';
            ++text;
        }
    }
    return out;
}

void CloseProcessLoggerAtExit() {
    if (g_processLogger) g_processLogger->Close();
}

}  // namespace

void SetFrameworkLogPlace(const std::wstring& folder, const FrameworkLogFiles& files) {
    LogLock lock;
    ThePlace().folder = folder;
    ThePlace().files = files;
}

std::wstring FrameworkLogFolder() {
    LogLock lock;
    return ThePlace().folder;
}

FrameworkLog::FrameworkLog(const std::string& name)
    : m_backupCount(0), m_configuredFile(name), m_backup(1), m_closed(false) {}

FrameworkLog::~FrameworkLog() { Close(); }

void FrameworkLog::Open() {
    {
        // Dialogs create their windows on worker threads too, so the first
        // two windows of the process may open the log at the same time.
        LogLock lock;
        if (!g_processLogger) {
            std::wstring path = BuildLogFileName(GetFrameworkLogSeams().tempFolder());
            // Without a folder named by the program there is no log (and no
            // schedule of backup passes) until it names one.
            if (path.empty()) return;
            // Never deleted: a thread that read g_frameworkLog just before the
            // exit-time close still finds a valid (closed) logger.
            g_processLogger = new FrameworkLog(WideToAnsi(path.c_str()));
            atexit(&CloseProcessLoggerAtExit);
        }
        g_frameworkLog = g_processLogger;
    }
    g_processLogger->Start();
}

void FrameworkLog::Start() {
    if (m_configuredFile.empty()) printf("[simpleLog::Log] log filename is empty\n");
    // The schedule gets its own copy of what it needs: its passes go on
    // until the process ends, also after this logger is gone.
    std::string fileName;
    int backupFlag = 0;
    {
        LogLock lock;
        m_currentFile = m_configuredFile;
        fileName = m_currentFile;
        backupFlag = m_backup;
    }
    if (StartLogBackupSchedule(fileName, backupFlag)) ++m_backupCount;
}

void FrameworkLog::Close() {
    LogLock lock;
    if (g_frameworkLog == this) g_frameworkLog = nullptr;
    if (m_closed) return;
    m_closed = true;
    if (m_currentFile.empty()) return;
    ReleaseHeldFile(m_currentFile);
    if (!m_backup) return;
    // A file that could not be moved keeps its lines; only a moved file is
    // created again empty.
    if (MoveToArchive(m_currentFile)) ReopenFile(m_currentFile);
}

void FrameworkLog::Write(FrameworkLog* logger, int level, const char* format, ...) {
    if (!logger || !format) return;
    LogLock lock;
    if (logger->m_closed || logger->m_currentFile.empty()) return;
    HANDLE file = HeldFile(logger->m_currentFile);
    if (!file) return;
    va_list args;
    va_start(args, format);
    WriteLine(file, format, args);
    va_end(args);
}

void FrameworkLog::WriteLine(HANDLE file, const char* format, va_list args) {
    // The whole line goes to the system in one write, at once: a crash right
    // after loses nothing that an open and close per line kept, and a line
    // costs one system call. It is put together on the stack: a window's
    // creation writes hundreds of lines, and heap copies of each cost a
    // quarter of the write.
    char stamp[kTimeStampSize];
    const size_t stampLength = FormatTimeStamp(stamp);
    char text[512];
    va_list measure;
    va_copy(measure, args);
    const int length = vsnprintf(text, sizeof text, format, measure);
    va_end(measure);
    std::vector<char> longText;
    const char* message = text;
    if (length >= 0 && static_cast<size_t>(length) >= sizeof text) {
        longText.resize(static_cast<size_t>(length) + 1);
        vsnprintf(longText.data(), longText.size(), format, args);
        message = longText.data();
    }
    const size_t messageLength = length > 0 ? static_cast<size_t>(length) : 0;
    // The stamp, the blank, the message with every line feed doubled, the line end.
    const size_t room = stampLength + 1 + 2 * messageLength + 2;
    char small[kTimeStampSize + 1 + 2 * sizeof text + 2];
    std::vector<char> large;
    char* line = small;
    if (room > sizeof small) {
        large.resize(room);
        line = large.data();
    }
    char* end = line;
    memcpy(end, stamp, stampLength);
    end += stampLength;
    *end++ = ' ';
    if (length >= 0) end = CopyTextMode(CopyTextMode(end, message, messageLength), "\n", 1);
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(end - line), &written, nullptr);
}

bool FrameworkLog::BackupPass(const std::string& fileName, int backupFlag) {
    if (!backupFlag || LocalNow().wHour != kBackupHour) return false;
    try {
        if (FileExists(fileName) && !IsFileEmpty(fileName)) {
            LogLock lock;
            ReleaseHeldFile(fileName);
            if (MoveToArchive(fileName)) ReopenFile(fileName);
        }
    } catch (const std::exception& e) {
        printf("[simpleLog::Log] [dobackup] %s\n", e.what());
    }
    return true;
}

std::wstring FrameworkLog::BuildLogFileName(const std::wstring& tempFolder) {
    if (tempFolder.empty()) return std::wstring();
    std::wstring path = tempFolder;
    if (path.back() != L'\\') path.push_back(L'\\');
    return path + kLogFileName;
}

std::string FrameworkLog::GetArchiveFileName(const std::string& name) {
    std::string base = name + "." + GetDateString();
    if (!FileExists(base)) return base;
    std::string candidate = base;
    for (int n = 1; n < INT_MAX; ++n) {
        candidate = base + "." + std::to_string(n);
        if (!FileExists(candidate)) break;
    }
    return candidate;
}

std::string FrameworkLog::GetDateString() {
    SYSTEMTIME now = LocalNow();
    char text[32];
    snprintf(text, sizeof text, "%4d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
    return text;
}

std::string FrameworkLog::GetTimeStamp() {
    char text[kTimeStampSize];
    const size_t length = FormatTimeStamp(text);
    return std::string(text, length);
}

size_t FrameworkLog::FormatTimeStamp(char (&text)[kTimeStampSize]) {
    SYSTEMTIME now = LocalNow();
    const int length = snprintf(text, sizeof text, "[%4d-%02d-%02d %d:%02d:%02d]", now.wYear, now.wMonth, now.wDay,
                                now.wHour, now.wMinute, now.wSecond);
    return length > 0 ? static_cast<size_t>(length) : 0;
}

bool FrameworkLog::FileExists(const std::string& name) {
    return GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool FrameworkLog::IsFileEmpty(const std::string& name) {
    HANDLE file = OpenLogFile(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) return true;
    LARGE_INTEGER size = {};
    const bool empty = !GetFileSizeEx(file, &size) || size.QuadPart == 0;
    CloseHandle(file);
    return empty;
}

bool FrameworkLog::ReopenFile(const std::string& name) {
    HANDLE file = OpenLogFile(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_ALWAYS);
    if (file == INVALID_HANDLE_VALUE) {
        printf("[simpleLog::Log] Cannot open the output file: %s", name.c_str());
        return false;
    }
    CloseHandle(file);
    return true;
}

CRITICAL_SECTION& FrameworkLog::GetProcessMutex() {
    // Leaked on purpose, see g_initialisedLock.
    static CRITICAL_SECTION* const lock = [] {
        auto* section = new CRITICAL_SECTION;
        InitializeCriticalSection(section);
        return section;
    }();
    return *lock;
}

}  // namespace SkinUI
