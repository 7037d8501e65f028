#include "download/task_manager.h"

#include "download/downloader_manager.h"
#include "tests/download/recording_task_manager.h"
#include "tests/support/local_server.h"
#include "tests/support/test_paths.h"
#include "tests/support/wait_until.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <winsock2.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

using dltest::CapturedLog;
using dltest::RecordingCallBack;
using ns_FYR::CMultiTaskManager;

namespace {

// Takes and frees every event; keeps "task:type" per event.
class ListObserver : public ns_FYR::IObserver {
public:
    void Update(ns_FYR::TaskEvent* event, int) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string line = std::to_string(event->taskId) + ":" + std::to_string(event->type);
        if (event->type == ns_FYR::TASK_EVT_FINISHED) line += ":" + std::to_string(*static_cast<int*>(event->payload));
        m_events.push_back(line);
        if (event->type == ns_FYR::TASK_EVT_PROGRESS) delete static_cast<ns_FYR::ProgressInfo*>(event->payload);
        delete event;
    }
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    // The final events of the task ("<id>:2:<status>").
    std::vector<std::string> Finals(int taskId)
    {
        std::vector<std::string> finals;
        const std::string prefix = std::to_string(taskId) + ":2:";
        for (const std::string& e : Events()) {
            if (e.compare(0, prefix.size(), prefix) == 0) finals.push_back(e);
        }
        return finals;
    }
    bool Has(const std::string& line)
    {
        const std::vector<std::string> events = Events();
        return std::find(events.begin(), events.end(), line) != events.end();
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_events;
};

// A loopback URL nothing listens on, so a download fails at once and never
// leaves this machine.
std::wstring RefusedUrl()
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof(address);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    closesocket(s);
    WSACleanup();
    return L"http://127.0.0.1:" + std::to_wstring(ntohs(address.sin_port)) + L"/pkg/setup.exe";
}

// The task manager's destructor ends libcurl's global state: a test that
// builds one directly initialises it first, as the manager would.
struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_ALL); }
};

} // namespace

TEST(MultiTaskManager, UnknownIdsAreRefusedAndAnAddReplacesTheSameId) {
    CapturedLog log;
    CurlGlobal curl;
    ListObserver observer;
    CMultiTaskManager tasks;
    tasks.SetObserver(&observer);
    const std::wstring url = RefusedUrl();

    EXPECT_FALSE(tasks.HasTask(-1));
    EXPECT_FALSE(tasks.RemoveTask(5));
    EXPECT_FALSE(tasks.StopTask(5));
    EXPECT_FALSE(tasks.ResumeTask(5));
    int64_t total = 0, downloaded = 0, attempts = 0;
    int elapsed = 0;
    EXPECT_FALSE(tasks.GetTaskProgress(5, total, downloaded, attempts, elapsed));

    EXPECT_EQ(tasks.AddTask(url, L"C:\\dl", L"", 5, L"2.0.1", L"abc", 0, 0, 0, 0), 5);
    EXPECT_EQ(tasks.AddTask(url, L"C:\\dl", L"", 5, L"2.0.2", L"abc", 0, 0, 0, 0), 5);
    EXPECT_EQ(tasks.AddTask(url, L"C:\\other\\", L"", 6, L"", L"", 0, 0, 0, 0), 6);
    EXPECT_EQ(tasks.GetTaskCount(), 2);
    EXPECT_TRUE(tasks.HasTask(-1));
    EXPECT_TRUE(tasks.HasTask(5));
    EXPECT_FALSE(tasks.HasTask(7));
    ASSERT_TRUE(tasks.GetTaskProgress(5, total, downloaded, attempts, elapsed));
    EXPECT_GE(elapsed, 1);
    EXPECT_TRUE(tasks.GetInfoText().empty());

    std::wstring gotUrl, gotDir, gotName;
    EXPECT_EQ(tasks.GetTaskPaths(5, gotUrl, gotDir, gotName), 0);
    EXPECT_EQ(gotUrl, url);
    EXPECT_EQ(gotDir, L"C:\\dl\\");
    EXPECT_EQ(tasks.GetTaskPaths(99, gotUrl, gotDir, gotName), 0);

    EXPECT_TRUE(tasks.StopTask(6));
    EXPECT_TRUE(tasks.ResumeTask(5));
    EXPECT_TRUE(tasks.RemoveTask(6));
    EXPECT_FALSE(tasks.HasTask(6));
    EXPECT_TRUE(tasks.RemoveAllTasks());
    EXPECT_EQ(tasks.GetTaskCount(), 0);

    // The first download of id 5 was cancelled before the second was created.
    const std::string text = log.Text();
    const size_t first = text.find("[INFO] multi, set exe version=[2.0.1].");
    const size_t cancel = text.find("[INFO] multi, cancel.", first);
    const size_t second = text.find("[INFO] multi, set exe version=[2.0.2].");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_LT(cancel, second) << text;
    EXPECT_EQ(text.find("weak network"), std::string::npos) << text;

    // The last download of id 5 ended with its final event (the replaced one
    // only when it had ended before it was replaced).
    EXPECT_GE(observer.Finals(5).size(), 1u);
}

// A download that is replaced by a new add of its id, or stopped, says
// nothing more: its cancel is no result of the task. A removed one reports
// its cancel (13) once.
TEST(MultiTaskManager, AReplacedOrStoppedDownloadReportsNothingMore) {
    CurlGlobal curl;
    testsupport::ScratchDir dir5, dir6;
    // A download the local server pauses at 1 MiB of the file until the
    // pause is lifted: its connections run when the commands come, however
    // busy the machine.
    const std::string pause = testsupport::UniqueToken("tm-replace");
    ASSERT_TRUE(testsupport::LocalServer::Get().PauseAt(pause, 1048576));
    const std::string path = "/x/id=" + pause + ",pause=" + pause + "/bytes/4194304";
    const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(testsupport::LocalServer::Get().Port("http")) +
                             std::wstring(path.begin(), path.end());
    ListObserver observer;
    CMultiTaskManager tasks;
    tasks.SetObserver(&observer);
    const auto downloading = [&observer](int id) {
        return testsupport::WaitUntil([&] { return observer.Has(std::to_string(id) + ":3"); }, 30000);
    };

    tasks.AddTask(url, dir5.Path(), L"", 5, L"1", L"", 0, 0, 0, 0);
    ASSERT_TRUE(downloading(5)) << "the first download of 5 did not start";
    tasks.AddTask(url, dir5.Path(), L"", 5, L"2", L"", 0, 0, 0, 0);
    EXPECT_EQ(tasks.GetTaskCount(), 1);
    EXPECT_TRUE(observer.Finals(5).empty()) << "the replaced download reported " << observer.Finals(5)[0];

    tasks.AddTask(url, dir6.Path(), L"", 6, L"1", L"", 0, 0, 0, 0);
    ASSERT_TRUE(downloading(6)) << "the download of 6 did not start";
    EXPECT_TRUE(tasks.StopTask(6));
    EXPECT_TRUE(tasks.RemoveTask(6));
    EXPECT_TRUE(observer.Finals(6).empty()) << "the stopped download reported " << observer.Finals(6)[0];

    EXPECT_TRUE(tasks.RemoveTask(5));
    EXPECT_EQ(observer.Finals(5), std::vector<std::string>{"5:2:13"});
    testsupport::LocalServer::Get().LiftPause(pause);
}

TEST(MultiTaskManager, FlagBitZeroGivesTheWeakNetworkConfiguration) {
    struct Case {
        int flags, segments, maxConcurrent;
        const char* weakLine;   // nullptr: not in weak-network mode
        const char* configLine; // what the download then reports
    };
    const Case cases[] = {
        {1, 0, 0, "[INFO] multi, weak network mode enabled for pid=[3], flags=[0x0001], segments=[24], maxConcurrent=[24].",
         "segments=[24], concurrent=[24], maxConcurrent=[24], buffer=[5242880], connectTimeout=[15], lowSpeedTime=[90]."},
        {3, 16, 8, "[INFO] multi, weak network mode enabled for pid=[3], flags=[0x0003], segments=[16], maxConcurrent=[8].",
         "segments=[16], concurrent=[8], maxConcurrent=[8], buffer=[5242880], connectTimeout=[15], lowSpeedTime=[90]."},
        {0x1001, -4, -1, "[INFO] multi, weak network mode enabled for pid=[3], flags=[0x1001], segments=[24], maxConcurrent=[24].",
         "segments=[24], concurrent=[24], maxConcurrent=[24], buffer=[5242880]"},
        // The server's counts without bound: connections stop at the engine's
        // own maximum (the segments are held at planning, by the file's size).
        {1, 20000, 20000,
         "[INFO] multi, weak network mode enabled for pid=[3], flags=[0x0001], segments=[20000], maxConcurrent=[48].",
         "segments=[20000], concurrent=[48], maxConcurrent=[48], buffer=[5242880]"},
        {2, 16, 8, nullptr, nullptr},
    };
    const std::wstring url = RefusedUrl();
    for (const Case& c : cases) {
        CapturedLog log;
        {
            CurlGlobal curl;
            ListObserver observer;
            CMultiTaskManager tasks;
            tasks.SetObserver(&observer);
            tasks.AddTask(url, L"C:\\dl", L"", 3, L"1.0", L"", 0, c.flags, c.segments, c.maxConcurrent);
        }
        const std::string text = log.Text();
        if (c.weakLine) {
            EXPECT_NE(text.find(c.weakLine), std::string::npos) << c.flags << "\n" << text;
            EXPECT_NE(text.find(std::string("[INFO] multi, SetDownloadConfig, ") + c.configLine), std::string::npos)
                << c.flags << "\n" << text;
            EXPECT_EQ(text.find("[WARN] multi, clamp maxConcurrent=[20000] to [48].") != std::string::npos,
                      c.maxConcurrent == 20000)
                << text;
        } else {
            EXPECT_EQ(text.find("weak network"), std::string::npos) << text;
            EXPECT_EQ(text.find("SetDownloadConfig"), std::string::npos) << text;
        }
    }
}

// The whole path: the installer core's callback hears from a download that
// the manager started on its command thread.
TEST(DownloaderManagerEndToEnd, DownloadReportsThroughTheCallback) {
    RecordingCallBack callBack;
    {
        ns_FYR::DownloaderManager manager;
        manager.SetCallBack(&callBack);
        EXPECT_EQ(manager.AddTask(RefusedUrl().c_str(), L"C:\\dl", L"", 21, L"1.0", L"", 0, 0, 0, 0), 21);
        ASSERT_TRUE(callBack.WaitForFinal(21));
        EXPECT_EQ(manager.GetTaskCount(), 1);
        EXPECT_TRUE(manager.Shutdown());
    }
    const auto calls = callBack.Snapshot();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "OnPrepareDownload 21");
    EXPECT_EQ(calls[1], "OnStarted 21");
    int finals = 0;
    for (const auto& line : calls) finals += RecordingCallBack::IsFinal(line, 21);
    EXPECT_EQ(finals, 1);
    EXPECT_TRUE(RecordingCallBack::IsFinal(calls.back(), 21)) << calls.back();
}
