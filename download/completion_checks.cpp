// The checks a finished file must pass (size, MD5) and its rename to the
// package name. Antivirus programs and indexers often hold a freshly written
// file for a moment, so the MD5 check and the rename retry with growing waits
// and name the processes that hold the file.
#include "download/multi_downloader.h"

#include <windows.h>
#include <restartmanager.h>

#include "download/engine_sleep.h"
#include "download/no_link_file.h"
#include "foundation/hash/md5.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/held_folder.h"
#include "foundation/system/download_error_code.h"
#include "foundation/system/string_util.h"
#include "foundation/system/text_convert.h"

namespace ns_FYR {

namespace {

// Check 0 runs at once; the waits before checks 1 to 4 are 300, 600, 900 and 1200 ms, 3 seconds in
// all besides the hashing.
constexpr int kMd5Checks = 5;
constexpr uint32_t kMd5DelayStepMs = 300;      // check n waits n times this
constexpr uint32_t kReflushSettleMs = 1000;
constexpr int kRenameTries = 15;               // 1 + 2 + ... + 15 s = two minutes at most
constexpr UINT kMaxLockingProcesses = 10;

// A handle that closes itself.
class FileHandle {
public:
    // Takes ownership: the handle must not be closed elsewhere.
    explicit FileHandle(HANDLE handle) : m_handle(handle) {}
    ~FileHandle()
    {
        if (IsValid()) {
            CloseHandle(m_handle);
        }
    }
    // Two copies would close the same handle twice.
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool IsValid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// Errors that mean an open handle or a mapping is in the way. They decide only whether the holders
// are logged; the rename retries after other errors too.
bool IsLockedError(DWORD error)
{
    return error == ERROR_USER_MAPPED_FILE || error == ERROR_SHARING_VIOLATION;
}

} // namespace

// Returns 0 for a file that cannot be opened or measured, the same as for an empty one.
// DownloadThread goes on only with a total above 0, so a missing file does not pass as complete.
int64_t CMultiDownloader::GetLocalFileSize(const std::wstring& path)
{
    FileHandle file(OpenHeldFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
    if (!file.IsValid()) {
        return 0;
    }
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.Get(), &size)) {
        return 0;
    }
    return size.QuadPart;
}

// The size must equal m_totalSize exactly. DownloadThread probes for an already complete target
// with report false, where a mismatch is normal and leaves m_status alone. RunAttempt checks the
// temporary file with report true, after CutResumeTrailer, since the trailer's bytes would count
// too.
bool CMultiDownloader::CheckFileSize(const std::wstring& path, bool report)
{
    const int64_t localSize = GetLocalFileSize(path);
    const DWORD error = GetLastError();
    const int64_t totalSize = m_totalSize.load();
    if (localSize == totalSize) {
        return true;
    }
    if (report) {
        Notify(TASK_EVT_PKG_OPT_FAILED, nullptr, PKG_OPT_FILE_SIZE, static_cast<int>(error));
        m_status.store(DOWNLOAD_SIZE_MISMATCH);
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, check file size incorrect! local_size=[%lld], dst_size=[%lld]",
                               static_cast<long long>(localSize), static_cast<long long>(totalSize));
        }
    }
    return false;
}

std::string CMultiDownloader::GetFileMd5Upper(const std::wstring& path)
{
    return ToUpperText(GetFileMd5(path));
}

// Hashes the file up to six times: five paced checks, then once more after a flush. A mismatch
// stores DOWNLOAD_MD5_MISMATCH even with report false; after the probe of an existing target,
// RunAttempt overwrites that status before it transfers anything.
bool CMultiDownloader::CheckFileMd5(const std::wstring& path, bool report)
{
    // Too short for a digest, so the file counts as unverified and an existing target is
    // downloaded again. RunAttempt skips this check below 4 characters, so a missing MD5 does not
    // fail a finished file.
    if (m_serverMd5.size() < 3) {
        return false;
    }
    // The expected text may hold several digests: a match is the file's
    // digest anywhere in it. An unreadable file (empty digest) never matches.
    auto matches = [this](const std::string& md5) { return Md5ListHolds(m_serverMd5, md5); };

    bool matched = false;
    for (int check = 0; check < kMd5Checks && !matched; ++check) {
        if (check > 0) {
            const uint32_t delay = kMd5DelayStepMs * static_cast<uint32_t>(check);
            if (g_simpleLog) {
                g_simpleLog->Write(LOG_INFO, "[INFO] multi, check md5 retry=[%d/%d], delay=[%d]ms.", check,
                                   kMd5Checks, static_cast<int>(delay));
            }
            if (!EngineSleep(delay, &m_cancel)) {
                return StopChecksForCancel();
            }
        }
        std::string md5 = GetFileMd5Upper(path);
        // Only the first digest is reported, so retries do not repeat the event. The payload
        // points into the local md5, which lasts only for this pass.
        if (check == 0 && report) {
            Notify(TASK_EVT_FILE_MD5, const_cast<char*>(md5.c_str()), 0, 0);
        }
        if (matches(md5)) {
            if (g_simpleLog) {
                g_simpleLog->Write(LOG_INFO, "[INFO] multi, check md5 ok .  retry=[%d], file_md5=[%s].", check,
                                   md5.c_str());
            }
            matched = true;
            break;
        }
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_WARN, "[WARN] multi, check md5 failed! retry=[%d/%d], file_md5=[%s], expected=[%s].",
                               check, kMd5Checks, md5.c_str(), m_serverMd5.c_str());
        }
        // Checks 0 to 3 go back for the next wait; only check 4 goes on to the flush below.
        if (check < kMd5Checks - 1) {
            continue;
        }

        // Last chance: data still in the system's cache for this file.
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_WARN, "[WARN] multi, all retries failed, try flush file buffers again.");
        }
        bool opened = false;
        {
            // FlushFileBuffers needs a handle with write access. The inner block closes this
            // handle before the file is hashed again.
            FileHandle file(CreateFileNoLink(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
            opened = file.IsValid();
            const DWORD start = GetTickCount();
            // A failed flush still gets the wait and the last hash; only a file that could not be
            // opened ends the checks here.
            if (opened && FlushFileBuffers(file.Get()) && g_simpleLog) {
                g_simpleLog->Write(LOG_INFO, "[INFO] multi, re-flush file buffers ok, cost=[%d]ms.",
                                   static_cast<int>(GetTickCount() - start));
            }
        }
        if (!opened) {
            break;
        }
        if (!EngineSleep(kReflushSettleMs, &m_cancel)) {
            return StopChecksForCancel();
        }
        md5 = GetFileMd5Upper(path);
        if (matches(md5)) {
            if (g_simpleLog) {
                g_simpleLog->Write(LOG_INFO, "[INFO] multi, check md5 ok after re-flush, file_md5=[%s].", md5.c_str());
            }
            matched = true;
        } else if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, check md5 still failed after re-flush! file_md5=[%s].",
                               md5.c_str());
        }
    }

    if (!matched) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, check md5 failed after all retries!");
        }
        // After a failed attempt RunAttempt reads this status to lower m_connectionCount, for
        // example from 16 to 12.
        m_status.store(DOWNLOAD_MD5_MISMATCH);
        return false;
    }
    if (report) {
        Notify(TASK_EVT_MATCH_MD5, nullptr, 0, 0);
    }
    return true;
}

// Leaves m_status as it was: the CancelArrived calls that follow a failed check or rename in
// RunAttempt and DownloadThread store DOWNLOAD_CANCELED.
bool CMultiDownloader::StopChecksForCancel()
{
    // No verdict on the file: the download ends as cancelled and the
    // temporary file stays as it is.
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_INFO, "[INFO] multi, checks stopped by cancel.");
    }
    return false;
}

// Giving up sends the PKG_OPT_RENAME event and sets a failure status, after which RunAttempt
// discards the temporary file. A cancel does neither, so that file stays.
bool CMultiDownloader::RenameToTarget(const std::wstring& tempPath, const std::wstring& targetPath)
{
    for (int attempt = 1; attempt <= kRenameTries; ++attempt) {
        // Through the temporary file's own handle, the name taken in the held
        // save folder: only a plain file of one name is replaced there.
        std::string reason;
        if (MoveHeldFile(tempPath, targetPath, true, &reason)) {
            return true;
        }
        // Read before the logging below can change it.
        const DWORD error = GetLastError();
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] rename failed, try=%d, err=%d, %s", attempt,
                               static_cast<int>(error), reason.c_str());
        }
        if (error == ERROR_CANT_ACCESS_FILE) {
            break; // a link or a foreign file: no wait makes it ours
        }
        if (IsLockedError(error)) {
            LogLockingProcesses(tempPath);
        }
        // The wait follows each failed try, the last included: 1 s after try 1, 15 s after try 15,
        // 120 s in all.
        if (!EngineSleep(static_cast<uint32_t>(attempt) * 1000u, &m_cancel)) {
            return StopChecksForCancel();
        }
    }
    // The event carries -1 whatever the Windows error was; the real codes are in the log lines of
    // the tries.
    const int result = -1;
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, revert file name failed! error=[%d].", result);
    }
    Notify(TASK_EVT_PKG_OPT_FAILED, nullptr, PKG_OPT_RENAME, result);
    m_status.store(DOWNLOAD_FILE_OPERATION_FAILED);
    return false;
}

// RunAttempt calls this after ClearConnections, so that no connection still writes into the file.
// A failed delete is only logged and leaves m_status unchanged.
void CMultiDownloader::DiscardTempFile()
{
    // Through its own handle in its held folder: never a name read again.
    std::string reason;
    if (!DeleteHeldFile(m_tempPath, &reason) && g_simpleLog) {
        g_simpleLog->Write(LOG_WARN, "[WARN] multi, delete temp file failed! err=[%d], %s",
                           static_cast<int>(GetLastError()), reason.c_str());
    }
}

// Diagnosis only: the Restart Manager is asked who uses the file, not to close anything. A failure
// here leaves the rename's retries as they are.
void CMultiDownloader::LogLockingProcesses(const std::wstring& path)
{
    DWORD session = 0;
    // RmStartSession writes the key and its terminating null here, hence the extra character.
    WCHAR sessionKey[CCH_RM_SESSION_KEY + 1] = {};
    if (RmStartSession(&session, 0, sessionKey) != ERROR_SUCCESS) {
        return;
    }
    LPCWSTR files[] = {path.c_str()};
    UINT needed = 0;
    // Goes in as the array's capacity and comes back as the number of entries filled. With more
    // than ten holders RmGetList returns ERROR_MORE_DATA, and none is logged.
    UINT count = kMaxLockingProcesses;
    RM_PROCESS_INFO processes[kMaxLockingProcesses] = {};
    DWORD reasons = RmRebootReasonNone;
    if (RmRegisterResources(session, 1, files, 0, nullptr, 0, nullptr) == ERROR_SUCCESS &&
        RmGetList(session, &needed, &count, processes, &reasons) == ERROR_SUCCESS) {
        const DWORD self = GetCurrentProcessId();
        const std::string file = UnicodeToAnsi(path);
        for (UINT i = 0; i < count && i < kMaxLockingProcesses; ++i) {
            const DWORD processId = processes[i].Process.dwProcessId;
            // The log is meant for other programs, so a handle of the installer itself is not
            // named.
            if (processId == self) {
                continue;
            }
            if (g_simpleLog) {
                g_simpleLog->Write(LOG_WARN, "[WARN] process=[%d][%s] locked the file=[%s] ",
                                   static_cast<int>(processId),
                                   UnicodeToAnsi(processes[i].strAppName).c_str(), file.c_str());
            }
        }
    }
    // Reached whether or not the list was obtained, because a started session stays open until it
    // is ended.
    RmEndSession(session);
}

} // namespace ns_FYR
