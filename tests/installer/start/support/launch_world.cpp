#include "tests/installer/start/support/launch_world.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "foundation/system/elevation.h"
#include "foundation/system/registry.h"
#include "foundation/system/wow64.h"
#include "foundation/system/folder_access.h"
#include "installer/browsers.h"
#include "installer/desktop_user_start.h"
#include "installer/shell_execute.h"

namespace starttest {

namespace {

// The browsers' App Paths entries live under a key of the tests' own that the
// two registry views keep apart (Wine shares the system's key between them).
const wchar_t kAppPaths[] = L"SOFTWARE\\IxoTests\\App Paths\\";
const wchar_t kClasses[] = L"Software\\Classes";
const wchar_t kOperaKey[] = L"Software\\Classes\\Applications\\opera.exe";

// The hooks are free functions with no object behind them, so what a ShellGuard sets and collects
// lives here. A second guard made while one lives takes over this state and empties the calls.
struct GuardState {
    std::mutex lock;
    std::wstring allowedFolder;
    int answerOthers = 42;
    bool noDesktopShell = false;
    std::vector<ShellCall> calls;
};
GuardState g_guard;

std::mutex g_judgementLock;
std::vector<std::wstring> g_administratorsOnly;

std::wstring Text(const wchar_t* text)
{
    return text ? text : L"";
}

// An empty prefix matches nothing, though by plain text rules it would match everything.
// ShellGuard's destructor relies on this: an emptied allowed folder allows no file.
bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix)
{
    return !prefix.empty() && text.size() >= prefix.size() &&
           _wcsnicmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

// Called with the guard's lock held.
bool IsAllowed(const wchar_t* file)
{
    // A path with ".." anywhere in it is turned down, because it can begin with the allowed folder
    // and still lead out of it, as in "X:\scratch\..\other.exe".
    return StartsWithNoCase(Text(file), g_guard.allowedFolder) && Text(file).find(L"..") == std::wstring::npos;
}

// Takes the decision and the answer under the lock but calls the real shell after releasing it, so
// a slow start does not hold up other threads that record calls or read them.
int GuardedShellExecute(const wchar_t* verb, const wchar_t* file, const wchar_t* params, const wchar_t* directory,
                        int show)
{
    bool allowed = false;
    int answer = 0;
    {
        std::lock_guard<std::mutex> guard(g_guard.lock);
        // Recorded before the decision, so a test also sees the calls that opened nothing.
        g_guard.calls.push_back({false, false, Text(verb), Text(file), Text(params), Text(directory), show});
        allowed = IsAllowed(file);
        answer = g_guard.answerOthers;
    }
    return allowed ? RealShellExecute(verb, file, params, directory, show) : answer;
}

int GuardedProcessStart(const wchar_t* file, const wchar_t* commandLine, const wchar_t* directory, int show)
{
    bool allowed = false;
    int answer = 0;
    {
        std::lock_guard<std::mutex> guard(g_guard.lock);
        // A process start has no verb, and params takes the whole command line rather than the
        // arguments alone.
        g_guard.calls.push_back({false, true, L"", Text(file), Text(commandLine), Text(directory), show});
        allowed = IsAllowed(file);
        answer = g_guard.answerOthers;
    }
    return allowed ? RealProcessStart(file, commandLine, directory, show) : answer;
}

// Both the kept folder and the path get a trailing backslash before they are compared. So
// "C:\Kept" covers itself and "C:\Kept\a.exe", but not "C:\Kept2\a.exe". A match returns true and
// leaves reason untouched; a path with ".." gets the real judgement even when its beginning
// matches.
bool AdministratorsOnlyJudgement(const std::wstring& path, bool folder, CurrentUserTrust trust, std::string* reason)
{
    {
        std::lock_guard<std::mutex> guard(g_judgementLock);
        for (const std::wstring& kept : g_administratorsOnly) {
            std::wstring prefix = kept;
            if (!prefix.empty() && prefix.back() != L'\\') prefix += L'\\';
            std::wstring name = path;
            if (!name.empty() && name.back() != L'\\') name += L'\\';
            if (StartsWithNoCase(name, prefix) && path.find(L"..") == std::wstring::npos) return true;
        }
    }
    return folder ? IsFolderPathChangeableOnlyByTrusted(path, trust, reason)
                  : IsChangeableOnlyByTrusted(path, trust, reason);
}

DesktopShellStart GuardedDesktopShellExecute(const wchar_t* file, const wchar_t* params, const wchar_t* directory,
                                             int show)
{
    bool allowed = false;
    DesktopShellStart answer = DesktopShellStart::Started;
    {
        std::lock_guard<std::mutex> guard(g_guard.lock);
        g_guard.calls.push_back({true, false, L"", Text(file), Text(params), Text(directory), show});
        // Comes after the recording and before the folder check, so without a desktop shell even a
        // program of the allowed folder is not started, yet the attempt shows in Calls().
        if (g_guard.noDesktopShell) return DesktopShellStart::NoDesktopShell;
        allowed = IsAllowed(file);
        // Follows ShellExecute's rule that a result above 32 means success: 42 stays Started,
        // while 5 becomes Failed.
        if (g_guard.answerOthers <= 32) answer = DesktopShellStart::Failed;
    }
    return allowed ? RealDesktopShellExecute(file, params, directory, show) : answer;
}

REGSAM ViewFlag(View view)
{
    return view == View::Own ? OwnRegistryView() : KEY_WOW64_64KEY;
}

std::string ReadAll(const std::wstring& path)
{
    return testsupport::ReadFileBytes(path);
}

std::wstring FromUtf8(const std::string& text)
{
    // MultiByteToWideChar fails on a length of zero, so empty text is answered before it.
    if (text.empty()) return std::wstring();
    // The first call measures and the second fills. With an explicit length no terminating null is
    // counted, so the string holds the text's characters and nothing more.
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(size, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], size);
    return wide;
}

}  // namespace

ShellGuard::ShellGuard(const std::wstring& allowedFolder, int answerOthers)
{
    {
        // The state is complete before the hooks are set, so the first call that reaches them
        // already meets the new folder, answer and empty list.
        std::lock_guard<std::mutex> guard(g_guard.lock);
        g_guard.allowedFolder = allowedFolder;
        g_guard.answerOthers = answerOthers;
        g_guard.noDesktopShell = false;
        g_guard.calls.clear();
    }
    SetShellExecuteFn(GuardedShellExecute);
    SetDesktopShellExecuteFn(GuardedDesktopShellExecute);
    SetProcessStartFn(GuardedProcessStart);
}

void ShellGuard::WithoutDesktopShell()
{
    std::lock_guard<std::mutex> guard(g_guard.lock);
    g_guard.noDesktopShell = true;
}

ShellGuard::~ShellGuard()
{
    // Not the real shell: a call after the test must still open nothing.
    std::lock_guard<std::mutex> guard(g_guard.lock);
    // The hooks stay installed. With the folder emptied, IsAllowed turns down every file, and late
    // calls get the last answerOthers.
    g_guard.allowedFolder.clear();
    g_guard.noDesktopShell = false;
}

std::vector<ShellCall> ShellGuard::Calls() const
{
    std::lock_guard<std::mutex> guard(g_guard.lock);
    // Hands out a copy made under the lock, so a test can walk through it while other threads
    // still record.
    return g_guard.calls;
}

AdministratorsOnlyFolders::AdministratorsOnlyFolders(const std::vector<std::wstring>& folders)
{
    {
        std::lock_guard<std::mutex> guard(g_judgementLock);
        g_administratorsOnly = folders;
    }
    SetStartPathJudgementFn(AdministratorsOnlyJudgement);
}

AdministratorsOnlyFolders::~AdministratorsOnlyFolders()
{
    // The reverse of the constructor's order: the hook is taken out first, so the list is not
    // emptied while a new judgement would still be sent to it.
    SetStartPathJudgementFn(nullptr);
    std::lock_guard<std::mutex> guard(g_judgementLock);
    g_administratorsOnly.clear();
}

ElevationAs::ElevationAs(bool elevated)
{
    SetElevationAnswer(elevated ? ElevationAnswer::Elevated : ElevationAnswer::NotElevated);
}

ElevationAs::~ElevationAs()
{
    // Goes back to the token, not to an earlier forced answer, so a nested ElevationAs would end
    // the outer one's effect too.
    SetElevationAnswer(ElevationAnswer::Token);
}

std::wstring Recorders::Install(const std::wstring& name)
{
    const std::wstring path = m_dir.File(name);
    // FALSE lets the copy replace a file of the same name. The check is an EXPECT because gtest's
    // ASSERT macros return without a value and cannot stand in a function that returns one.
    EXPECT_TRUE(CopyFileW(testsupport::WinePath(IXO_LAUNCH_RECORDER).c_str(), path.c_str(), FALSE)) << GetLastError();
    return path;
}

// Reads the whole file anew every 50 ms and counts just the lines that end in a newline, so a line
// still being written is left for the next pass. It gives up once the sleeps add up to 60000 ms
// and returns what is there, so callers must check the size.
std::vector<std::wstring> Recorders::WaitForCalls(const std::wstring& path, size_t count) const
{
    std::vector<std::wstring> lines;
    for (int waited = 0;; waited += 50) {
        lines.clear();
        const std::string text = ReadAll(path + L".calls");
        size_t start = 0;
        for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
            lines.push_back(FromUtf8(text.substr(start, end - start)));
            start = end + 1;
        }
        if (lines.size() >= count || waited >= 60000) return lines;
        Sleep(50);
    }
}

// Each line holds the parent's process id in decimal, a tab and the working folder in UTF-8.
// "1234", tab, "C:\Work" gives 1234 and C:\Work. Without a tab the whole line is read as the id
// and the folder stays empty.
std::vector<RecordedStart> Recorders::Starts(const std::wstring& path)
{
    std::vector<RecordedStart> starts;
    const std::string text = ReadAll(path + L".starts");
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t tab = line.find('\t');
        RecordedStart recorded;
        recorded.parentProcessId = std::strtoul(line.substr(0, tab).c_str(), nullptr, 10);
        if (tab != std::string::npos) recorded.workingFolder = FromUtf8(line.substr(tab + 1));
        starts.push_back(recorded);
    }
    return starts;
}

BrowserRegistrations::BrowserRegistrations()
{
    // The key is switched before the first Clear, so the lookup reads the tests' own entries from
    // the start.
    SetAppPathsKey(kAppPaths);
    Clear();
}

BrowserRegistrations::~BrowserRegistrations()
{
    Clear();
}

void BrowserRegistrations::Clear()
{
    for (const wchar_t* exe : {L"chrome.exe", L"firefox.exe", L"Safari.exe"}) {
        for (View view : {View::Own, View::Bits64}) {
            // The result is ignored on purpose: a key that does not exist is already the wanted
            // state. The view flag is needed because each of the two views holds its own copy of
            // the key.
            RegDeleteKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(kAppPaths) + exe).c_str(), ViewFlag(view), 0);
        }
    }
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        RegKey applications;
        // Opera's entry has subkeys down to the open command, so the whole tree is deleted. Where
        // the Applications key cannot be opened, that root is skipped.
        if (applications.Open(root, std::wstring(kClasses) + L"\\Applications", KEY_ALL_ACCESS | OwnRegistryView()))
            RegDeleteTreeW(applications.Get(), L"opera.exe");
    }
}

void BrowserRegistrations::SetAppPath(const std::wstring& exeName, View view, const std::wstring& path)
{
    // App Paths keep the program's path in the key's default value, hence the null value name. A
    // failed ASSERT leaves this function alone; the calling test goes on.
    RegKey key;
    ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, kAppPaths + exeName, KEY_SET_VALUE | ViewFlag(view)));
    ASSERT_TRUE(WriteRegStringValue(key.Get(), nullptr, path));
}

namespace {

void SetOperaCommandUnder(HKEY root, const std::wstring& command)
{
    RegKey key;
    ASSERT_TRUE(
        key.Create(root, std::wstring(kOperaKey) + L"\\shell\\open\\command", KEY_SET_VALUE | OwnRegistryView()));
    ASSERT_TRUE(WriteRegStringValue(key.Get(), nullptr, command));
}

}  // namespace

void BrowserRegistrations::SetOperaCommand(const std::wstring& command)
{
    SetOperaCommandUnder(HKEY_LOCAL_MACHINE, command);
}

void BrowserRegistrations::SetUserOperaCommand(const std::wstring& command)
{
    SetOperaCommandUnder(HKEY_CURRENT_USER, command);
}

UserClassesFirst::UserClassesFirst()
{
    // An EXPECT, since gtest's ASSERT macros cannot be used in a constructor. The key is created
    // when the user has none, and m_classes keeps it open for as long as the lookup may read
    // through the handle.
    EXPECT_TRUE(m_classes.Create(HKEY_CURRENT_USER, kClasses, KEY_READ | OwnRegistryView()));
    SetClassesView(m_classes.Get());
}

UserClassesFirst::~UserClassesFirst()
{
    // The destructor's body runs before m_classes is destroyed, so the lookup lets go of the
    // handle before the key is closed.
    SetClassesView(nullptr);
}

}  // namespace starttest
