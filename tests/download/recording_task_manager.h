#pragma once
// Test doubles for the manager and its command thread: a task manager that
// records every command it is given (and can hold the command thread inside
// a command until released), a callback that records every call as a line of
// text, and a captured program log.
#include "download/download_interfaces.h"
#include "download/task_manager.h"
#include "foundation/log/simple_log.h"
#include "tests/support/test_paths.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace dltest {

// Converts character by character with no encoding step, so only ASCII text comes through
// unchanged.
inline std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// One handled command, as the task manager saw it.
struct RecordedCommand {
    std::string name; // "add", "remove", "stop", "resume", "removeall"
    // Recorded as 0 for "removeall", which names no task.
    int taskId = 0;
    // Filled by AddTask alone; for the other commands these and the numbers below keep their
    // defaults.
    std::wstring url, saveDir, reservedText, exeVersion, md5;
    int reservedValue = 0, flags = 0, segments = 0, maxConcurrent = 0;
};

// Commands report success whatever the id, so a test sees what was asked for, not whether it made
// sense. AddTask does not touch `known`: the test fills that list itself.
class RecordingTaskManager : public ns_FYR::ITaskManager {
public:
    // Queries answer from these.
    std::vector<int> known;
    // One set of figures shared by all tasks: GetTaskProgress hands out the same values for
    // whichever known id is asked about.
    int64_t total = 0, downloaded = 0, attempts = 0;
    int elapsed = 1;

    // While held, the command thread waits inside the next command it handles.
    void Hold()
    {
        // Call this before issuing the command to be caught; one that has already got past the
        // wait in Record is not stopped.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = true;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_held = false;
        }
        // The flag was changed under the mutex, so a thread that has just tested it and is about
        // to sleep cannot miss this wake-up.
        m_changed.notify_all();
    }
    // Waits until the command thread has entered count commands.
    bool WaitForEntered(size_t count)
    {
        // The count runs from construction, not from the last Hold, and includes a command still
        // blocked: after two finished commands, wait for 3 to catch the next. Gives false after
        // ten seconds.
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_entered >= count; });
    }
    std::vector<RecordedCommand> Commands()
    {
        // Returns a copy, which stays valid while the command thread goes on. A held command is
        // not in it yet.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_commands;
    }
    ns_FYR::IObserver* Observer() const { return m_observer; }

    int GetTaskCount() override { return static_cast<int>(known.size()); }
    int AddTask(const std::wstring& url, const std::wstring& saveDir, const std::wstring& reservedText, int taskId,
                const std::wstring& exeVersion, const std::wstring& md5, int reservedValue, int flags, int segments,
                int maxConcurrent) override
    {
        RecordedCommand command;
        command.name = "add";
        command.taskId = taskId;
        command.url = url;
        command.saveDir = saveDir;
        command.reservedText = reservedText;
        command.exeVersion = exeVersion;
        command.md5 = md5;
        command.reservedValue = reservedValue;
        command.flags = flags;
        command.segments = segments;
        command.maxConcurrent = maxConcurrent;
        // Blocks here while held, so the caller gets its id back only after Release.
        Record(command);
        return taskId;
    }
    bool StopTask(int taskId) override { return RecordId("stop", taskId); }
    bool ResumeTask(int taskId) override { return RecordId("resume", taskId); }
    // Forgets the known tasks: read `known` again only once the command
    // thread has stopped.
    bool RemoveAllTasks() override
    {
        // Recorded before the list is emptied, so while this command is held `known` still has its
        // tasks.
        RecordId("removeall", 0);
        known.clear();
        return true;
    }
    bool RemoveTask(int taskId) override { return RecordId("remove", taskId); }
    bool HasTask(int taskId) override
    {
        // An id of -1 asks whether there is any task at all; GetTaskProgress goes through here too
        // and so accepts -1 on the same terms.
        if (taskId == -1) return !known.empty();
        for (int id : known)
            if (id == taskId) return true;
        return false;
    }
    bool GetTaskProgress(int taskId, int64_t& totalOut, int64_t& downloadedOut, int64_t& attemptsOut,
                         int& elapsedOut) override
    {
        // For an unknown id the outputs stay as the caller left them.
        if (!HasTask(taskId)) return false;
        totalOut = total;
        downloadedOut = downloaded;
        attemptsOut = attempts;
        elapsedOut = elapsed;
        return true;
    }
    std::wstring GetInfoText() override { return std::wstring(); }
    int GetTaskPaths(int taskId, std::wstring& url, std::wstring& saveDir, std::wstring& fileName) override
    {
        // Built from the id alone, without a look at `known`: id 7 gives the file name 7.exe and a
        // URL ending in the same name.
        url = L"http://127.0.0.1/p/" + std::to_wstring(taskId) + L".exe";
        saveDir = L"C:\\save\\";
        fileName = std::to_wstring(taskId) + L".exe";
        return 0;
    }

private:
    bool RecordId(const char* name, int taskId)
    {
        RecordedCommand command;
        command.name = name;
        command.taskId = taskId;
        Record(command);
        return true;
    }
    void Record(const RecordedCommand& command)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Counted before the wait; if it came after, WaitForEntered could never see a command that
        // is being held.
        ++m_entered;
        // One condition variable serves both the test and the command thread, so all waiters are
        // woken and each tests its own condition.
        m_changed.notify_all();
        // The wait gives up the mutex while it sleeps, which is what lets Release and Commands run
        // while a command is stuck here.
        m_changed.wait(lock, [this] { return !m_held; });
        m_commands.push_back(command);
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    // Runs ahead of the size of m_commands by the number of commands blocked in Record.
    size_t m_entered = 0;
    std::vector<RecordedCommand> m_commands;
};

// Records every callback as one line, e.g. "OnFileSize 7 3221225472".
// Callbacks arrive on download threads: read `calls` directly only when no
// download runs, otherwise through Snapshot and WaitForCall.
class RecordingCallBack : public ns_FYR::IDownloaderManagerCallBack {
public:
    std::vector<std::string> calls;

    std::vector<std::string> Snapshot()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return calls;
    }
    // Waits until a call whose line starts with prefix has been recorded.
    bool WaitForCall(const std::string& prefix, int seconds = 20)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Searches the whole list each time, so a call recorded before the wait began counts too.
        // "OnFileSize 7" also matches a line for task 70; end the prefix with a space where a
        // value follows the id.
        return m_added.wait_for(lock, std::chrono::seconds(seconds), [&] {
            for (const auto& line : calls)
                if (line.compare(0, prefix.size(), prefix) == 0) return true;
            return false;
        });
    }
    // The final call of a task: OnFinished or OnFailed.
    static bool IsFinal(const std::string& line, int id)
    {
        // The space after the id keeps task 1 from matching task 12; it is there in both kinds of
        // line because both carry a status.
        const std::string tail = " " + std::to_string(id) + " ";
        return line.rfind("OnFinished" + tail, 0) == 0 || line.rfind("OnFailed" + tail, 0) == 0;
    }
    bool WaitForFinal(int id, int seconds = 60)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_added.wait_for(lock, std::chrono::seconds(seconds), [&] {
            for (const auto& line : calls)
                if (IsFinal(line, id)) return true;
            return false;
        });
    }

    void OnFileName(int id, const std::wstring& name) override { Add("OnFileName", id, Narrow(name)); }
    void OnFileSize(int id, int64_t total) override { Add("OnFileSize", id, std::to_string(total)); }
    void OnProgress(int id, int64_t downloaded, int64_t total, int speed) override
    {
        Add("OnProgress", id, std::to_string(downloaded) + " " + std::to_string(total) + " " + std::to_string(speed));
    }
    void OnFinished(int id, int status) override { Add("OnFinished", id, std::to_string(status)); }
    void OnFailed(int id, int status) override { Add("OnFailed", id, std::to_string(status)); }
    void OnSegmentEvent(int id, int reserved, int kind, int64_t value) override
    {
        Add("OnSegmentEvent", id, std::to_string(reserved) + " " + std::to_string(kind) + " " + std::to_string(value));
    }
    void OnStarted(int id) override { Add("OnStarted", id, ""); }
    void OnRangeIp(int id, const std::string& ip) override { Add("OnRangeIp", id, ip); }
    void OnRetry(int id, int attempt) override { Add("OnRetry", id, std::to_string(attempt)); }
    void OnDownloadEnd(int id, int attempt, int status) override
    {
        Add("OnDownloadEnd", id, std::to_string(attempt) + " " + std::to_string(status));
    }
    void OnFileMd5(int id, const std::string& md5) override { Add("OnFileMd5", id, md5); }
    void OnMatchMd5(int id) override { Add("OnMatchMd5", id, ""); }
    void OnPkgOptFailed(int id, int operation, int error) override
    {
        Add("OnPkgOptFailed", id, std::to_string(operation) + " " + std::to_string(error));
    }
    void OnGetPkgInfoFailed(int id, int error) override { Add("OnGetPkgInfoFailed", id, std::to_string(error)); }
    void OnClearDnsCache(int id, int status) override { Add("OnClearDnsCache", id, std::to_string(status)); }
    void OnQueryDns(int id, const std::string& host, const std::string& addresses) override
    {
        // The brackets keep an empty host or address list visible in the line.
        Add("OnQueryDns", id, "[" + host + "] [" + addresses + "]");
    }
    void OnPrepareDownload(int id) override { Add("OnPrepareDownload", id, ""); }
    void OnThreadBuffer(int id, int connections, int bufferSize) override
    {
        Add("OnThreadBuffer", id, std::to_string(connections) + " " + std::to_string(bufferSize));
    }

private:
    void Add(const char* name, int id, const std::string& rest)
    {
        std::string line = std::string(name) + " " + std::to_string(id);
        // Without details the line ends at the id, as in "OnStarted 7", with no trailing space.
        if (!rest.empty()) line += " " + rest;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            calls.push_back(line);
        }
        m_added.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_added;
};

// Installs a program log in a scratch folder for the object's lifetime.
class CapturedLog {
public:
    // Members are initialised in the order they are declared, so the folder exists before the path
    // is built from it and the path before the log is opened.
    CapturedLog() : m_path(Narrow(m_dir.File(L"test.log"))), m_log(m_path), m_previous(g_simpleLog)
    {
        g_simpleLog = &m_log;
        simpleLog::Log();
    }
    // Runs before the members are destroyed, so the global pointer never refers to a log that is
    // gone. Nested objects must end in reverse order for the right pointer to come back.
    ~CapturedLog() { g_simpleLog = m_previous; }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    // Reads the file anew on each call, so two calls can give different text while something is
    // still logging.
    std::string Text() const { return testsupport::ReadFileBytes(m_dir.File(L"test.log")); }
    bool Contains(const std::string& fragment) const { return Text().find(fragment) != std::string::npos; }

private:
    // Declared first and so destroyed last: the log goes before the folder that holds its file.
    testsupport::ScratchDir m_dir;
    std::string m_path;
    simpleLog m_log;
    simpleLog* m_previous;
};

} // namespace dltest
