/*
 * Checks a DownloaderManager from both sides: commands going in and task events coming out. Except
 * in the size round trip and the last test, the manager sits around a recording double: a command
 * passes from the caller through the manager's queue to its command thread and ends as an entry in
 * the double's list. Events are handed straight to Update and come out as callback lines or posted
 * window messages. Hold, Release and WaitForEntered fix where the command thread stands, and
 * Shutdown adds a removal of its own to the list. The last test runs real downloads against a
 * local HTTP server.
 */
#include "download/downloader_manager.h"

#include "tests/download/recording_task_manager.h"
#include "tests/support/local_server.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

using dltest::CapturedLog;
using dltest::RecordingCallBack;
using dltest::RecordingTaskManager;
using ns_FYR::DownloaderManager;
using ns_FYR::TaskEvent;

namespace {

// The installer core implements the callbacks by slot: the interface holds the
// 18 callbacks and nothing before them.
static_assert(!std::has_virtual_destructor<ns_FYR::IDownloaderManagerCallBack>::value,
              "a virtual destructor would move every callback one slot down");

// A manager around a recording task manager it owns; shut down on scope exit.
struct ManagerFixture {
    // Must stay declared before the manager: members are initialized in declaration order, and the
    // manager's initializer reads this pointer. The manager owns the object, so the fixture does
    // not delete it.
    RecordingTaskManager* tasks = new RecordingTaskManager();
    DownloaderManager manager{tasks};
    // Runs before the members are destroyed. Tests that call Shutdown themselves reach it a second
    // time here, so Shutdown has to accept being repeated.
    ~ManagerFixture() { manager.Shutdown(); }
};

// Builds the event on the heap because Update takes ownership of it. The payload pointer is stored
// as given, so what it points to must live until Update returns. The task id is fixed at 7, which
// is the 7 in the expected callback lines.
TaskEvent* NewEvent(int type, void* payload = nullptr, int value1 = 0, int value2 = 0)
{
    TaskEvent* event = new TaskEvent();
    event->taskId = 7;
    event->type = type;
    event->payload = payload;
    event->value1 = value1;
    event->value2 = value2;
    return event;
}

// Carries the number in the pointer's own bits, with nothing to free. Going through intptr_t
// extends the sign on 64-bit builds, so -5 is still -5 when the receiver narrows it back.
void* IntPayload(int value)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(value));
}

} // namespace

TEST(DownloaderManagerUpdate, EachEventReachesItsCallback) {
    // These events carry a pointer to an int, not the int itself. The finish code picks the
    // callback: 0 and 1 arrive as OnFinished, 13 arrives as OnFailed.
    int finishedOk = 0, already = 1, failed = 13, retry = 3, infoError = 2, dnsStatus = 4;
    const wchar_t name[] = L"pkg.exe";
    char ip[] = "127.0.0.2";
    char md5[] = "0123456789ABCDEF0123456789ABCDEF";
    // The text is split at the colon into host and address list, and the commas stay inside the
    // list. Without a colon there is nothing to split and no callback is made.
    char dns[] = "cdn.example.test:127.0.0.1,127.0.0.2";
    char dnsNoColon[] = "cdn.example.test";
    // 3221225472, which is above the largest 32-bit signed value, 2147483647. An int anywhere on
    // the way to the callback would spoil the expected line.
    const int64_t threeGiB = 3LL << 30;

    struct Case {
        TaskEvent* event;
        const char* expected; // nullptr: no call at all
    };
    // On the heap, unlike the other payloads, because Update frees the progress record along with
    // its event. A local variable here would be deleted by mistake.
    ns_FYR::ProgressInfo* progress = new ns_FYR::ProgressInfo();
    progress->total = 5000000000LL;
    progress->downloaded = 4000000000LL;
    progress->speed = 123456;
    // Each row pairs one event with the one line it must produce. File name, range IP and MD5
    // events without a payload are dropped, as are the unknown types 19 and -1. For the three
    // segment events the -1 does not come from the event, whose value1 is 0; the number after it
    // is the kind (0, 1 or 2) and the last one is the payload.
    const Case cases[] = {
        {NewEvent(ns_FYR::TASK_EVT_FILE_NAME, const_cast<wchar_t*>(name)), "OnFileName 7 pkg.exe"},
        {NewEvent(ns_FYR::TASK_EVT_FILE_NAME), nullptr},
        {NewEvent(ns_FYR::TASK_EVT_FILE_SIZE, ns_FYR::FileSizePayload(threeGiB), ns_FYR::FileSizeHigh(threeGiB)),
         "OnFileSize 7 3221225472"},
        {NewEvent(ns_FYR::TASK_EVT_FILE_SIZE, ns_FYR::FileSizePayload(1234), ns_FYR::FileSizeHigh(1234)),
         "OnFileSize 7 1234"},
        {NewEvent(ns_FYR::TASK_EVT_FINISHED, &finishedOk), "OnFinished 7 0"},
        {NewEvent(ns_FYR::TASK_EVT_FINISHED, &already), "OnFinished 7 1"},
        {NewEvent(ns_FYR::TASK_EVT_FINISHED, &failed), "OnFailed 7 13"},
        {NewEvent(ns_FYR::TASK_EVT_PROGRESS, progress), "OnProgress 7 4000000000 5000000000 123456"},
        {NewEvent(ns_FYR::TASK_EVT_SEGMENT_STARTED, IntPayload(-5)), "OnSegmentEvent 7 -1 0 -5"},
        {NewEvent(ns_FYR::TASK_EVT_SEGMENT_KIND1, IntPayload(2000000000)), "OnSegmentEvent 7 -1 1 2000000000"},
        {NewEvent(ns_FYR::TASK_EVT_SEGMENT_KIND2, IntPayload(9)), "OnSegmentEvent 7 -1 2 9"},
        {NewEvent(ns_FYR::TASK_EVT_STARTED), "OnStarted 7"},
        {NewEvent(ns_FYR::TASK_EVT_RANGE_IP, ip), "OnRangeIp 7 127.0.0.2"},
        {NewEvent(ns_FYR::TASK_EVT_RANGE_IP), nullptr},
        {NewEvent(ns_FYR::TASK_EVT_RETRY, &retry), "OnRetry 7 3"},
        {NewEvent(ns_FYR::TASK_EVT_DOWNLOAD_END, nullptr, 2, 14), "OnDownloadEnd 7 2 14"},
        {NewEvent(ns_FYR::TASK_EVT_FILE_MD5, md5), "OnFileMd5 7 0123456789ABCDEF0123456789ABCDEF"},
        {NewEvent(ns_FYR::TASK_EVT_FILE_MD5), nullptr},
        {NewEvent(ns_FYR::TASK_EVT_MATCH_MD5), "OnMatchMd5 7"},
        {NewEvent(ns_FYR::TASK_EVT_PKG_OPT_FAILED, nullptr, 2, -1), "OnPkgOptFailed 7 2 -1"},
        {NewEvent(ns_FYR::TASK_EVT_GET_PKG_INFO_FAILED, &infoError), "OnGetPkgInfoFailed 7 2"},
        {NewEvent(ns_FYR::TASK_EVT_CLEAR_DNS_CACHE, &dnsStatus), "OnClearDnsCache 7 4"},
        {NewEvent(ns_FYR::TASK_EVT_QUERY_DNS, dns), "OnQueryDns 7 [cdn.example.test] [127.0.0.1,127.0.0.2]"},
        {NewEvent(ns_FYR::TASK_EVT_QUERY_DNS, dnsNoColon), nullptr},
        {NewEvent(ns_FYR::TASK_EVT_PREPARE_DOWNLOAD), "OnPrepareDownload 7"},
        {NewEvent(ns_FYR::TASK_EVT_THREAD_BUFFER, nullptr, 24, 5242880), "OnThreadBuffer 7 24 5242880"},
        {NewEvent(19), nullptr},
        {NewEvent(-1), nullptr},
    };

    // Declared first so that it is destroyed last, after the fixture has shut the manager down.
    CapturedLog log;
    ManagerFixture fixture;
    RecordingCallBack callBack;
    fixture.manager.SetCallBack(&callBack);
    for (const Case& c : cases) {
        // Built before Update, because the event is gone afterwards and its type could no longer
        // be read for a failure message.
        const std::string label = "type " + std::to_string(c.event->type);
        callBack.calls.clear();
        fixture.manager.Update(c.event, 0); // takes the event (and the progress record)
        if (c.expected) {
            // The call is expected as soon as Update returns, so the callback runs on the calling
            // thread. The count is asserted first, since the next line reads element 0.
            ASSERT_EQ(callBack.calls.size(), 1u) << label;
            EXPECT_EQ(callBack.calls[0], c.expected) << label;
        } else {
            // Element 0 is read only when the expectation fails, and then the list has at least
            // one entry.
            EXPECT_TRUE(callBack.calls.empty()) << label << ": " << callBack.calls[0];
        }
    }
    fixture.manager.Update(nullptr, 0); // ignored
    // Code 13 reaches the callback as a failure, yet both outcomes are logged with the same
    // "finished" text at INFO level.
    EXPECT_TRUE(log.Contains("[INFO] finished, task_id=[7], result=[0]"));
    EXPECT_TRUE(log.Contains("[INFO] finished, task_id=[7], result=[13]"));
}

TEST(DownloaderManagerUpdate, SizeOfTwoGiBAndMoreSurvivesTheEvent) {
    // Sizes whose low 32 bits alone would read as negative or wrap.
    const int64_t sizes[] = {0, 1, 0x7FFFFFFFLL, 0x80000000LL, 0xFFFFFFFFLL, 0x100000000LL, 3LL << 30,
                             (5LL << 32) + 17};
    for (int64_t size : sizes) {
        // A local event is enough here: nothing takes ownership, because only the packing and
        // unpacking helpers are exercised. The size is split over payload and value1, and both
        // must be set before it is read back.
        TaskEvent event;
        event.type = ns_FYR::TASK_EVT_FILE_SIZE;
        event.payload = ns_FYR::FileSizePayload(size);
        event.value1 = ns_FYR::FileSizeHigh(size);
        EXPECT_EQ(ns_FYR::FileSizeFromEvent(event), size);
    }
}

TEST(DownloaderManager, AddTaskQueuesCopiesAndReturnsAtOnce) {
    ManagerFixture fixture;
    fixture.tasks->Hold(); // the command thread cannot finish any command yet
    wchar_t url[] = L"http://127.0.0.1/p/a.exe";
    wchar_t dir[] = L"C:\\save";
    // The id passed in comes back while the add is still held up, so the return value says that
    // the command was queued, not that it succeeded.
    EXPECT_EQ(fixture.manager.AddTask(url, dir, L"", 12, L"3.4.5", L"abcdef", 0, 1, 16, 8), 12);
    EXPECT_TRUE(fixture.tasks->Commands().empty());
    // The texts were copied when queued: the caller may reuse its buffers.
    url[0] = L'X';
    dir[0] = L'X';
    // Released only after the buffers were overwritten, so a command that still pointed at them
    // could pick up the changed text.
    fixture.tasks->Release();
    // Without this wait Shutdown could end the command thread before it took the add, and the list
    // would lack its first entry.
    ASSERT_TRUE(fixture.tasks->WaitForEntered(1));
    fixture.manager.Shutdown();

    // The add, then Shutdown's own removal.
    const auto commands = fixture.tasks->Commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[1].name, "removeall");
    EXPECT_EQ(commands[0].name, "add");
    EXPECT_EQ(commands[0].taskId, 12);
    EXPECT_EQ(commands[0].url, L"http://127.0.0.1/p/a.exe");
    EXPECT_EQ(commands[0].saveDir, L"C:\\save");
    EXPECT_EQ(commands[0].exeVersion, L"3.4.5");
    EXPECT_EQ(commands[0].md5, L"abcdef");
    // The last three numbers given to AddTask, 1, 16 and 8, come back as flags, segments and
    // maxConcurrent. The 0 before them is not compared.
    EXPECT_EQ(commands[0].flags, 1);
    EXPECT_EQ(commands[0].segments, 16);
    EXPECT_EQ(commands[0].maxConcurrent, 8);
}

TEST(DownloaderManager, NullUrlIsRefusedOnlyWithoutATaskId) {
    CapturedLog log;
    ManagerFixture fixture;
    // Ids of zero and below count as no task id: 0 and -3 are both refused with -1, and each
    // refusal leaves its own line in the log.
    EXPECT_EQ(fixture.manager.AddTask(nullptr, L"C:\\d", L"", 0, L"", L"", 0, 0, 0, 0), -1);
    EXPECT_EQ(fixture.manager.AddTask(nullptr, L"C:\\d", L"", -3, L"", L"", 0, 0, 0, 0), -1);
    const std::string text = log.Text();
    EXPECT_NE(text.find("[ERROR] add task failed, operator=["), std::string::npos) << text;
    EXPECT_NE(text.find("], url=[0], pid=[0]."), std::string::npos) << text;
    EXPECT_NE(text.find("], url=[0], pid=[-3]."), std::string::npos) << text;
    // The operator value differs from run to run, so the test asks only that neither line shows it
    // as 0.
    EXPECT_EQ(text.find("operator=[0]"), std::string::npos) << text;

    // With a task id the command is queued, its URL empty.
    EXPECT_EQ(fixture.manager.AddTask(nullptr, nullptr, nullptr, 5, nullptr, nullptr, 0, 0, 0, 0), 5);
    ASSERT_TRUE(fixture.tasks->WaitForEntered(1));
    fixture.manager.Shutdown();
    const auto commands = fixture.tasks->Commands();
    // One add and Shutdown's removal. The two refused calls queued nothing, or there would be more
    // entries.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].taskId, 5);
    EXPECT_TRUE(commands[0].url.empty());
}

TEST(DownloaderManager, RemoveQueriesQueueOnlyForKnownTasks) {
    ManagerFixture fixture;
    // With no known task these calls return false and queue nothing, which the full command list
    // at the end confirms: it starts with "remove 4".
    EXPECT_FALSE(fixture.manager.RemoveAllTasks());
    EXPECT_FALSE(fixture.manager.RemoveTaskIfExists(4));
    EXPECT_EQ(fixture.manager.GetTaskCount(), 0);
    EXPECT_TRUE(fixture.manager.GetInfoText().empty());

    fixture.tasks->known = {4, 9};
    EXPECT_EQ(fixture.manager.GetTaskCount(), 2);
    EXPECT_FALSE(fixture.manager.RemoveTaskIfExists(5));
    EXPECT_TRUE(fixture.manager.RemoveTaskIfExists(4));
    EXPECT_TRUE(fixture.manager.StopTask(9));
    EXPECT_TRUE(fixture.manager.ResumeTask(9));
    EXPECT_TRUE(fixture.manager.RemoveTask(9));
    EXPECT_TRUE(fixture.manager.RemoveAllTasks());
    // The five are the removal of 4, stop, resume, the removal of 9 and the removal of all. The
    // refused request for task 5 is not among them. Waiting here keeps Shutdown from overtaking
    // the queue.
    ASSERT_TRUE(fixture.tasks->WaitForEntered(5));

    // Shutdown ends the command thread, then removes every task itself: its
    // removal never depends on the thread taking one more command.
    EXPECT_TRUE(fixture.manager.Shutdown());
    const auto commands = fixture.tasks->Commands();
    std::vector<std::string> seen;
    for (const auto& c : commands) seen.push_back(c.name + " " + std::to_string(c.taskId));
    // Commands run in the order they were queued. The first "removeall" is the caller's and the
    // second is Shutdown's; neither names a task, so the id reads 0.
    const std::vector<std::string> expected = {"remove 4", "stop 9",      "resume 9",
                                               "remove 9", "removeall 0", "removeall 0"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(fixture.manager.GetTaskCount(), 0);
}

// Shutdown while the command thread is busy with a command: whether or not
// the thread still takes what is queued behind it, Shutdown's own removal is
// the last command and no task is left.
TEST(DownloaderManager, ShutdownRemovesTheTasksWhileTheCommandThreadIsBusy) {
    // Release and Shutdown race against each other, so the case is repeated to give both orders a
    // chance to occur.
    for (int run = 0; run < 20; ++run) {
        ManagerFixture fixture;
        fixture.tasks->known = {1, 2};
        fixture.tasks->Hold();
        fixture.manager.RemoveTask(1);
        // Makes sure the thread is already inside the first removal, so that the removal of 2 is
        // certain to wait behind it.
        ASSERT_TRUE(fixture.tasks->WaitForEntered(1));
        fixture.manager.RemoveTask(2);
        // Runs on a thread of its own because the command thread is still held: a Shutdown that
        // waits for it on this thread would never let Release be reached.
        std::thread shutdown([&fixture] { fixture.manager.Shutdown(); });
        fixture.tasks->Release();
        shutdown.join();
        const auto commands = fixture.tasks->Commands();
        // Either two entries (remove 1, removeall) or three, with remove 2 between them. Hence
        // only the first and the last are checked.
        ASSERT_GE(commands.size(), 2u) << "run " << run;
        EXPECT_EQ(commands.front().name + " " + std::to_string(commands.front().taskId), "remove 1");
        EXPECT_EQ(commands.back().name, "removeall") << "run " << run;
        EXPECT_EQ(fixture.manager.GetTaskCount(), 0) << "run " << run;
    }
}

TEST(DownloaderManager, GetTaskProgressFillsOnlyKnownTasksWithASize) {
    ManagerFixture fixture;
    ns_FYR::TaskProgress progress;
    EXPECT_FALSE(fixture.manager.GetTaskProgress(3, nullptr));
    EXPECT_FALSE(fixture.manager.GetTaskProgress(3, &progress));

    fixture.tasks->known = {3};
    // A total of 0 means the size is unknown. The call still succeeds and sets the task id, but
    // both byte counts read -1 and the URL stays empty.
    fixture.tasks->total = 0; // size not known yet
    fixture.tasks->downloaded = 0;
    ASSERT_TRUE(fixture.manager.GetTaskProgress(3, &progress));
    EXPECT_EQ(progress.taskId, 3);
    EXPECT_EQ(progress.total, -1);
    EXPECT_EQ(progress.downloaded, -1);
    EXPECT_TRUE(progress.url.empty());

    fixture.tasks->total = 5LL << 30;
    fixture.tasks->downloaded = 3LL << 30;
    fixture.tasks->elapsed = 4;
    // A fresh record, so that no value checked below can be left over from the earlier call.
    ns_FYR::TaskProgress filled;
    ASSERT_TRUE(fixture.manager.GetTaskProgress(3, &filled));
    EXPECT_EQ(filled.total, 5LL << 30);
    EXPECT_EQ(filled.downloaded, 3LL << 30);
    // The speed is the average over the elapsed time: 3221225472 / 4 = 805306368. The division has
    // to be done in 64 bits, since the byte count does not fit an int although the result does.
    EXPECT_EQ(filled.speed, static_cast<int>((3LL << 30) / 4));
    EXPECT_EQ(filled.url, L"http://127.0.0.1/p/3.exe");
    EXPECT_EQ(filled.saveDir, L"C:\\save\\");
    EXPECT_EQ(filled.fileName, L"3.exe");
}

TEST(DownloaderManager, RegistersItselfAsTheDownloadsObserver) {
    ManagerFixture fixture;
    // The cast yields the address of the IObserver part, which need not equal the address of the
    // manager itself.
    EXPECT_EQ(fixture.tasks->Observer(), static_cast<ns_FYR::IObserver*>(&fixture.manager));
}

// In the notify-window mode the window receives the event with copies of the
// payloads, which stay valid after the sender's own data is gone, and frees
// both with FreePostedTaskEvent.
TEST(DownloaderManagerNotifyWindow, PostedEventsOwnTheirPayloads) {
    const UINT message = WM_APP + 17;
    // A message-only window: it is never shown but can receive posted messages. They go to the
    // queue of the thread that created it, so this same thread has to fetch them below.
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);

    ManagerFixture fixture;
    RecordingCallBack callBack;
    fixture.manager.SetCallBack(&callBack);
    fixture.manager.SetNotifyWindow(window, message); // replaces the callback
    {
        std::wstring name = L"pkg.exe";
        std::string dns = "h.test:127.0.0.1";
        int status = 11;
        ns_FYR::ProgressInfo* progress = new ns_FYR::ProgressInfo();
        progress->downloaded = 99;
        fixture.manager.Update(NewEvent(ns_FYR::TASK_EVT_FILE_NAME, &name[0]), 0);
        fixture.manager.Update(NewEvent(ns_FYR::TASK_EVT_QUERY_DNS, &dns[0]), 0);
        fixture.manager.Update(NewEvent(ns_FYR::TASK_EVT_FINISHED, &status), 0);
        fixture.manager.Update(NewEvent(ns_FYR::TASK_EVT_PROGRESS, progress), 0);
        fixture.manager.Update(NewEvent(ns_FYR::TASK_EVT_THREAD_BUFFER, nullptr, 8, 1024), 0);
        // The sender's data changes and goes away.
        name.assign(L"XXXXXXX");
        // Overwriting the text before it goes out of scope makes a borrowed pointer show up as a
        // row of X, where merely freed memory might still hold the old characters.
        dns.assign("XXXXXXXXXXXXXXXX");
        status = -1;
    }
    EXPECT_TRUE(callBack.calls.empty());

    std::vector<std::string> seen;
    MSG msg;
    // PeekMessageW does not wait, so the loop ends once the queue holds no more of these messages.
    // They come out in the order of the Update calls, which the comparison below relies on.
    while (PeekMessageW(&msg, window, message, message, PM_REMOVE)) {
        TaskEvent* event = reinterpret_cast<TaskEvent*>(msg.lParam);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->taskId, 7);
        switch (event->type) {
        case ns_FYR::TASK_EVT_FILE_NAME:
            seen.push_back(dltest::Narrow(static_cast<const wchar_t*>(event->payload)));
            break;
        case ns_FYR::TASK_EVT_QUERY_DNS:
            // The window gets the DNS text whole, colon included; it is split into host and
            // addresses only on the way to the callback.
            seen.push_back(static_cast<const char*>(event->payload));
            break;
        case ns_FYR::TASK_EVT_FINISHED:
            seen.push_back(std::to_string(*static_cast<const int*>(event->payload)));
            break;
        case ns_FYR::TASK_EVT_PROGRESS:
            seen.push_back(std::to_string(static_cast<const ns_FYR::ProgressInfo*>(event->payload)->downloaded));
            break;
        case ns_FYR::TASK_EVT_THREAD_BUFFER:
            seen.push_back(std::to_string(event->value1) + "/" + std::to_string(event->value2));
            break;
        default:
            seen.push_back("unexpected");
        }
        // Has to come after the payload was read, and once per message, as the receiver is the
        // owner of both event and payload.
        ns_FYR::FreePostedTaskEvent(event);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"pkg.exe", "h.test:127.0.0.1", "11", "99", "8/1024"}));

    // Back to the callback: nothing is posted any more.
    fixture.manager.SetCallBack(&callBack);
    fixture.manager.Update(NewEvent(ns_FYR::TASK_EVT_STARTED), 0);
    EXPECT_FALSE(PeekMessageW(&msg, window, message, message, PM_REMOVE));
    EXPECT_EQ(callBack.calls, std::vector<std::string>{"OnStarted 7"});
    DestroyWindow(window);
}

TEST(DownloaderManagerNotifyWindow, EventIsFreedWhenThePostFails) {
    CapturedLog log;
    ManagerFixture fixture;
    HWND gone = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(gone, nullptr);
    // The handle was real and is now invalid, so posting to it fails. The manager then still holds
    // the event that no window will free, and it logs the type and the task id.
    DestroyWindow(gone);
    fixture.manager.SetNotifyWindow(gone, WM_APP + 1);
    int status = 0;
    fixture.manager.Update(NewEvent(ns_FYR::TASK_EVT_FINISHED, &status), 0);
    EXPECT_TRUE(log.Contains("[ERROR] post task event failed, type=[2], task_id=[7]")) << log.Text();
}

// Shutdown with downloads at work, one transferring and one between its
// attempts: it returns only once each has ended cancelled (its final callback
// made, no further attempt started), and no task is left.
TEST(DownloaderManagerShutdown, EndsRunningDownloadsBeforeItReturns) {
    CapturedLog log;
    testsupport::ScratchDir dir;
    // The server is shared by the whole test process, so the token ties the pause and the requests
    // to this test alone.
    const std::string token = testsupport::UniqueToken("shutdown");
    const int port = testsupport::LocalServer::Get().Port("http");
    auto url = [&](const std::string& path) {
        // Plain ASCII throughout, so widening it character by character on the next line loses
        // nothing.
        const std::string text = "http://127.0.0.1:" + std::to_string(port) + "/x/id=" + token + path;
        return std::wstring(text.begin(), text.end());
    };
    // The callback and the two results live outside the block so that they outlast the manager and
    // can be compared once it is destroyed.
    RecordingCallBack callBack;
    std::vector<std::string> calls;
    size_t shutdownAsked = 0;
    {
        DownloaderManager manager;
        manager.SetCallBack(&callBack);
        // Two connections each (flag bit 0). 16 MiB at 20 kB/s per connection:
        // minutes of transfer.
        ASSERT_EQ(manager.AddTask(url(",rate=20000/bytes/16777216").c_str(), dir.Path().c_str(), L"", 31, L"1.0",
                                  L"", 0, 1, 2, 2),
                  31);
        // Ranges are refused: the first attempt fails at once and the next
        // one waits its turn (seconds), then fetches the whole file, which
        // the server pauses past the first attempt's ranges: it never ends
        // by itself.
        ASSERT_TRUE(testsupport::LocalServer::Get().PauseAt(token, 2097152));
        // The body is 3145745 bytes and the pause sits at 2097152, so 1048593 bytes stay unsent
        // until the pause is lifted.
        ASSERT_EQ(manager.AddTask(url(",norange,pause=" + token + ",holdmax=600/bytes/3145745").c_str(),
                                  dir.Path().c_str(), L"", 32, L"1.0", L"", 0, 1, 2, 2),
                  32);
        // Both waits are needed to reach the state under test: 31 transferring, 32 past its first
        // attempt. Task 31 cannot finish meanwhile, as 16777216 bytes at 2 x 20000 per second take
        // about 419 seconds.
        ASSERT_TRUE(callBack.WaitForCall("OnProgress 31 "));
        ASSERT_TRUE(callBack.WaitForCall("OnDownloadEnd 32 0 "));
        // On a busy machine the next attempt may have begun by now; none may
        // begin once Shutdown is asked.
        shutdownAsked = callBack.Snapshot().size();
        EXPECT_TRUE(manager.Shutdown());
        EXPECT_EQ(manager.GetTaskCount(), 0);
        // Taken before the manager's destructor, which would remove any task
        // left once more: what ended, ended within Shutdown.
        calls = callBack.Snapshot();
    }
    testsupport::LocalServer::Get().LiftPause(token);
    // The manager has been destroyed by now, so equality also shows that its destructor made no
    // further callback.
    EXPECT_EQ(callBack.Snapshot(), calls) << "a callback arrived after Shutdown returned";
    for (int id : {31, 32}) {
        std::vector<std::string> finals;
        int retries = 0;
        int laterRetries = 0;
        for (size_t i = 0; i < calls.size(); ++i) {
            const std::string& line = calls[i];
            if (RecordingCallBack::IsFinal(line, id)) finals.push_back(line);
            // rfind from position 0 tests for a prefix. The space after the id keeps 31 from
            // matching an id such as 310.
            const bool retry = line.rfind("OnRetry " + std::to_string(id) + " ", 0) == 0;
            retries += retry;
            // The index tells before from after: the first shutdownAsked entries were recorded
            // before Shutdown was called, and any OnRetry from there on is an attempt begun too
            // late.
            laterRetries += retry && i >= shutdownAsked;
        }
        // Exactly one final callback per task, with 13 as the code of a cancelled download.
        EXPECT_EQ(finals, std::vector<std::string>{"OnFailed " + std::to_string(id) + " 13"});
        // Expected of 31 as well, which is still transferring: OnRetry marks the start of an
        // attempt, the first one included.
        EXPECT_GE(retries, 1) << id;
        EXPECT_EQ(laterRetries, 0) << id << ": an attempt began after Shutdown was asked";
    }
    // The transferring download keeps its temporary file with a trailer.
    const std::string partial = testsupport::ReadFileBytes(dir.File(L"16777216.~P2S"));
    // Larger than the complete download although only part of it arrived: the file already spans
    // the full 16777216 bytes, and the trailer follows them.
    EXPECT_GT(partial.size(), 16777216u);
}
