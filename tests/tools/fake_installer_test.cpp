// The fake product installer as the install run will use it: started through
// RunExe with the product's switches, it reports to a window of this process,
// writes its logs and the installed-product record, and exits with the code
// that its plan names.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "foundation/system/file_version.h"
#include "foundation/system/process_launch.h"
#include "foundation/system/system_programs.h"
#include "tests/support/test_paths.h"

namespace {

// Has to equal the number the installer uses, since Procedure knows a progress report by this
// value alone.
constexpr UINT WM_INSTALL_PROGRESS = WM_USER + 111;

// A hidden top-level window that records what installers send it.
class FeedbackWindow {
public:
    // The class is never unregistered. A second window in the same process fails to register it
    // again and is created from the first registration, which works because Procedure is static
    // and finds its object through the window.
    FeedbackWindow() {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = &FeedbackWindow::Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"ixo_fake_installer_test";
        RegisterClassW(&windowClass);
        m_window = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                   nullptr, windowClass.hInstance, nullptr);
        // Messages that arrive during CreateWindowExW find no object yet; Procedure passes those
        // to DefWindowProcW.
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~FeedbackWindow() { DestroyWindow(m_window); }

    HWND Handle() const { return m_window; }

    // Runs the installer on a worker thread while this thread answers the
    // window's messages, as the main window does during an install.
    int Run(const std::wstring& path, const std::wstring& params) {
        int exitCode = -100;
        // Manual reset, so the event stays signalled once the installer has ended.
        HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        // The worker writes exitCode through a reference; it is read only after join. Call Run on
        // the thread that created the window, because Windows delivers a window's messages to that
        // thread alone. If this thread just waited for the installer, an installer sending
        // WM_COPYDATA would block on the answer and neither would go on.
        std::thread worker([&] {
            exitCode = RunExe(path, params, SystemFolder());
            SetEvent(done);
        });
        while (MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) Pump();
        worker.join();
        CloseHandle(done);
        Pump();  // messages posted just before the installer ended
        return exitCode;
    }

    std::vector<int> progress;
    std::vector<std::wstring> pages;

private:
    // Posted messages reach Procedure through DispatchMessageW. Messages sent from another process
    // are delivered inside PeekMessageW itself and never come out of it, so the call matters even
    // when it returns nothing.
    void Pump() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<FeedbackWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && message == WM_INSTALL_PROGRESS) {
            // wParam carries the percentage itself; reports are kept in order of arrival, repeats
            // included.
            self->progress.push_back(static_cast<int>(wParam));
            return 0;
        }
        if (self && message == WM_COPYDATA && lParam) {
            auto* record = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            // The data is valid only while the message is handled, so the text is copied here. It
            // is read up to its terminator; cbData is not consulted.
            self->pages.push_back(static_cast<const wchar_t*>(record->lpData));
            // TRUE tells the sender that the record was taken.
            return TRUE;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND m_window = nullptr;
};

// Upper-case hexadecimal without a prefix: handle 0x1A2B becomes "1A2B", the form given to
// /IXOWIN=.
std::wstring HexHandle(HWND window) {
    wchar_t text[32];
    swprintf(text, 32, L"%llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
    return text;
}

// A folder as the installer quotes it: without its final backslash, which
// would escape the closing quote.
std::wstring QuotedFolder(const std::wstring& dir) {
    // dir must not be empty, as back() needs a character. "C:\a\" and "C:\a" both give "C:\a" in
    // quotes.
    return L"\"" + (dir.back() == L'\\' ? dir.substr(0, dir.size() - 1) : dir) + L"\"";
}

// Passes the same folder twice, as /installpath: with a colon and as /DIR= with an equals sign.
std::wstring ProductSwitches(const std::wstring& log, const std::wstring& dir, HWND window, int pid) {
    return L"/VERYSILENT /NOPAGE /SUPPRESSMSGBOXES /LANG=ENG /LOG=\"" + log + L"\" /installpath:" + QuotedFolder(dir) +
           L" /DIR=" + QuotedFolder(dir) + L" /IXOWIN=" + HexHandle(window) + L" /PID=" + std::to_wstring(pid);
}

// A copy of the fake installer under the scratch folder, as a downloaded package.
std::wstring CopyInstaller(const testsupport::ScratchDir& scratch, const std::wstring& name) {
    // The copy's name matters: a plan beside it is found as that name plus ".plan", so a test can
    // give its own copy a plan.
    std::wstring target = scratch.File(name);
    // EXPECT, because an ASSERT cannot be used in a function that returns a value. A failed copy
    // is reported here and the test goes on.
    EXPECT_TRUE(CopyFileW(testsupport::WinePath(IXO_FAKE_INSTALLER).c_str(), target.c_str(), FALSE));
    return target;
}

// The values of HKLM "Software\<brand>\<product>" in one view; empty when the key is missing.
struct Record {
    // Tells a missing key from a key whose values are missing, which would leave the other fields
    // just as empty.
    bool found = false;
    DWORD pid = 0;
    std::wstring installInfo, installDate, version, installName, installPath;
};

std::wstring ReadText(HKEY key, const wchar_t* name) {
    wchar_t value[512] = {};
    // Holds back one character of the zeroed buffer, so a value stored without a terminator still
    // ends. A missing value, one of another type and one too long for the buffer all read as
    // empty.
    DWORD size = sizeof(value) - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
        return L"";
    }
    return value;
}

Record ReadRecord(const std::wstring& brand, const std::wstring& product, REGSAM view) {
    Record record;
    HKEY key = nullptr;
    std::wstring path = L"Software\\" + brand + L"\\" + product;
    // The view flag chooses the 32-bit or 64-bit side of the registry, so the same path can be
    // found in one and missing in the other.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return record;
    record.found = true;
    DWORD size = sizeof(record.pid);
    DWORD type = 0;
    if (RegQueryValueExW(key, L"PID", nullptr, &type, reinterpret_cast<BYTE*>(&record.pid), &size) != ERROR_SUCCESS ||
        type != REG_DWORD) {
        // A value of another type may already have filled the field, so it is set back to 0.
        record.pid = 0;
    }
    record.installInfo = ReadText(key, L"InstallInfo");
    record.installDate = ReadText(key, L"InstallDate");
    record.version = ReadText(key, L"Version");
    record.installName = ReadText(key, L"InstallName");
    record.installPath = ReadText(key, L"InstallPath");
    RegCloseKey(key);
    return record;
}

void DeleteBrand(const std::wstring& brand, REGSAM view) {
    std::wstring path = L"Software\\" + brand;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS | view, &key) == ERROR_SUCCESS) {
        // With a null subkey this empties the key but leaves the key itself. It has to come first,
        // because RegDeleteKeyExW refuses a key that still has subkeys.
        RegDeleteTreeW(key, nullptr);
        RegCloseKey(key);
    }
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), view, 0);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(FakeInstallerTest, ReportsToTheWindowWritesItsLogsAndRecordAndExitsWithThePlannedCode) {
    testsupport::ScratchDir scratch;
    // HKLM is shared by the whole machine; the process id keeps test programs that run at once out
    // of each other's records.
    const std::wstring brand = L"IxoFakeInstallerTest" + std::to_wstring(GetCurrentProcessId());
    std::wstring installer = CopyInstaller(scratch, L"QuillorySetup.exe");
    // The installer gets no switch for this plan and finds it by its name. The two bytes \xC3\xA9
    // are UTF-8 for U+00E9, the character the page check expects.
    ASSERT_TRUE(testsupport::WriteFileBytes(installer + L".plan",
                                            "exit=3\r\n"
                                            "progress=10,50,100\r\n"
                                            "page=install_start\r\n"
                                            "page=install_\xC3\xA9nd\r\n"
                                            "subpacks=2\r\n"
                                            "product=Quillory\r\n"
                                            "brand=" + std::string(brand.begin(), brand.end()) + "\r\n"
                                            "version=12.1.2.3456\r\n"
                                            "marker=InstallInfo\r\n"));
    std::wstring log = scratch.File(L"IXO-10.log");
    std::wstring dir = scratch.File(L"Program Files\\Talvenor\\Quillory\\");

    FeedbackWindow window;
    ASSERT_NE(window.Handle(), nullptr);
    // The 3 is the plan's exit code, handed back through RunExe and the worker thread.
    EXPECT_EQ(window.Run(installer, ProductSwitches(log, dir, window.Handle(), 10)), 3);

    EXPECT_EQ(window.progress, (std::vector<int>{10, 50, 100}));
    EXPECT_EQ(window.pages, (std::vector<std::wstring>{L"install_start", L"install_\u00E9nd"}));

    std::string logText = testsupport::ReadFileBytes(log);
    // The last character is left off because QuotedFolder removed the final backslash from the
    // switch. The record's InstallPath below has it again.
    EXPECT_NE(logText.find("switch DIR=" + std::string(dir.begin(), dir.end() - 1) + "\r\n"), std::string::npos)
        << logText;
    EXPECT_NE(logText.find("switch PID=10\r\n"), std::string::npos) << logText;
    EXPECT_NE(logText.find("exit 3\r\n"), std::string::npos) << logText;
    // The names come from /LOG=: "IXO-10.log" gives "IXO-10.SubPack1.log". With subpacks=2, a
    // third must not appear.
    EXPECT_TRUE(Exists(scratch.File(L"IXO-10.SubPack1.log")));
    EXPECT_TRUE(Exists(scratch.File(L"IXO-10.SubPack2.log")));
    EXPECT_FALSE(Exists(scratch.File(L"IXO-10.SubPack3.log")));

    // A 32-bit installer's record lands in the 32-bit view only.
    Record record = ReadRecord(brand, L"Quillory", KEY_WOW64_32KEY);
    EXPECT_TRUE(record.found);
    // The plan names no pid, so the record takes the one from /PID=10.
    EXPECT_EQ(record.pid, 10u);
    // marker=InstallInfo decides which of the two values is written. Its content is left open; it
    // just must not be empty.
    EXPECT_FALSE(record.installInfo.empty());
    EXPECT_EQ(record.installDate, L"");
    EXPECT_EQ(record.version, L"12.1.2.3456");
    // Made of the folder, the plan's product name and ".exe".
    EXPECT_EQ(record.installName, dir + L"Quillory.exe");
    EXPECT_EQ(record.installPath, dir);
    EXPECT_FALSE(ReadRecord(brand, L"Quillory", KEY_WOW64_64KEY).found);
    // The checks after the run are EXPECTs, so a failed one still lets the test reach this
    // cleanup.
    DeleteBrand(brand, KEY_WOW64_32KEY);
}

TEST(FakeInstallerTest, PlanFromTheEnvironmentWritesAMarkerlessRecordInThe64BitView) {
    testsupport::ScratchDir scratch;
    const std::wstring brand = L"IxoFakeInstallerTest64_" + std::to_wstring(GetCurrentProcessId());
    std::wstring installer = CopyInstaller(scratch, L"dependent.exe");
    // Not named after the installer, so the plan can be found through the environment variable
    // alone.
    std::wstring plan = scratch.File(L"elsewhere.plan");
    ASSERT_TRUE(testsupport::WriteFileBytes(plan, "product=Dep\nbrand=" + std::string(brand.begin(), brand.end()) +
                                                      "\nview=64\nmarker=none\npid=77\nversion=2.0\n"));
    ASSERT_TRUE(SetEnvironmentVariableW(L"IXO_FAKE_INSTALLER_PLAN", plan.c_str()));

    FeedbackWindow window;
    int exitCode = window.Run(installer, L"/VERYSILENT /NOPAGE /IXOWIN=" + HexHandle(window.Handle()) + L" /PID=5");
    // Cleared straight after the run; otherwise the later tests in this process would start their
    // installers with this plan.
    SetEnvironmentVariableW(L"IXO_FAKE_INSTALLER_PLAN", nullptr);

    // A plan without an exit line ends with 0.
    EXPECT_EQ(exitCode, 0);
    // The window was passed, but the plan has no progress or page lines, so nothing may arrive.
    EXPECT_TRUE(window.progress.empty());
    EXPECT_TRUE(window.pages.empty());
    Record record = ReadRecord(brand, L"Dep", KEY_WOW64_64KEY);
    EXPECT_TRUE(record.found);
    // The plan's pid=77 wins over the switch /PID=5.
    EXPECT_EQ(record.pid, 77u);
    // Joined so that one check covers both: marker=none must leave each of them empty.
    EXPECT_EQ(record.installInfo + record.installDate, L"");
    EXPECT_EQ(record.version, L"2.0");
    EXPECT_FALSE(ReadRecord(brand, L"Dep", KEY_WOW64_32KEY).found);
    DeleteBrand(brand, KEY_WOW64_64KEY);
}

TEST(FakeInstallerTest, WithoutAPlanItOnlyLogsAndSucceeds) {
    testsupport::ScratchDir scratch;
    std::wstring installer = CopyInstaller(scratch, L"plain.exe");
    std::wstring log = scratch.File(L"IXO-4.log");
    // Called directly, without FeedbackWindow::Run: no window is named in the switches, so no
    // message waits for an answer.
    EXPECT_EQ(RunExe(installer, L"/VERYSILENT /NOPAGE /LOG=\"" + log + L"\" /PID=4", SystemFolder()), 0);
    std::string logText = testsupport::ReadFileBytes(log);
    EXPECT_NE(logText.find("switch LOG="), std::string::npos) << logText;
    EXPECT_NE(logText.find("exit 0\r\n"), std::string::npos) << logText;
    EXPECT_FALSE(Exists(scratch.File(L"IXO-4.SubPack1.log")));
}

TEST(FakeInstallerTest, APlanThatCannotBeReadEndsTheRunWithItsOwnCode) {
    testsupport::ScratchDir scratch;
    std::wstring installer = CopyInstaller(scratch, L"broken.exe");
    std::wstring log = scratch.File(L"IXO-6.log");
    std::wstring missing = scratch.File(L"missing.plan");
    // Names a file that is never created, which makes the plan unreadable rather than absent;
    // without a plan the run would end with 0.
    ASSERT_TRUE(SetEnvironmentVariableW(L"IXO_FAKE_INSTALLER_PLAN", missing.c_str()));
    int exitCode = RunExe(installer, L"/LOG=\"" + log + L"\" /PID=6", SystemFolder());
    SetEnvironmentVariableW(L"IXO_FAKE_INSTALLER_PLAN", nullptr);
    // The installer's code for a plan it could not carry out; the last test in this file gets it
    // for a missing folder.
    EXPECT_EQ(exitCode, 90);
    std::string logText = testsupport::ReadFileBytes(log);
    EXPECT_NE(logText.find("plan unreadable: "), std::string::npos) << logText;
}

// One plan for a whole run: each installer picks the section of its /PID=,
// the .NET installer (no /PID=) the [nopid] section, and lines before the
// first section hold for every run unless a section says otherwise.
TEST(FakeInstallerTest, OnePlanGivesEachProductIdItsOwnOutcome) {
    testsupport::ScratchDir scratch;
    const std::wstring brand = L"IxoFakeInstallerPlan" + std::to_wstring(GetCurrentProcessId());
    const std::string narrowBrand(brand.begin(), brand.end());
    std::wstring plan = scratch.File(L"run.plan");
    // The lines before [20] give each run exit 1 and the brand. Section 20 replaces the exit code
    // and adds a product; "[ 10 ]" shows that spaces inside the brackets do not count.
    ASSERT_TRUE(testsupport::WriteFileBytes(plan, "exit=1\nbrand=" + narrowBrand +
                                                      "\n[20]\nexit=0\nproduct=Dep\nversion=2.0\n"
                                                      "[ 10 ]\nexit=3\n[nopid]\nexit=4\n"));
    ASSERT_TRUE(SetEnvironmentVariableW(L"IXO_FAKE_INSTALLER_PLAN", plan.c_str()));
    std::wstring installer = CopyInstaller(scratch, L"any.exe");
    const int dependent = RunExe(installer, L"/VERYSILENT /NOPAGE /PID=20", SystemFolder());
    const int product = RunExe(installer, L"/VERYSILENT /NOPAGE /PID=10", SystemFolder());
    // No section is named 30, so this run keeps the leading exit=1.
    const int other = RunExe(installer, L"/VERYSILENT /NOPAGE /PID=30", SystemFolder());
    const int dotNet = RunExe(installer, L"/VERYSILENT /NOPAGE ", SystemFolder());
    // Cleared before the checks, so no failing check can leave it set.
    SetEnvironmentVariableW(L"IXO_FAKE_INSTALLER_PLAN", nullptr);

    EXPECT_EQ(dependent, 0);
    EXPECT_EQ(product, 3);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(dotNet, 4);
    // Joins both parts of the plan: the brand comes from the leading lines, product and version
    // from section 20, the pid from the switch.
    Record record = ReadRecord(brand, L"Dep", KEY_WOW64_32KEY);
    EXPECT_TRUE(record.found);
    EXPECT_EQ(record.pid, 20u);
    EXPECT_EQ(record.version, L"2.0");
    DeleteBrand(brand, KEY_WOW64_32KEY);
}

// Downloaded, the package reports the fake installer's version.
TEST(FakeInstallerTest, CarriesTheConfiguredVersionResource) {
    std::wstring version;
    ASSERT_TRUE(GetFileVersion(testsupport::WinePath(IXO_FAKE_INSTALLER), version));
    // The empty wide literal in front turns the macro's narrow string literal into a wide one by
    // concatenation, so the macro must expand to a literal.
    EXPECT_EQ(version, L"" IXO_FAKE_INSTALLER_VERSION);
}

// The stand-in product left at the install folder records each start's
// arguments and nothing else: no plan, no log, no record.
TEST(FakeInstallerTest, LeavesAStandInProductThatRecordsItsCommandLine) {
    testsupport::ScratchDir scratch;
    std::wstring installer = CopyInstaller(scratch, L"QuillorySetup.exe");
    // standin=1 asks for the product copy and exe= gives its file name inside the /DIR= folder.
    ASSERT_TRUE(testsupport::WriteFileBytes(installer + L".plan", "standin=1\nexe=Quillory.exe\n"));
    std::wstring dir = scratch.File(L"Programs\\Talvenor\\Quillory\\");
    std::wstring log = scratch.File(L"IXO-10.log");
    // Stops the test on failure, since the steps below start the file that this run leaves behind.
    ASSERT_EQ(RunExe(installer, L"/VERYSILENT /LOG=\"" + log + L"\" /DIR=" + QuotedFolder(dir) + L" /PID=10", SystemFolder()), 0);
    std::wstring product = dir + L"Quillory.exe";
    ASSERT_TRUE(Exists(product));
    EXPECT_NE(testsupport::ReadFileBytes(log).find("stand-in "), std::string::npos);

    // A plan beside the stand-in is not read: it only records.
    ASSERT_TRUE(testsupport::WriteFileBytes(product + L".plan", "exit=7\n"));
    // Ends with 0 where the plan beside it says 7, so that plan was not used.
    EXPECT_EQ(RunExe(product, L"vqapplaunch://launch?token=x%20y", SystemFolder()), 0);
    EXPECT_EQ(RunExe(product, L"", SystemFolder()), 0);
    // One line for each start, in order. The first keeps %20 as it was passed; the second start
    // had no arguments and adds an empty line, hence the two line ends.
    EXPECT_EQ(testsupport::ReadFileBytes(product + L".commands.log"), "vqapplaunch://launch?token=x%20y\r\n\r\n");

    // Without a /DIR= folder there is nowhere to put it: the plan failed.
    std::wstring noDir = CopyInstaller(scratch, L"NoDir.exe");
    ASSERT_TRUE(testsupport::WriteFileBytes(noDir + L".plan", "standin=1\n"));
    EXPECT_EQ(RunExe(noDir, L"/PID=10", SystemFolder()), 90);
}

}  // namespace
