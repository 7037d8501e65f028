// startup_probe: times one run of a windowed program from outside, for the
// start-up benchmark (bench/startup_bench.py runs it under Wine).
//
//   startup_probe.exe --class <window class> [options] -- <program> [arguments]
//
// Start: from just before CreateProcessW to the first moment the program's
// top-level window of that class is visible, neither it nor a visible child
// has anything left to paint, and a WM_NULL sent to it has been answered (its
// thread finished the paint and is back in its loop). On the way it notes
// when the window first exists and when it first is visible.
//
// Close: after --settle milliseconds, either a WM_CLOSE posted to the window,
// or (--close-click X,Y) a click at that client point of the window, which
// must bring up a box whose class begins with --box; once the box is painted
// it is answered by closing it. The close time runs from the WM_CLOSE (to the
// window, or to the box) to the end of the process.
//
// Options:
//   --temp <folder>        TEMP and TMP of the program (its logs go there)
//   --settle <ms>          wait between the painted window and the close (1000)
//   --close-click <x>,<y>  close through the window's own close button
//   --box <class prefix>   the box that the close button brings up
//   --lines <path>         lines of this file under --temp at the paint and at the
//                          close (repeatable)
//   --append-lines <n>     time n log lines written in --temp afterwards (200)
//   --timeout <ms>         give up on any one step after this long (60000)
//
// Prints key=value lines (start_clock_ms: the start's moment on the clock of
// QueryPerformanceCounter in milliseconds, for the program's own marks).
// Exit code 0, or 2 for bad arguments, 3 when the program could not be
// started or ended early, 4 when a step timed out (the program is then
// ended).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "tools/startup_bench/child_process.h"
#include "tools/startup_bench/file_lines.h"
#include "tools/startup_bench/probe_clock.h"
#include "tools/startup_bench/process_windows.h"

using namespace startupbench;

namespace {

const int kExitUsage = 2;
const int kExitProgramFailed = 3;
const int kExitTimedOut = 4;

struct Options {
    std::wstring windowClass;
    std::wstring temp;
    DWORD settleMs = 1000;
    bool click = false;
    POINT clickAt = {};
    std::wstring boxPrefix;
    std::vector<std::wstring> lineFiles;
    int appendLines = 200;
    DWORD timeoutMs = 60000;
    std::vector<std::wstring> command;
};

bool ParseOptions(int argc, wchar_t** argv, Options& options)
{
    int i = 1;
    for (; i < argc; ++i) {
        const std::wstring name = argv[i];
        if (name == L"--") {
            ++i;
            break;
        }
        if (i + 1 >= argc) return false;
        const wchar_t* value = argv[++i];
        if (name == L"--class") {
            options.windowClass = value;
        } else if (name == L"--temp") {
            options.temp = value;
        } else if (name == L"--settle") {
            options.settleMs = static_cast<DWORD>(_wtoi(value));
        } else if (name == L"--close-click") {
            options.click = swscanf(value, L"%ld,%ld", &options.clickAt.x, &options.clickAt.y) == 2;
            if (!options.click) return false;
        } else if (name == L"--box") {
            options.boxPrefix = value;
        } else if (name == L"--lines") {
            options.lineFiles.push_back(value);
        } else if (name == L"--append-lines") {
            options.appendLines = _wtoi(value);
        } else if (name == L"--timeout") {
            options.timeoutMs = static_cast<DWORD>(_wtoi(value));
        } else {
            return false;
        }
    }
    for (; i < argc; ++i) options.command.push_back(argv[i]);
    return !options.windowClass.empty() && !options.command.empty() && (!options.click || !options.boxPrefix.empty());
}

// The measured program with its handles, ended on the way out when it still
// runs (a step that timed out or failed).
class Child {
public:
    ~Child()
    {
        if (!m_info.hProcess) return;
        if (WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(m_info.hProcess, 1);
            WaitForSingleObject(m_info.hProcess, 5000);
        }
        CloseHandle(m_info.hThread);
        CloseHandle(m_info.hProcess);
    }
    PROCESS_INFORMATION& Info() { return m_info; }
    bool Ended() const { return WaitForSingleObject(m_info.hProcess, 0) == WAIT_OBJECT_0; }

private:
    PROCESS_INFORMATION m_info = {};
};

enum class Wait { kDone, kEnded, kTimedOut };

// Polls every millisecond until done() holds, the program ends or the time is up.
template <typename Done>
Wait PollUntil(const Child& child, DWORD timeoutMs, Done done)
{
    const double limit = NowMs() + timeoutMs;
    for (;;) {
        if (done()) return Wait::kDone;
        if (child.Ended()) return Wait::kEnded;
        if (NowMs() > limit) return Wait::kTimedOut;
        Sleep(1);
    }
}

// Painted as the header says: nothing left to paint, then the round trip,
// then still nothing left (a paint that invalidated again does not count).
bool Painted(HWND hwnd)
{
    return NothingLeftToPaint(hwnd) && MessageRoundTrip(hwnd, 10000) && NothingLeftToPaint(hwnd);
}

int Failed(Wait wait, const char* step)
{
    if (wait == Wait::kTimedOut) {
        std::fprintf(stderr, "startup_probe: timed out waiting for %s\n", step);
        return kExitTimedOut;
    }
    std::fprintf(stderr, "startup_probe: the program ended before %s\n", step);
    return kExitProgramFailed;
}

std::wstring UnderTemp(const Options& options, const std::wstring& relative)
{
    std::wstring path = options.temp;
    if (!path.empty() && path.back() != L'\\') path.push_back(L'\\');
    return path + relative;
}

void ClickAt(HWND hwnd, POINT client)
{
    POINT screen = client;
    ClientToScreen(hwnd, &screen);
    SetCursorPos(screen.x, screen.y);
    const LPARAM at = MAKELPARAM(client.x, client.y);
    // Posted, not sent: the click opens a modal box inside its handler.
    PostMessageW(hwnd, WM_MOUSEMOVE, 0, at);
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: startup_probe --class <window class> [--temp <folder>] [--settle <ms>]\n"
                     "       [--close-click <x>,<y> --box <class prefix>] [--lines <path>]... [--append-lines <n>]\n"
                     "       [--timeout <ms>] -- <program> [arguments]\n");
        return kExitUsage;
    }

    Child child;
    const double start = NowMs();
    if (!StartChild(JoinCommandLine(options.command), options.temp, child.Info())) return kExitProgramFailed;
    const DWORD pid = child.Info().dwProcessId;

    HWND window = nullptr;
    double created = -1, visible = -1;
    Wait wait = PollUntil(child, options.timeoutMs, [&] {
        if (!window) window = FindProcessWindow(pid, options.windowClass, false, false);
        if (!window) return false;
        if (created < 0) created = NowMs() - start;
        if (!IsWindowVisible(window)) return false;
        if (visible < 0) visible = NowMs() - start;
        return Painted(window);
    });
    if (wait != Wait::kDone) return Failed(wait, "the painted window");
    const double painted = NowMs() - start;
    // Read at once: the logs go on growing while the program runs.
    std::vector<long> linesAtPaint;
    for (const std::wstring& file : options.lineFiles) linesAtPaint.push_back(CountLines(UnderTemp(options, file)));

    RECT frame = {};
    GetWindowRect(window, &frame);
    std::printf("start_clock_ms=%.3f\n", start);
    std::printf("start_created_ms=%.2f\nstart_visible_ms=%.2f\nstart_painted_ms=%.2f\n", created, visible, painted);
    std::printf("window_width=%ld\nwindow_height=%ld\n", frame.right - frame.left, frame.bottom - frame.top);
    for (size_t i = 0; i < options.lineFiles.size(); ++i)
        std::printf("lines_at_paint %ls=%ld\n", options.lineFiles[i].c_str(), linesAtPaint[i]);
    std::fflush(stdout);

    Sleep(options.settleMs);
    HWND closeTarget = window;
    if (options.click) {
        const double clicked = NowMs();
        ClickAt(window, options.clickAt);
        HWND box = nullptr;
        wait = PollUntil(child, options.timeoutMs, [&] {
            if (!box) box = FindProcessWindow(pid, options.boxPrefix, true, true);
            return box && Painted(box);
        });
        if (wait != Wait::kDone) return Failed(wait, "the close button's box");
        std::printf("close_click_to_box_ms=%.2f\n", NowMs() - clicked);
        closeTarget = box;
    }
    for (const std::wstring& file : options.lineFiles)
        std::printf("lines_at_close %ls=%ld\n", file.c_str(), CountLines(UnderTemp(options, file)));
    std::fflush(stdout);
    const double closing = NowMs();
    PostMessageW(closeTarget, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(child.Info().hProcess, options.timeoutMs) != WAIT_OBJECT_0)
        return Failed(Wait::kTimedOut, "the end of the program");
    const double closed = NowMs() - closing;
    DWORD exitCode = 0;
    GetExitCodeProcess(child.Info().hProcess, &exitCode);
    std::printf("close_ms=%.2f\nexit_code=%ld\n", closed, static_cast<long>(exitCode));
    if (!options.temp.empty() && options.appendLines > 0)
        std::printf("line_append_ms=%.4f\n", TimeLineAppends(options.temp, options.appendLines));
    return 0;
}
