// The installer's start-up as the shipped program runs it: each row starts
// the window test driver (tools/window_run) in a child process with a TEMP
// of its own, against a world on the substitute, and reads what the child
// left: its exit code, its program log, its autopilot's log (which sees the
// boxes in the child's own process), the substitute's journal, the dump.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/system/text_convert.h"
#include "tests/support/run_world.h"
#include "tests/support/test_paths.h"
#include "tests/support/wait_until.h"

using runtest::Driver;
using runtest::DriverLaunch;
using runtest::DriverProcess;
using runtest::Exists;
using runtest::Field;
using runtest::RunWorld;
using runtest::WorldOptions;
using testsupport::WaitUntil;

namespace {

// Four minutes for a child to end by itself, counted from the call to Wait, so the time a row
// spends in its during step comes on top.
const DWORD kRunTimeoutMs = 240000;
// The name InstanceSemaphoreName builds for the product Quillory outside fork mode. It has to
// follow the product name, or the check that no semaphore exists would pass for the wrong reason.
const wchar_t kSemaphore[] = L"Quillory_ixo";

// Travels through EnumWindows as its LPARAM: process goes in, found comes back and stays null when
// nothing matches.
struct WindowSearch {
    DWORD process;
    HWND found;
};

// Matches on process and class together, because two installers with the same window class can be
// running at once. Returning TRUE goes on to the next window, FALSE ends the enumeration at the
// first match.
BOOL CALLBACK FindMainWindow(HWND hwnd, LPARAM data)
{
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    // Room for 15 characters and the terminator. A longer class name arrives cut, which cannot
    // make it equal to the three letters compared here.
    wchar_t name[16] = {};
    GetClassNameW(hwnd, name, 16);
    if (process != search->process || wcscmp(name, L"IXO") != 0) return TRUE;
    search->found = hwnd;
    return FALSE;
}

// The installer window (class "IXO") of the process, or null.
HWND MainWindowOf(DWORD process)
{
    WindowSearch search{process, nullptr};
    // The return value says nothing useful, since EnumWindows also returns FALSE when the callback
    // stops it on a match. The result is read from search.found.
    EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// What a row's checks may look at.
struct RowRun {
    // The references point at locals of the loop body in the test, so a RowRun must not be kept
    // beyond its row. Both log texts are still empty in the during step and are filled once the
    // child has ended; a during step that needs the autopilot's log asks the world for it.
    const RunWorld& world;
    const testsupport::ScratchDir& temp;
    DriverProcess& driver;
    std::string programLog;  // the child's program log (the row's log name)
    std::string autopilotLog;
};

// One start of the driver and what it must leave. A null script passes no autopilot option, a null
// autopilotLine skips that check, and an empty function skips its step. logLine has no such test
// and must be set.
struct Row {
    const char* name;
    WorldOptions world;
    Driver driver;
    std::vector<std::wstring> options;
    std::vector<std::wstring> arguments;
    const char* script;
    // Compared as a signed int, so -1 and exception codes can both stand here.
    int exitCode;
    const wchar_t* logName;      // the program log in TEMP\Talvenor\IXO\ ; the other name must be absent
    const char* logLine;         // a line the program log holds
    const char* autopilotLine;   // a line the autopilot logged
    std::function<void(const RunWorld&)> before;  // before the child starts
    std::function<void(RowRun&)> during;          // while it runs
    std::function<void(RowRun&)> after;           // once it ended
};

// The first instance of a product, on its start page, with a window of the
// test's own in front of it: the second instance must bring it back.
class FirstInstance {
public:
    // The ASSERT macros return from this method alone. The caller has to look at HasFatalFailure
    // afterwards, or the row would go on without a first instance.
    void Start(const RunWorld& world)
    {
        DriverLaunch launch;
        launch.driver = Driver::kWindows;
        launch.temp = m_temp.Path();
        // Reaches the start page and then waits for an end that the script does nothing to bring
        // about, so the instance stays up while the second one runs.
        launch.options.push_back(world.AutopilotOption("wait page start\nwait end\n"));
        m_driver = world.Start(launch);
        // The process exists before its window does, and the window before it is shown, so both
        // are polled. m_window keeps the handle of the last poll, which the row later compares
        // with the foreground window.
        ASSERT_TRUE(WaitUntil([this] {
            m_window = MainWindowOf(m_driver.Id());
            return m_window && IsWindowVisible(m_window);
        }, 60000));
        // Without a window in front, the installer could already be the foreground window and the
        // row would pass even if the second instance did nothing.
        m_cover = CreateWindowExW(0, L"STATIC", L"in front", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(m_cover);
        SetForegroundWindow(m_cover);
        ASSERT_TRUE(WaitUntil([this] { return GetForegroundWindow() == m_cover; }, 60000));
    }
    ~FirstInstance()
    {
        // Killed here in the body, before the members go, so the process has been told to end
        // before m_temp, the folder it runs in, is destroyed.
        m_driver.Kill();
        if (m_cover) DestroyWindow(m_cover);
    }
    HWND Window() const { return m_window; }

private:
    testsupport::ScratchDir m_temp;
    DriverProcess m_driver;
    HWND m_window = nullptr;
    HWND m_cover = nullptr;
};

// A dependent that only the fork instance installs, in a product that
// offers the host's language.
WorldOptions ForkWorld()
{
    // The last language is the same text as the HostLang argument of the fork row, written here as
    // UTF-8 bytes and there as UTF-16 characters. The two must stay equal for the product to offer
    // the host's language.
    WorldOptions options;
    options.forkDependent = true;
    options.languages = "English,Deutsch,\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
    return options;
}

}  // namespace

TEST(StartupTable, EachStartEndsAsTheProgramMeansIt)
{
    // Held by pointer so that the first row can end it early. The lambdas capture it by reference,
    // so it is declared before the rows, and a return out of the loop still destroys it.
    std::unique_ptr<FirstInstance> first(new FirstInstance);
    // The dump lies beside the driver program and not in the row's own TEMP, so a fresh scratch
    // folder does not clear it and the crash rows delete it themselves.
    const std::wstring crashDump = runtest::DriverProgram(Driver::kWindows) + L".dmp";
    // The code 0xC0000005 does not fit a signed int and turns into -1073741819, the form in which
    // the child's exit code is compared.
    const int kCrashCode = static_cast<int>(EXCEPTION_ACCESS_VIOLATION);
    const Row rows[] = {
        {"a second instance brings the first to the front and ends",
         WorldOptions(), Driver::kWindows, {}, {}, nullptr, -1, L"vqIXO.log",
         "[WARN] Already exist PreInstance.", nullptr,
         [&first](const RunWorld& world) { first->Start(world); },
         nullptr,
         [&first](RowRun& run) {
             EXPECT_EQ(GetForegroundWindow(), first->Window());
             EXPECT_EQ(run.programLog.find("IxoWnd handle"), std::string::npos) << "no window of its own";
             // The first instance must be gone before the next row, which expects that no instance
             // semaphore exists and would find this one's.
             first.reset();
         }},
        {"not an administrator: the box, and nothing read or held",
         WorldOptions(), Driver::kWindows, {L"--not-admin"}, {},
         "wait box #32770\nsleep 1500\nanswer #32770 OK\nwait end\n", -1, L"vqIXO.log",
         "[ERROR] You must be logged in as administrator when installing this program.",
         "box #32770 \"Error\": You must be logged in as administrator when installing this program.",
         nullptr,
         [](RowRun& run) {
             // While the box is up the start has gone as far as it will.
             ASSERT_TRUE(WaitUntil([&run] { return run.world.AutopilotLog().find("box #32770") != std::string::npos; },
                                   60000));
             // Checked while the child is alive, because a named semaphore disappears with its
             // last handle and its absence after the end would prove nothing. The script's sleep
             // between seeing the box and answering it leaves time for this.
             HANDLE semaphore = OpenSemaphoreW(SYNCHRONIZE, FALSE, kSemaphore);
             EXPECT_EQ(semaphore, nullptr) << "no instance semaphore";
             if (semaphore) CloseHandle(semaphore);
         },
         [](RowRun& run) {
             EXPECT_EQ(run.programLog.find("LoadLocalXml"), std::string::npos) << run.programLog;
             EXPECT_EQ(run.programLog.find("loadLangXML"), std::string::npos) << run.programLog;
             EXPECT_TRUE(run.world.Journal().empty()) << "no request";
             EXPECT_FALSE(Exists(run.world.SaveFolder())) << "no configuration folder";
         }},
        {"a start that ends before the script is done: the driver's exit 3, said in the autopilot's last line",
         WorldOptions(), Driver::kWindows, {L"--not-admin"}, {}, "on #32770 OK\nwait page start\nwait end\n", 3,
         L"vqIXO.log", "[ERROR] You must be logged in as administrator when installing this program.",
         "the installer ended before step 2 (line 2): wait page start",
         nullptr, nullptr,
         [](RowRun& run) {
             const std::string last = "end, exit code 3 (the installer exited with -1)\n";
             // Guards the next line: with a log shorter than the expected ending, the unsigned
             // subtraction would wrap and substr would throw.
             ASSERT_GE(run.autopilotLog.size(), last.size()) << run.autopilotLog;
             EXPECT_EQ(run.autopilotLog.substr(run.autopilotLog.size() - last.size()), last) << run.autopilotLog;
         }},
        {"a skin that cannot be loaded: the framework's box, then exit 1",
         WorldOptions(), Driver::kWindowsWithoutSkin, {}, {}, "on #32770 OK\nwait end\n", 1, L"vqIXO.log",
         "[ERROR] skin resource missing", "box #32770 \"SkinUI\": \xE5\x8A\xA0\xE8\xBD\xBD\xE8\xB5\x84\xE6\xBA\x90"
         "\xE6\x96\x87\xE4\xBB\xB6\xE5\xA4\xB1\xE8\xB4\xA5\xEF\xBC\x9Askin.xml",
         nullptr, nullptr, nullptr},
        {"the fork instance: hidden, its own log, the host's language intact",
         ForkWorld(), Driver::kWindows, {},
         {L"OnlyForkInstallDependent=1", L"HostLang=\u65E5\u672C\u8A9E", L"HostVersion=12.1.2.3456"},
         "wait end\n", 0, L"vqForkIXO.log", "[INFO] start, fork=[1].", "main window hidden",
         nullptr, nullptr,
         [](RowRun& run) {
             EXPECT_EQ(run.autopilotLog.find("main window shown"), std::string::npos) << run.autopilotLog;
             EXPECT_EQ(run.autopilotLog.find("] page "), std::string::npos) << run.autopilotLog;
             // The dependent only, its installer told the host's language.
             EXPECT_TRUE(runtest::ReadProductRecord(run.world.Brand(), L"QuilloryHelper").found);
             // The main product must have no record, which shows that the fork instance installed
             // the dependent alone.
             EXPECT_FALSE(runtest::ReadProductRecord(run.world.Brand(), L"Quillory").found);
             const std::string installerLog =
                 testsupport::ReadFileBytes(run.temp.Path() + L"Talvenor\\IXO\\IXO-10483.log");
             // The framework's log of its hidden window lies in the program's own folder.
             EXPECT_TRUE(Exists(run.temp.Path() + L"Talvenor\\IXO\\vqskinui.log"));
             // The language goes in as the host's own name for it and must come out as the code
             // JPN, here for the dependent's installer and below in the report.
             EXPECT_NE(installerLog.find("switch LANG=JPN"), std::string::npos) << installerLog;
             auto report = run.world.OnlyTrackReport();
             EXPECT_EQ(report["selectlang"], "JPN");
             EXPECT_EQ(report["closetype"], "0");
         }},
        {"a crash on a worker thread: the dump, close type 5 reported, the crash event",
         WorldOptions(), Driver::kWindows, {L"--crash=worker"}, {}, nullptr, kCrashCode, L"vqIXO.log",
         "[ERROR] crash, code=[0xC0000005]", nullptr,
         [&crashDump](const RunWorld&) { DeleteFileW(crashDump.c_str()); },
         nullptr,
         [&crashDump](RowRun& run) {
             // A minidump begins with these four letters. An empty text gives an empty substr, so
             // a dump without content fails the comparison instead of throwing.
             EXPECT_EQ(testsupport::ReadFileBytes(crashDump).substr(0, 4), "MDMP");
             auto report = run.world.OnlyTrackReport();
             EXPECT_EQ(report["closetype"], "5");
             EXPECT_EQ(report["crash"], "1");
             // Counted and not just searched for, so that a crash reported twice fails as well.
             int crashes = 0;
             for (const std::string& record : run.world.AnalyticsRecords())
                 if (Field(record, "event") == "downloader_crash") ++crashes;
             EXPECT_EQ(crashes, 1);
             // Leaves nothing for the next crash row to mistake for its own dump. The before step
             // deletes too, in case an earlier run stopped short of this line.
             DeleteFileW(crashDump.c_str());
         }},
        {"a crash while a track lock is held: the dump and the event, no report, and the process ends",
         WorldOptions(), Driver::kWindows, {L"--crash=worker-holding-track-lock"}, {}, nullptr, kCrashCode,
         L"vqIXO.log", "[ERROR] crash, code=[0xC0000005]", nullptr,
         [&crashDump](const RunWorld&) { DeleteFileW(crashDump.c_str()); },
         nullptr,
         [&crashDump](RowRun& run) {
             EXPECT_EQ(testsupport::ReadFileBytes(crashDump).substr(0, 4), "MDMP");
             EXPECT_TRUE(run.world.TrackReports().empty()) << "the report needs the lock the crash holds";
             int crashes = 0;
             for (const std::string& record : run.world.AnalyticsRecords())
                 if (Field(record, "event") == "downloader_crash") ++crashes;
             // The event is expected although the report is missing, so sending it must not depend
             // on the track lock.
             EXPECT_EQ(crashes, 1);
             DeleteFileW(crashDump.c_str());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RunWorld world(row.world);
        testsupport::ScratchDir temp;
        if (row.before) row.before(world);
        // An ASSERT inside the before step leaves just that function, so its failure has to be
        // picked up here, before a child is started.
        if (::testing::Test::HasFatalFailure()) return;
        DriverLaunch launch;
        launch.driver = row.driver;
        launch.temp = temp.Path();
        launch.options = row.options;
        if (row.script) launch.options.push_back(world.AutopilotOption(row.script));
        launch.arguments = row.arguments;
        DriverProcess driver = world.Start(launch);
        ASSERT_TRUE(driver.Started());
        // Built after world, temp and driver, which it refers to, and destroyed before them.
        RowRun run{world, temp, driver, std::string(), std::string()};
        // Runs between start and wait, the one time when the child can be observed alive. A failed
        // ASSERT in it does not end the row: the child is still waited for and its logs are shown.
        if (row.during) row.during(run);
        const int code = driver.Wait(kRunTimeoutMs);

        const std::wstring logFolder = temp.Path() + L"Talvenor\\IXO\\";
        run.programLog = testsupport::ReadFileBytes(logFolder + row.logName);
        run.autopilotLog = world.AutopilotLog();
        EXPECT_EQ(code, row.exitCode) << run.autopilotLog << run.programLog;
        // A normal start must not write the fork's log, nor the fork the normal one, so the name
        // the row does not expect is checked for absence.
        const std::wstring otherLog = std::wstring(row.logName) == L"vqIXO.log" ? L"vqForkIXO.log" : L"vqIXO.log";
        EXPECT_FALSE(Exists(logFolder + otherLog));
        EXPECT_FALSE(Exists(temp.Path() + L"vqskinui.log")) << "no framework log outside the program's own folder";
        EXPECT_NE(run.programLog.find(row.logLine), std::string::npos) << run.programLog;
        if (row.autopilotLine) {
            EXPECT_NE(run.autopilotLog.find(row.autopilotLine), std::string::npos) << run.autopilotLog;
        }
        if (row.after) row.after(run);
    }
}
