#include "tests/installer/orchestration/support/orchestration_support.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include <gtest/gtest.h>

#include "foundation/json/json_doc.h"
#include "services/analytics/analytics_mgr.h"
#include "tests/support/local_server.h"
#include "tests/support/scoped_environment.h"

namespace testsupport {

bool AddTaskCall::operator==(const AddTaskCall& other) const {
    return url == other.url && saveDir == other.saveDir && reservedText == other.reservedText &&
           taskId == other.taskId && exeVersion == other.exeVersion && md5 == other.md5 &&
           reservedValue == other.reservedValue && flags == other.flags && segments == other.segments &&
           maxConcurrent == other.maxConcurrent;
}

// Returns a copy taken under the lock, so the caller can iterate while an engine keeps appending.
// The mutex is not recursive: calling this with the lock already held would deadlock.
std::vector<AddTaskCall> EngineRecord::Added() {
    std::lock_guard<std::mutex> guard(lock);
    return added;
}

std::vector<int> EngineRecord::Removed() {
    std::lock_guard<std::mutex> guard(lock);
    return removed;
}

int RecordingEngine::AddTask(const wchar_t* url, const wchar_t* saveDir, const wchar_t* reservedText, int taskId,
                             const wchar_t* exeVersion, const wchar_t* md5, int reservedValue, int flags,
                             int segments, int maxConcurrent) {
    // Building a std::wstring from a null pointer is undefined, so null is recorded as "(null)",
    // which also keeps it distinguishable from an empty argument.
    auto text = [](const wchar_t* value) { return std::wstring(value ? value : L"(null)"); };
    std::lock_guard<std::mutex> guard(m_record->lock);
    m_record->added.push_back({text(url), text(saveDir), text(reservedText), taskId, text(exeVersion), text(md5),
                               reservedValue, flags, segments, maxConcurrent});
    // Echoes the caller's id as the result; no download starts, so the record is the only effect.
    return taskId;
}

bool RecordingEngine::RemoveTask(int taskId) {
    std::lock_guard<std::mutex> guard(m_record->lock);
    m_record->removed.push_back(taskId);
    return true;
}

// The lambda holds a share of the record, so each engine it makes appends to the same one, and a
// test can still read it after those engines are gone.
DownloadManagerFactory RecordingEngineFactory(std::shared_ptr<EngineRecord> record) {
    return [record]() -> std::unique_ptr<ns_FYR::IDownloaderManager> {
        return std::make_unique<RecordingEngine>(record);
    };
}

void RecordingWindow::OnFinished(TaskInfo& task, int result) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Copies the state at the moment of the call, because the task is passed by reference and may
    // change afterwards.
    m_finished.push_back({task.pid, result, task.downState});
    m_changed.notify_all();
}

void RecordingWindow::OnProgress(int64_t total, int64_t downloaded, int taskCount, int activeCount) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_progress.push_back({total, downloaded, taskCount, activeCount});
}

std::vector<RecordingWindow::Finished> RecordingWindow::FinishedCalls() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_finished;
}

std::vector<RecordingWindow::Progress> RecordingWindow::ProgressCalls() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_progress;
}

// The count is a total since the window was created, as results are never cleared: to wait for a
// second download after a first, pass 2. Returns at once if enough have arrived, and false on
// timeout.
bool RecordingWindow::WaitForFinished(size_t count) {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::minutes(1), [&] { return m_finished.size() >= count; });
}

ScratchDrive::ScratchDrive(uint64_t freeBytes) : m_freeBytes(freeBytes) {
    SetStorageVolumes(this);
}

// Unregisters before the members are destroyed, so the scratch folder outlasts its registration.
// It sets null rather than an earlier drive, so two of these must not overlap.
ScratchDrive::~ScratchDrive() {
    SetStorageVolumes(nullptr);
}

namespace {

const wchar_t kCompanionKey[] = L"Software\\Talvenor\\Talvenor Lumahub";

}  // namespace

CompanionRegistration::CompanionRegistration(const std::wstring& exePath) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kCompanionKey, 0, nullptr, 0, KEY_READ | KEY_WRITE | KEY_WOW64_64KEY,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        // ASSERT macros cannot be used in a constructor, so this records a non-fatal failure and
        // the test goes on without the registration.
        ADD_FAILURE() << "cannot create the companion's key";
        return;
    }
    wchar_t previous[1024] = {};
    // Holds back one character of the zeroed buffer, so text stored without a terminator still
    // ends in a null: 2048 - 2 = 2046 bytes, or 1023 characters.
    DWORD size = sizeof(previous) - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(key, L"InstallName", nullptr, &type, reinterpret_cast<BYTE*>(previous), &size) ==
            ERROR_SUCCESS && type == REG_SZ) {
        m_hadValue = true;
        m_previous = previous;
    }
    // REG_SZ sizes are in bytes and include the terminator: a 10-character path is written as 22
    // bytes.
    RegSetValueExW(key, L"InstallName", 0, REG_SZ, reinterpret_cast<const BYTE*>(exePath.c_str()),
                   static_cast<DWORD>((exePath.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

CompanionRegistration::~CompanionRegistration() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kCompanionKey, 0, KEY_WRITE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return;
    if (m_hadValue)
        RegSetValueExW(key, L"InstallName", 0, REG_SZ, reinterpret_cast<const BYTE*>(m_previous.c_str()),
                       static_cast<DWORD>((m_previous.size() + 1) * sizeof(wchar_t)));
    else
        RegDeleteValueW(key, L"InstallName");
    RegCloseKey(key);
}

namespace {

std::string g_analyticsToken;

}  // namespace

void StartCollectedAnalytics() {
    static std::once_flag started;
    std::call_once(started, [] {
        // Has to come before the collector address is built, since the token is part of it.
        g_analyticsToken = UniqueToken("orch-analytics");
        // The layer takes its staging path from the temporary folder while it
        // starts; the folder stays until the process ends.
        static ScratchDir staging;
        const ScopedEnvironment tmp(L"TMP", staging.Path().c_str());
        const std::string collector = "https://localhost:" + std::to_string(LocalServer::Get().Port("analytics")) +
                                      "/x/id=" + g_analyticsToken + "/sa?project=UA_Ixo_Web";
        AnalyticsMgr::GetInstance()->Init({collector}, "orchestration-tests", "UA-Ixo-Web", false);
    });
}

namespace {

std::vector<std::string> MatchingProperties(const std::string& event, const std::string& key,
                                            const std::string& value) {
    std::vector<std::string> found;
    for (const JournalEntry& entry : LocalServer::Get().Journal("id=" + g_analyticsToken + "/", "analytics")) {
        for (const std::string& note : entry.notes) {
            // The prefix is 7 characters long, which is also where the JSON starts. A shorter note
            // compares unequal and is skipped, so substr(7) stays in range.
            if (note.compare(0, 7, "record ") != 0) continue;
            jsondoc::CJsonDoc record;
            jsondoc::CJsonDoc properties;
            std::string name;
            if (!record.Parse(note.substr(7)) || !record.GetString("event", name) || name != event ||
                !record.GetSubObject("properties", properties))
                continue;
            std::string text;
            int64_t number = 0;
            // A number is tried only when the member is not text, so both "42" and 42 match the
            // value 42.
            if (!properties.GetString(key, text) && properties.GetInt64(key, number)) text = std::to_string(number);
            if (text == value) found.push_back(properties.ToString());
        }
    }
    return found;
}

}  // namespace

std::vector<std::string> CollectedEventProperties(const std::string& event, const std::string& key,
                                                  const std::string& value, size_t count) {
    std::vector<std::string> found;
    for (int waited = 0; waited < 600; ++waited) {
        // Searches the whole journal again and replaces the earlier result, so no record is
        // counted twice. With 600 rounds of 100 ms the wait ends after about a minute and returns
        // whatever was found, possibly fewer than count.
        found = MatchingProperties(event, key, value);
        if (found.size() >= count) break;
        Sleep(100);
    }
    return found;
}

std::string DownloadEventLine(const std::string& properties) {
    static const struct {
        const char* name;
        bool number;
    } kFields[] = {{"type", false},           {"state", false},        {"times", true},
                   {"resumedown", true},      {"domain", false},       {"speed", true},
                   {"duration", true},        {"error_code", true},    {"error_msg", false},
                   {"thread", true},          {"buffer", true},        {"preheat_file_size", true},
                   {"is_timeout", false},     {"package_tier", false}, {"strategy_version", false},
                   {"network_tier", false},   {"chunk_cnt", true},     {"chunk_size", false},
                   {"concurrency_cnt", true}};
    jsondoc::CJsonDoc doc;
    if (!doc.Parse(properties)) return "unreadable: " + properties;
    std::string line;
    for (const auto& field : kFields) {
        if (!line.empty()) line += " ";
        int number = 0;
        std::string text;
        // The type has to match the table as well: {"type":"product","times":2} begins
        // type="product" state? times=2, while a text in times would give times?.
        if (field.number && doc.GetInt(field.name, number))
            line += std::string(field.name) + "=" + std::to_string(number);
        else if (!field.number && doc.GetString(field.name, text))
            line += std::string(field.name) + "=\"" + text + "\"";
        else
            line += std::string(field.name) + "?";
    }
    return line;
}

std::wstring PackageUrl(const std::string& id, const std::string& path, const std::string& faults) {
    // Nothing is inserted before the path, so it must start with a slash: id "a", faults "f" and
    // path "/p.exe" give /x/id=a,f/p.exe.
    return LocalServer::Get().Url("http", "/x/id=" + id + (faults.empty() ? "" : "," + faults) + path);
}

int FreshProductId() {
    // Counts up from 600000 and is atomic, so concurrent callers in this process get different
    // ids.
    static std::atomic<int> next{600000};
    return next++;
}

}  // namespace testsupport
