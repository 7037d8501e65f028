// The fake product installer: reads its switches and its plan, reports
// progress and page events to the window named by "/IXOWIN=", writes its log
// files, the installed-product record and, when planned, a stand-in product
// program, and exits with the planned code.
#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

#include "tools/fake_installer/install_plan.h"
#include "tools/fake_installer/install_switches.h"
#include "tools/fake_installer/product_record.h"
#include "tools/fake_installer/standin_product.h"
#include "tools/fake_installer/utf8_text.h"

namespace {

constexpr UINT WM_INSTALL_PROGRESS = WM_USER + 111;
// The exit code when the plan itself could not be read or carried out (a
// registry record that cannot be written): never a code that a test plans.
constexpr int kPlanFailedExitCode = 90;
// A window that does not answer a page event within this time is given up.
constexpr UINT kCopyDataTimeoutMs = 10000;
// A hold file that is never removed ends the wait after this time: a test that
// failed half-way leaves no installer behind for good.
constexpr DWORD kHoldLimitMs = 120000;
constexpr DWORD kHoldPollMs = 50;

// Appends lines to one log file; a log that cannot be opened takes nothing.
class InstallLog {
public:
    explicit InstallLog(const std::wstring& path) {
        if (path.empty()) return;
        m_file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    ~InstallLog() {
        if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
    }
    InstallLog(const InstallLog&) = delete;
    InstallLog& operator=(const InstallLog&) = delete;

    void Line(const std::wstring& text) {
        if (m_file == INVALID_HANDLE_VALUE) return;
        std::string bytes = ToUtf8(text) + "\r\n";
        DWORD written = 0;
        WriteFile(m_file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }

private:
    HANDLE m_file = INVALID_HANDLE_VALUE;
};

std::wstring ProgramPath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return std::wstring();
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring ModulePath(HMODULE module) {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

std::wstring CurrentFolder() {
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
    return length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

std::wstring PlanPath() {
    std::wstring beside = ProgramPath() + L".plan";
    if (GetFileAttributesW(beside.c_str()) != INVALID_FILE_ATTRIBUTES) return beside;
    wchar_t named[MAX_PATH * 2];
    DWORD length = GetEnvironmentVariableW(L"IXO_FAKE_INSTALLER_PLAN", named, MAX_PATH * 2);
    if (length == 0 || length >= MAX_PATH * 2) return std::wstring();
    return std::wstring(named, length);
}

// "<log>.log" -> "<log>.SubPack<n>.log", as the log upload looks for them.
std::wstring SubPackLogPath(const std::wstring& logPath, int n) {
    std::wstring stem = logPath.size() >= 4 ? logPath.substr(0, logPath.size() - 4) : std::wstring();
    return stem + L".SubPack" + std::to_wstring(n) + L".log";
}

void SendPageEvent(HWND window, const std::wstring& text, InstallLog& log) {
    COPYDATASTRUCT record = {};
    record.dwData = 0;
    record.cbData = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    record.lpData = const_cast<wchar_t*>(text.c_str());
    DWORD_PTR answer = 0;
    LRESULT sent = SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record),
                                       SMTO_ABORTIFHUNG, kCopyDataTimeoutMs, &answer);
    log.Line(L"page " + text + (sent ? L"" : L" (not delivered, error " + std::to_wstring(GetLastError()) + L")"));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    std::wstring arguments = SkipProgramName(GetCommandLineW());
    // A copy left as the installed product only notes how it was started.
    if (IsStandInProduct(ProgramPath())) {
        const size_t first = arguments.find_first_not_of(L" \t");
        const std::wstring given = first == std::wstring::npos ? std::wstring() : arguments.substr(first);
        return RecordStandInStart(ProgramPath(), given) ? 0 : kPlanFailedExitCode;
    }

    std::vector<InstallSwitch> switches = SplitInstallSwitches(SplitArguments(arguments));

    std::wstring logPath, windowText, pid, installDir;
    FindSwitch(switches, L"LOG", logPath);
    FindSwitch(switches, L"IXOWIN", windowText);
    FindSwitch(switches, L"PID", pid);
    FindSwitch(switches, L"DIR", installDir);
    // A folder, named with or without its final backslash.
    if (!installDir.empty() && installDir.back() != L'\\') installDir += L'\\';

    InstallLog log(logPath);
    log.Line(L"fake installer started");
    log.Line(L"program " + ProgramPath());
    log.Line(L"folder " + CurrentFolder());
    log.Line(L"arguments " + arguments);
    for (const InstallSwitch& item : switches) log.Line(L"switch " + item.name + L"=" + item.value);

    // A plan that was named but cannot be read is a broken test set-up: the run
    // ends at once rather than passing for a successful install.
    InstallPlan plan;
    std::wstring planPath = PlanPath();
    if (!planPath.empty() && !ReadInstallPlan(planPath, pid, plan)) {
        log.Line(L"plan unreadable: " + planPath);
        log.Line(L"exit " + std::to_wstring(kPlanFailedExitCode));
        return kPlanFailedExitCode;
    }

    if (!plan.load.empty()) {
        const HMODULE library = LoadLibraryW(plan.load.c_str());
        log.Line(L"load " + plan.load + L" " + (library ? ModulePath(library) : L"failed"));
    }

    if (!plan.hold.empty()) {
        log.Line(L"held");
        // Tells the test that this installer runs its own code: a process
        // whose starter is ended while it is still being set up may never
        // get that far under Wine.
        HANDLE held = CreateFileW((plan.hold + L".held").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        for (DWORD waited = 0; GetFileAttributesW(plan.hold.c_str()) != INVALID_FILE_ATTRIBUTES && waited < kHoldLimitMs;
             waited += kHoldPollMs)
            Sleep(kHoldPollMs);
        log.Line(L"released");
    }

    HWND window = nullptr;
    if (!windowText.empty()) {
        window = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::wcstoull(windowText.c_str(), nullptr, 16)));
    }
    if (window) {
        for (int percent : plan.progress) {
            BOOL posted = PostMessageW(window, WM_INSTALL_PROGRESS, static_cast<WPARAM>(percent), 0);
            log.Line(L"progress " + std::to_wstring(percent) + (posted ? L"" : L" (not posted)"));
        }
        for (const std::wstring& page : plan.pages) SendPageEvent(window, page, log);
    }

    for (int n = 1; n <= plan.subPackLogs && !logPath.empty(); ++n) {
        InstallLog subPack(SubPackLogPath(logPath, n));
        subPack.Line(L"sub package " + std::to_wstring(n) + L" of the fake installer");
    }

    int exitCode = plan.exitCode;
    if (!plan.product.empty()) {
        ProductRecord record;
        record.brand = plan.brand;
        record.subkey = plan.product;
        record.view = plan.view;
        record.pid = std::wcstoul((plan.pid.empty() ? pid : plan.pid).c_str(), nullptr, 10);
        record.marker = plan.marker;
        record.version = plan.version;
        record.installName = installDir + plan.exe;
        record.installPath = installDir;
        std::wstring error;
        if (WriteProductRecord(record, error)) {
            log.Line(L"registry Software\\" + record.brand + L"\\" + record.subkey + L" view " +
                     std::to_wstring(record.view));
        } else {
            log.Line(L"registry failed: " + error);
            exitCode = kPlanFailedExitCode;
        }
    }
    if (plan.standIn) {
        std::wstring error;
        if (installDir.empty()) {
            log.Line(L"stand-in failed: no /DIR= folder");
            exitCode = kPlanFailedExitCode;
        } else if (LeaveStandInProduct(ProgramPath(), installDir + plan.exe, error)) {
            log.Line(L"stand-in " + installDir + plan.exe);
        } else {
            log.Line(L"stand-in failed: " + error);
            exitCode = kPlanFailedExitCode;
        }
    }
    log.Line(L"exit " + std::to_wstring(exitCode));
    return exitCode;
}
