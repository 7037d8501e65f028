#pragma once
// What the product-start and page tests share: copies of the project's launch
// recorder under the names of browsers and products, the browser registrations
// of the test prefix, and a guard in front of the shell and the desktop's
// shell that lets only programs of the test's own folder run and records
// every call.
#include <windows.h>

#include <string>
#include <vector>

#include "foundation/system/registry.h"
#include "tests/support/desktop_shell.h"
#include "tests/support/test_paths.h"

namespace starttest {

// One call the installer core made to the shell, to the desktop's shell
// (desktop set; the verb is then always the default one), or to its own
// process start (process set: no association; params holds the whole
// command line).
struct ShellCall {
    bool desktop = false;
    bool process = false;
    std::wstring verb;
    std::wstring file;
    std::wstring params;
    std::wstring directory;
    int show = 0;
};

// While it lives, every shell call and process start is recorded. A call
// whose file lies in the allowed folder goes to the real shell (the desktop's
// one for a desktop call, CreateProcessW for a process start); any other is
// answered with answerOthers (for a desktop call: Started when it is above
// 32, else Failed) and opens nothing.
class ShellGuard {
public:
    explicit ShellGuard(const std::wstring& allowedFolder, int answerOthers = 42);
    ~ShellGuard();
    ShellGuard(const ShellGuard&) = delete;
    ShellGuard& operator=(const ShellGuard&) = delete;

    // From now on every desktop call is answered NoDesktopShell, as where no
    // desktop shell runs or it offers no way to start a program.
    void WithoutDesktopShell();

    std::vector<ShellCall> Calls() const;
};

// While it lives, the code under test takes the run as elevated or not
// (IsRunningElevated); afterwards the token decides again.
class ElevationAs {
public:
    explicit ElevationAs(bool elevated);
    ~ElevationAs();
    ElevationAs(const ElevationAs&) = delete;
    ElevationAs& operator=(const ElevationAs&) = delete;
};

// While it lives, the judgement of a start without a desktop shell passes
// every path in or below the given folders, whoever the run is, as it would
// for folders that only administrators change on Windows (Wine reads every
// file as the user's own); other paths get the real judgement.
class AdministratorsOnlyFolders {
public:
    explicit AdministratorsOnlyFolders(const std::vector<std::wstring>& folders);
    ~AdministratorsOnlyFolders();
    AdministratorsOnlyFolders(const AdministratorsOnlyFolders&) = delete;
    AdministratorsOnlyFolders& operator=(const AdministratorsOnlyFolders&) = delete;
};

using testsupport::WaitForDesktopShell;

// How one copy of the recorder was started.
struct RecordedStart {
    unsigned long parentProcessId = 0;
    std::wstring workingFolder;  // without a trailing backslash, as Windows gives it
};

// Copies of the launch recorder in a scratch folder.
class Recorders {
public:
    // A copy named name (e.g. L"chrome.exe"); its full path.
    std::wstring Install(const std::wstring& name);
    // The command lines the copy recorded, once it has recorded count of
    // them (waits up to 20 seconds; fewer when they never come).
    std::vector<std::wstring> WaitForCalls(const std::wstring& path, size_t count) const;
    // How the copy was started, once per recorded call, in order.
    static std::vector<RecordedStart> Starts(const std::wstring& path);
    const std::wstring& Folder() const { return m_dir.Path(); }

private:
    testsupport::ScratchDir m_dir;
};

// The registry view of the 32-bit program (as the code under test reads it)
// and the 64-bit view.
enum class View { Own, Bits64 };

// Removes every browser registration that the lookup reads (App Paths of
// chrome.exe, firefox.exe and Safari.exe in both views, Opera's open command
// in the machine's and the user's classes), at its start and again at its
// end.
class BrowserRegistrations {
public:
    BrowserRegistrations();
    ~BrowserRegistrations();
    BrowserRegistrations(const BrowserRegistrations&) = delete;
    BrowserRegistrations& operator=(const BrowserRegistrations&) = delete;

    void SetAppPath(const std::wstring& exeName, View view, const std::wstring& path);
    // Opera's open command in the machine's classes (HKLM "Software\Classes").
    void SetOperaCommand(const std::wstring& command);
    // Opera's open command in the user's own classes (HKCU
    // "Software\Classes"), which the user's unelevated programs may write.
    void SetUserOperaCommand(const std::wstring& command);

private:
    void Clear();
};

// While it lives, the browser lookup's classes view shows the user's own
// classes (SetClassesView), as the merged classes view of Windows does for a
// key the user's classes hold: Wine's view holds the machine's classes alone.
class UserClassesFirst {
public:
    UserClassesFirst();
    ~UserClassesFirst();
    UserClassesFirst(const UserClassesFirst&) = delete;
    UserClassesFirst& operator=(const UserClassesFirst&) = delete;

private:
    RegKey m_classes;
};

}  // namespace starttest
