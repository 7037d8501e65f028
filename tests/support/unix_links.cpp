#include "tests/support/unix_links.h"

#include <windows.h>

#include <vector>

#include "tests/support/wait_until.h"

namespace testsupport {

namespace {

// A Unix program started through Wine with one command line; true when it
// ended with exit code 0 (waited for) or, with wait false, when it started.
bool RunUnix(const std::wstring& commandLine, bool wait) {
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    bool ok = true;
    if (wait) {
        // ln ends at once; the bound only keeps a broken machine from hanging.
        ok = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
    }
    if (process.hThread) CloseHandle(process.hThread);
    if (process.hProcess) CloseHandle(process.hProcess);
    return ok;
}

std::wstring Quoted(const std::string& text) {
    return L"'" + std::wstring(text.begin(), text.end()) + L"'";
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

std::string UnixPath(const std::wstring& windowsPath) {
    using UnixNameFn = char*(__cdecl*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixNameFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName) return std::string();
    char* name = unixName(windowsPath.c_str());
    if (!name) return std::string();
    std::string result = name;
    HeapFree(GetProcessHeap(), 0, name);
    while (result.size() > 1 && result.back() == '/') result.pop_back();
    return result;
}

bool MakeUnixLink(const std::wstring& target, const std::wstring& link) {
    const std::string from = UnixPath(target);
    const std::string to = UnixPath(link);
    if (from.empty() || to.empty()) return false;
    // ln -sfn over an existing link replaces it; the rename keeps the step atomic.
    const std::string temp = to + ".new";
    const std::wstring script = L"ln -sfn " + Quoted(from) + L" " + Quoted(temp) + L" && mv -Tf " + Quoted(temp) +
                                L" " + Quoted(to);
    if (!RunUnix(L"Z:\\bin\\sh -c \"" + script + L"\"", true)) return false;
    return WaitUntil([&] { return Exists(link); }, 10000);
}

LinkFlipper::LinkFlipper(const std::wstring& first, const std::wstring& second, const std::wstring& link)
    : m_stop(link + L".stop"), m_started(link + L".started") {
    const std::string a = UnixPath(first);
    const std::string b = UnixPath(second);
    const std::string to = UnixPath(link);
    if (a.empty() || b.empty() || to.empty()) return;
    const std::string temp = to + ".new";
    const std::wstring loop = L"touch " + Quoted(to + ".started") + L"; while [ ! -e " + Quoted(to + ".stop") +
                              L" ]; do ln -sfn " + Quoted(a) + L" " + Quoted(temp) + L" && mv -Tf " + Quoted(temp) +
                              L" " + Quoted(to) + L"; ln -sfn " + Quoted(b) + L" " + Quoted(temp) + L" && mv -Tf " +
                              Quoted(temp) + L" " + Quoted(to) + L"; done; rm -f " + Quoted(to + ".stop") + L" " +
                              Quoted(to + ".started");
    m_launched = RunUnix(L"Z:\\bin\\sh -c \"" + loop + L"\"", false);
}

bool LinkFlipper::Started() const { return m_launched && WaitUntil([&] { return Exists(m_started); }, 20000); }

LinkFlipper::~LinkFlipper() {
    if (!m_launched) return;
    HANDLE stop = CreateFileW(m_stop.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (stop != INVALID_HANDLE_VALUE) CloseHandle(stop);
    // The loop removes both files as it ends.
    WaitUntil([&] { return !Exists(m_started); }, 20000);
}

}  // namespace testsupport
