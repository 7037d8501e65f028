/*
 * Changes links and files from the Unix side by running small sh scripts through Wine. The
 * one-shot functions share a pattern: translate the paths with UnixPath, delete any old ".done"
 * file, start the script, poll for the ".done" file that its last command touches, then delete it.
 * The commands are joined with &&, so a failed step shows up as a wait that runs out. LinkFlipper
 * instead leaves a loop running and talks to it through two files, ".started" from the loop and
 * ".stop" to it.
 */
#include "tests/support/unix_links.h"

#include <windows.h>

#include <vector>

#include "tests/support/wait_until.h"

namespace testsupport {

namespace {

// Starts a Unix program through Wine with one command line; true when it
// started. Wine gives no handle that waits for a Unix process: the scripts
// below leave a file behind when they are done. Nor does it fill in the
// process information for one: the thread's handle is whatever its stack
// held, often a handle of this process that something else still uses, so
// neither handle is closed.
bool RunUnix(const std::wstring& commandLine) {
    // CreateProcessW may write to its command line, so it gets a terminated copy of its own, not
    // the caller's string.
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    return true;
}

// Single quotes make sh take spaces and dollar signs literally. Nothing is escaped, so the text
// must hold no single quote itself.
std::wstring Quoted(const std::string& text) {
    return L"'" + std::wstring(text.begin(), text.end()) + L"'";
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

// Trailing slashes are dropped because callers append suffixes: "/t/link/" plus ".done" would name
// a file inside the folder, "/t/link.done" one beside it.
std::string UnixPath(const std::wstring& windowsPath) {
    using UnixNameFn = char*(__cdecl*)(const wchar_t*);
    // This export belongs to Wine. Where kernel32 lacks it the result is empty, and the functions
    // below give up before starting a script.
    const auto unixName = reinterpret_cast<UnixNameFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName) return std::string();
    char* name = unixName(windowsPath.c_str());
    if (!name) return std::string();
    std::string result = name;
    // The name comes from the process heap and is the caller's to free, hence the copy into result
    // first.
    HeapFree(GetProcessHeap(), 0, name);
    while (result.size() > 1 && result.back() == '/') result.pop_back();
    return result;
}

bool MakeUnixLink(const std::wstring& target, const std::wstring& link) {
    const std::string from = UnixPath(target);
    const std::string to = UnixPath(link);
    if (from.empty() || to.empty()) return false;
    // ln -sfn over an existing link replaces it; the rename keeps the step
    // atomic. The script notes its end in a file of its own.
    const std::string temp = to + ".new";
    // The script touches this same file by its Unix name, so link must come without a trailing
    // backslash for the two names to match.
    const std::wstring done = link + L".done";
    // A file left by an earlier run would end the wait before the script had done anything.
    DeleteFileW(done.c_str());
    // -T makes mv treat the destination as a plain name. Without it, an existing link to a folder
    // would be followed and the new link moved into that folder.
    const std::wstring script = L"ln -sfn " + Quoted(from) + L" " + Quoted(temp) + L" && mv -Tf " + Quoted(temp) +
                                L" " + Quoted(to) + L" && touch " + Quoted(to + ".done");
    if (!RunUnix(L"Z:\\bin\\sh -c \"" + script + L"\"")) return false;
    // ln ends at once; the bound only keeps a broken machine from hanging.
    const bool made = WaitUntil([&] { return Exists(done); }, 20000);
    DeleteFileW(done.c_str());
    return made;
}

bool MoveFolderOverUnixLink(const std::wstring& folder, const std::wstring& link) {
    const std::string from = UnixPath(folder);
    const std::string to = UnixPath(link);
    if (from.empty() || to.empty()) return false;
    const std::wstring done = link + L".done";
    DeleteFileW(done.c_str());
    // rm without -r refuses a real folder, so only a link or file at that name gives way. Between
    // rm and mv the name does not exist.
    const std::wstring script = L"rm -f " + Quoted(to) + L" && mv -T " + Quoted(from) + L" " + Quoted(to) +
                                L" && touch " + Quoted(to + ".done");
    if (!RunUnix(L"Z:\\bin\\sh -c \"" + script + L"\"")) return false;
    const bool moved = WaitUntil([&] { return Exists(done); }, 20000);
    DeleteFileW(done.c_str());
    return moved;
}

bool SwapFolderForUnixLink(const std::wstring& folder, const std::wstring& movedTo, const std::wstring& target) {
    const std::string from = UnixPath(folder);
    const std::string away = UnixPath(movedTo);
    const std::string to = UnixPath(target);
    if (from.empty() || away.empty() || to.empty()) return false;
    const std::wstring done = movedTo + L".done";
    DeleteFileW(done.c_str());
    // The name has to be free before ln can use it. If ln fails after the move, the folder stays
    // at movedTo and the function returns false once the wait runs out.
    const std::wstring script = L"mv -T " + Quoted(from) + L" " + Quoted(away) + L" && ln -s " + Quoted(to) + L" " +
                                Quoted(from) + L" && touch " + Quoted(away + ".done");
    if (!RunUnix(L"Z:\\bin\\sh -c \"" + script + L"\"")) return false;
    const bool swapped = WaitUntil([&] { return Exists(done); }, 20000);
    DeleteFileW(done.c_str());
    return swapped;
}

bool RemoveUnixLink(const std::wstring& link) {
    const std::string path = UnixPath(link);
    if (path.empty()) return false;
    const std::wstring done = link + L".done";
    DeleteFileW(done.c_str());
    if (!RunUnix(L"Z:\\bin\\sh -c \"rm -f " + Quoted(path) + L" && touch " + Quoted(path + ".done") + L"\""))
        return false;
    const bool removed = WaitUntil([&] { return Exists(done); }, 20000);
    DeleteFileW(done.c_str());
    // The second test makes the answer depend on the name being gone, not just on the script's
    // end.
    return removed && !Exists(link);
}

bool OverwriteByteAsUnix(const std::wstring& file, long long offset, char value) {
    const std::string path = UnixPath(file);
    // The value goes unquoted into the printf command, where a percent sign, backslash or space
    // would mean something else; letters stand for themselves.
    if (path.empty() || !((value >= 'A' && value <= 'Z') || (value >= 'a' && value <= 'z'))) return false;
    const std::wstring done = file + L".done";
    DeleteFileW(done.c_str());
    // bs=1 makes seek count bytes, so offset 5 replaces the sixth byte. conv=notrunc keeps what
    // follows it, which dd would otherwise cut off. The pipeline's status is dd's, so a failed
    // write leaves no ".done" file.
    const std::wstring script = L"printf " + std::wstring(1, static_cast<wchar_t>(value)) + L" | dd of=" +
                                Quoted(path) + L" bs=1 seek=" + std::to_wstring(offset) +
                                L" conv=notrunc 2>/dev/null && touch " + Quoted(path + ".done");
    if (!RunUnix(L"Z:\\bin\\sh -c \"" + script + L"\"")) return false;
    const bool written = WaitUntil([&] { return Exists(done); }, 20000);
    DeleteFileW(done.c_str());
    return written;
}

LinkFlipper::LinkFlipper(const std::wstring& first, const std::wstring& second, const std::wstring& link)
    : m_stop(link + L".stop"), m_started(link + L".started") {
    const std::string a = UnixPath(first);
    const std::string b = UnixPath(second);
    const std::string to = UnixPath(link);
    if (a.empty() || b.empty() || to.empty()) return;
    const std::string temp = to + ".new";
    // The loop announces itself before its first flip, so Started() can be true while link still
    // has its earlier target.
    const std::wstring loop = L"touch " + Quoted(to + ".started") + L"; while [ ! -e " + Quoted(to + ".stop") +
                              L" ]; do ln -sfn " + Quoted(a) + L" " + Quoted(temp) + L" && mv -Tf " + Quoted(temp) +
                              L" " + Quoted(to) + L"; ln -sfn " + Quoted(b) + L" " + Quoted(temp) + L" && mv -Tf " +
                              Quoted(temp) + L" " + Quoted(to) + L"; done; rm -f " + Quoted(to + ".stop") + L" " +
                              Quoted(to + ".started");
    m_launched = RunUnix(L"Z:\\bin\\sh -c \"" + loop + L"\"");
}

bool LinkFlipper::Started() const { return m_launched && WaitUntil([&] { return Exists(m_started); }, 20000); }

LinkFlipper::~LinkFlipper() {
    if (!m_launched) return;
    // The loop looks only for the file's existence, so an empty one is enough. Waiting afterwards
    // keeps the loop from touching link while its folder is being deleted; declare a LinkFlipper
    // after the ScratchDir that holds its link.
    HANDLE stop = CreateFileW(m_stop.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (stop != INVALID_HANDLE_VALUE) CloseHandle(stop);
    // The loop removes both files as it ends.
    WaitUntil([&] { return !Exists(m_started); }, 20000);
}

}  // namespace testsupport
