/*
 * Plays a script of steps against the installer's windows from a thread of its own, keeping a log
 * and numbered pictures. Each round first observes the windows, recording, picturing and answering
 * new ones, then tries the current step once; a step that is not yet met is tried again next round
 * until its time limit. The observation feeds the steps, since a box is answered only after its
 * picture has been attempted. Start comes first, and Finish stops the thread before judging which
 * steps are left.
 */
#include "tools/window_run/autopilot.h"

#include <process.h>

#include <cstdio>
#include <set>

#include "foundation/system/text_convert.h"
#include "tools/window_kit/folder_picker.h"
#include "tools/window_run/installer_windows.h"

namespace {

// The pause between two rounds of the thread, and between two looks for the answer to a screen
// shot request.
const DWORD kPollMs = 50;
// The thread's last round after the installer ended: a call into a window
// whose thread has stopped pumping waits up to its own time-out.
const DWORD kFinishWaitMs = 10000;
// A box that is still there this long after its button was clicked is
// clicked again (the first click may have come while it was being shown).
const ULONGLONG kReclickMs = 3000;
// Typed characters reach the control this long after the click that gave it the focus.
const ULONGLONG kFocusMs = 300;
// A screen shot waits this long for the window to reach the screen once it
// has painted (the compositing manager draws it on its next frame), and at
// most the second figure for the shot taker, which starts a program per shot.
const DWORD kScreenSettleMs = 250;
const ULONGLONG kScreenShotWaitMs = 20000;
const wchar_t kSystemBox[] = L"#32770";
// Windows of this class are pictured, but their closing is not logged and the failure picture
// passes over them.
const wchar_t kMask[] = L"ixo_mask";

// The filter for observing windows and for the failure picture. A name shorter than four
// characters just compares unequal to the prefix.
bool IsInstallerClass(const std::wstring& name)
{
    return name == kMainWindowClass || name.compare(0, 4, L"ixo_") == 0 || name == kSystemBox;
}

std::string Utf8(const std::wstring& text)
{
    return WideToUtf8(text);
}

// A window class as part of a file name.
std::wstring FileLabel(const std::wstring& className)
{
    // Keeps the "#" of the system class name out of file names.
    return className == kSystemBox ? std::wstring(L"system_box") : className;
}

POINT Centre(const RECT& rc)
{
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// Where a step comes from, for the log.
std::string ScriptLine(const AutopilotStep& step)
{
    return step.line > 0 ? "line " + std::to_string(step.line) : std::string("default script");
}

// The log's last line: the status the driver returns, and the installer's
// own exit code where the driver returns another.
std::string EndLine(int status, int installerExit)
{
    std::string line = "end, exit code " + std::to_string(status);
    if (status != installerExit) line += " (the installer exited with " + std::to_string(installerExit) + ")";
    return line;
}

// The length test comes first, as the subtraction would wrap around for a tail longer than the
// text. An empty tail matches any text.
bool EndsWith(const std::wstring& text, const std::wstring& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

Autopilot::Autopilot(const std::wstring& folder, const std::wstring& installFolder, std::vector<AutopilotStep> steps,
                     const std::string& scriptName)
    : m_folder(folder), m_installFolder(installFolder), m_steps(std::move(steps)), m_scriptName(scriptName)
{
    // File names are appended directly, so the folder has to end in a backslash. An empty folder
    // stays empty, which makes the names relative to the current directory.
    if (!m_folder.empty() && m_folder.back() != L'\\') m_folder += L'\\';
}

Autopilot::~Autopilot()
{
    // Closing the handle does not stop the thread, which works on this object through a raw
    // pointer, so the object has to outlive it.
    if (m_thread) CloseHandle(m_thread);
}

// The order matters: the clock is set before the first log line, which is stamped relative to it,
// and the thread starts last, when the folder and the log are in place. A pictures folder that
// already exists is accepted. Failures here go to stderr.
bool Autopilot::Start()
{
    m_started = GetTickCount64();
    const std::wstring pictures = m_folder + L"pictures";
    if (!CreateDirectoryW(pictures.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        std::fprintf(stderr, "window_run: cannot make the pictures folder %s\n", Utf8(pictures).c_str());
        return false;
    }
    const std::wstring log = m_folder + L"autopilot.log";
    // Mode "wb" empties a log left by an earlier run and proves the file can be written; Log then
    // appends line by line.
    FILE* file = _wfopen(log.c_str(), L"wb");
    if (file == nullptr) {
        std::fprintf(stderr, "window_run: cannot write %s\n", Utf8(log).c_str());
        return false;
    }
    fclose(file);
    Log("autopilot, script " + m_scriptName + ", " + std::to_string(m_steps.size()) + " steps");
    // The thread uses the C runtime, hence _beginthreadex, which returns 0 on failure, so the null
    // test below holds.
    m_thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &Autopilot::ThreadProc, this, 0, nullptr));
    if (!m_thread) {
        std::fprintf(stderr, "window_run: cannot start the autopilot\n");
        return false;
    }
    return true;
}

// Raises the flag that ends the thread's loop and waits for the thread, so that the step state is
// read below with nobody else changing it. If the wait times out, that state is left untouched and
// the run counts as failed. Otherwise the installer's own exit code is returned, unless a step
// that needed the installer is still open.
int Autopilot::Finish(int exitCode)
{
    m_ended = true;
    if (m_thread && WaitForSingleObject(m_thread, kFinishWaitMs) != WAIT_OBJECT_0) {
        Log("the autopilot did not stop within " + std::to_string(kFinishWaitMs / 1000) +
            " s of the installer's end (a window it asked does not answer)");
        Log(EndLine(kAutopilotFailed, exitCode));
        return kAutopilotFailed;
    }
    // A box answered in the thread's last round may have ended the run
    // before the thread saw it close.
    if (m_next < m_steps.size() && m_phase == 2 &&
        (m_steps[m_next].kind == AutopilotStep::kAnswer || m_steps[m_next].kind == AutopilotStep::kPick) &&
        (!IsWindow(m_stepWindow) || !IsWindowVisible(m_stepWindow))) {
        ++m_next;
    }
    // Only waits for the end may be left.
    bool done = true;
    // With kOn and then kWaitEnd left, the run is done; with kOn and then kClick left, it fails
    // and the log names the click. Steps after the first kWaitEnd are not looked at.
    for (size_t i = m_next; i < m_steps.size(); ++i) {
        if (m_steps[i].kind == AutopilotStep::kWaitEnd) break;
        if (m_steps[i].kind == AutopilotStep::kOn) continue;
        Log("the installer ended before step " + std::to_string(i + 1) + " (" + ScriptLine(m_steps[i]) +
            "): " + DescribeStep(m_steps[i]));
        done = false;
        break;
    }
    // The second test avoids repeating the line when Run has already passed the last step and
    // logged it.
    if (done && m_next < m_steps.size()) Log("script done");
    const int status = done ? exitCode : kAutopilotFailed;
    Log(EndLine(status, exitCode));
    return status;
}

unsigned __stdcall Autopilot::ThreadProc(void* self)
{
    static_cast<Autopilot*>(self)->Run();
    return 0;
}

// Phase 0 means the step has not been announced, 1 that it is being tried; TryStep uses higher
// phases for steps that need several rounds. The time limit counts from m_stepStarted, which is
// set when the previous step ends, so changes of phase do not extend it. A limit of 0 means no
// limit.
void Autopilot::Run()
{
    m_stepStarted = GetTickCount64();
    while (!m_ended) {
        Observe();
        // The flag is tested again because observing can take long, for instance while a screen
        // shot is awaited, and the installer may have ended meanwhile.
        if (m_next < m_steps.size() && !m_ended) {
            const AutopilotStep& step = m_steps[m_next];
            if (m_phase == 0) {
                Log("step " + std::to_string(m_next + 1) + ": " + DescribeStep(step));
                m_phase = 1;
                m_phaseAt = GetTickCount64();
                // Forgets the previous step's window, so that a step never takes it for its own.
                m_stepWindow = nullptr;
            }
            std::string pending;
            std::string failure;
            if (TryStep(step, pending, failure)) {
                ++m_next;
                m_phase = 0;
                m_stepStarted = GetTickCount64();
                if (m_next == m_steps.size()) Log("script done");
            } else if (!failure.empty()) {
                // A failure ends the run at once, whereas a pending reason is only reported when
                // the limit runs out.
                Fail(step, failure);
            } else if (step.limitMs > 0 && GetTickCount64() - m_stepStarted > step.limitMs && !m_ended) {
                Fail(step, "gave up after " + std::to_string(step.limitMs / 1000) + " s waiting for " +
                               DescribeWait(step) + (pending.empty() ? std::string() : "; " + pending));
            }
        }
        // The rounds go on after the last step: windows are still logged and standing answers
        // still given until Finish sets the flag.
        Sleep(kPollMs);
    }
}

// Compares the windows listed now with the records in m_seen, which are keyed by handle, and logs,
// pictures or answers only what changed.
void Autopilot::Observe()
{
    std::set<HWND> present;
    for (const InstallerWindow& window : ListInstallerWindows()) {
        if (!IsInstallerClass(window.className)) continue;
        present.insert(window.hwnd);
        Seen& seen = m_seen[window.hwnd];
        // The lookup above creates a missing record; its empty class name is what marks the window
        // as new.
        const bool first = seen.className.empty();
        seen.className = window.className;
        if (window.className == kMainWindowClass) {
            if (first || seen.visible != window.visible) Log(window.visible ? "main window shown" : "main window hidden");
            seen.visible = window.visible;
            std::wstring page;
            // A hidden window, or one whose page cannot be read, leaves the recorded page alone,
            // so a page is pictured once per change and not once per round.
            if (!window.visible || !ReadPage(window.hwnd, page) || page == seen.page) continue;
            seen.page = page;
            // The empty page was recorded just above, so going from a page to none and back to it
            // logs and pictures it again.
            if (page.empty()) continue;
            Log("page " + Utf8(page));
            Picture(window.hwnd, L"page-" + page);
            continue;
        }
        if (!window.visible) {
            if (seen.visible && window.className != kMask) Log(Utf8(window.className) + " closed");
            seen.visible = false;
            continue;
        }
        // The pictured mark survives hiding, so the same handle shown again gets neither a second
        // log line nor a second picture.
        if (!seen.visible && !seen.pictured) {
            Log(window.className == kSystemBox ? "box #32770 " + Utf8(ReadSystemBoxText(window.hwnd))
                                               : (window.className == kMask ? "window " : "box ") + Utf8(window.className));
            // A system box gives "box-system_box" and the mask "ixo_mask"; Picture adds the number
            // and the extension.
            Picture(window.hwnd, (window.className == kMask ? L"" : L"box-") + FileLabel(window.className));
            // Set even when the picture could not be taken, because steps wait for this mark and
            // would otherwise be stuck.
            seen.pictured = true;
        }
        seen.visible = true;
        const auto rule = m_answers.find(window.className);
        // A rule is tried every round until its click has been sent, then not again for this
        // handle. It comes after the picture, as the click may close the box.
        if (rule != m_answers.end() && !seen.answered) {
            std::string pending;
            if (Answer(window.hwnd, rule->second, pending)) {
                seen.answered = true;
                Log("answered " + Utf8(window.className) + " with " + Utf8(rule->second));
            }
        }
    }
    // Windows can reuse a handle, so records of vanished windows are dropped; a stale one would
    // make a new window pass for pictured. Taking the iterator that erase returns keeps the loop
    // valid.
    for (auto it = m_seen.begin(); it != m_seen.end();) {
        if (present.count(it->first)) {
            ++it;
            continue;
        }
        // A window seen hidden earlier has visible false and its closing already logged, so the
        // line is not repeated.
        if (it->second.visible && it->second.className != kMask && it->second.className != kMainWindowClass)
            Log(Utf8(it->second.className) + " closed");
        it = m_seen.erase(it);
    }
}

// Makes one attempt and returns without waiting for the step's outcome. True means the step is
// done; false with pending text means try again next round; failure is set only for a kind the
// switch does not know. Typing, answering and picking spread over several rounds by advancing
// m_phase.
bool Autopilot::TryStep(const AutopilotStep& step, std::string& pending, std::string& failure)
{
    const ULONGLONG now = GetTickCount64();
    switch (step.kind) {
    case AutopilotStep::kClick: {
        const HWND hwnd = step.window == kMainWindowClass ? MainWindow() : FindShown(step.window);
        // A box has to be pictured before it is clicked, or the click could close it before its
        // picture exists. The main window is exempt, since its pictures are taken per page.
        if (!hwnd || (step.window != kMainWindowClass && !Pictured(hwnd))) {
            pending = "no window " + Utf8(step.window);
            return false;
        }
        // The step ends once the click has been sent; its effect is left for later steps to wait
        // for.
        return ClickControl(hwnd, step.control, pending);
    }
    case AutopilotStep::kType: {
        // Typing takes three phases: click the control for the focus, post the characters after a
        // pause, then read the control until the text has arrived.
        if (m_phase == 1) {
            m_stepWindow = step.window == kMainWindowClass ? MainWindow() : FindShown(step.window);
            if (!m_stepWindow || (step.window != kMainWindowClass && !Pictured(m_stepWindow))) {
                pending = "no window " + Utf8(step.window);
                return false;
            }
            if (!ClickControl(m_stepWindow, step.control, pending)) return false;
            m_phase = 2;
            m_phaseAt = now;
            return false;
        }
        if (m_phase == 2) {
            if (now - m_phaseAt < kFocusMs) return false;
            GUITHREADINFO gui = {};
            gui.cbSize = sizeof(gui);
            const DWORD thread = GetWindowThreadProcessId(m_stepWindow, nullptr);
            // The focus may be on a child window, which then has to get the characters; without a
            // focus window they go to the step's window itself.
            const HWND target = GetGUIThreadInfo(thread, &gui) && gui.hwndFocus ? gui.hwndFocus : m_stepWindow;
            // Posting only queues the characters, which is why the next phase reads the control
            // back. They are sent once and not repeated.
            for (wchar_t ch : step.text) PostMessageW(target, WM_CHAR, ch, 1);
            m_phase = 3;
            return false;
        }
        ControlView view;
        if (!ReadControl(m_stepWindow, step.control, view)) {
            pending = "the window does not answer";
            return false;
        }
        // Only the end is compared, because the control may have held text before: "ab" with "cd"
        // typed gives "abcd" and passes.
        if (EndsWith(view.text, step.text)) return true;
        pending = "the control holds \"" + Utf8(view.text) + "\"";
        return false;
    }
    case AutopilotStep::kAnswer: {
        if (m_phase == 1) {
            const HWND box = FindShown(step.window);
            if (!box || !Pictured(box)) {
                pending = "no box " + Utf8(step.window);
                return false;
            }
            if (!Answer(box, step.control, pending)) return false;
            m_stepWindow = box;
            m_phase = 2;
            m_phaseAt = now;
            return false;
        }
        // A hidden box counts as answered just like a destroyed one.
        if (!IsWindow(m_stepWindow) || !IsWindowVisible(m_stepWindow)) return true;
        // Going back to phase 1 looks the box up afresh and clicks it again in a later round. The
        // step's own clock keeps running, so repeated clicks still end at its limit.
        if (now - m_phaseAt > kReclickMs) {
            Log("the box is still there; clicking again");
            m_phase = 1;
        }
        pending = "the box stays open";
        return false;
    }
    case AutopilotStep::kOn:
        // Only stores the rule, replacing an earlier one for the same class; Observe applies it
        // from the next round on, also to a box that is already open and unanswered.
        m_answers[step.window] = step.control;
        return true;
    case AutopilotStep::kPick: {
        const std::wstring folder = step.text.empty() ? m_installFolder : step.text;
        if (m_phase == 1) {
            HWND picker = nullptr;
            for (const InstallerWindow& window : ListInstallerWindows()) {
                // Other system boxes share this class, so the folder tree is what tells a picker
                // apart.
                if (window.visible && window.className == kSystemBox && windowkit::FolderPickerTree(window.hwnd)) picker = window.hwnd;
            }
            if (!picker || !Pictured(picker)) {
                pending = "no folder picker";
                return false;
            }
            if (!windowkit::SelectPickerFolder(picker, folder)) {
                pending = "the picker does not show " + Utf8(folder);
                return false;
            }
            // The picker with the folder chosen, as the user sees it before
            // OK, for the run command's pictures of the screen (a run that
            // keeps to the windows' own pictures goes on at once).
            if (m_screenShots && m_stepWindow != picker) Picture(picker, L"folder_picker");
            // Set before the answer is tried, so that a retry with the same picker does not
            // picture it again.
            m_stepWindow = picker;
            if (!Answer(picker, L"OK", pending)) return false;
            Log("picked " + Utf8(folder));
            m_stepWindow = picker;
            m_phase = 2;
            return false;
        }
        if (!IsWindow(m_stepWindow) || !IsWindowVisible(m_stepWindow)) return true;
        pending = "the picker stays open";
        return false;
    }
    case AutopilotStep::kWaitPage: {
        const HWND main = MainWindow();
        std::wstring page;
        if (main && ReadPage(main, page) && page == step.control) return true;
        pending = !main ? "no main window" : page.empty() ? "no page is shown" : "the page is \"" + Utf8(page) + "\"";
        return false;
    }
    case AutopilotStep::kWaitBox:
        if (FindShown(step.window)) return true;
        pending = "no box " + Utf8(step.window);
        return false;
    case AutopilotStep::kWaitProgress: {
        const HWND main = MainWindow();
        int percent = -1;
        // Reaching or passing the target counts, as progress can jump between two rounds: for a
        // target of 50, readings of 48 and then 53 pass at 53.
        if (main && ReadProgressPercent(main, percent) && percent >= step.number) {
            Log("progress " + std::to_string(percent) + "%");
            return true;
        }
        pending = "progress " + std::to_string(percent) + "%";
        return false;
    }
    case AutopilotStep::kWaitOffer: {
        const HWND main = MainWindow();
        int type = 0;
        if (!main || !ReadOfferType(main, type)) {
            pending = !main ? "no main window" : "the main window does not answer";
            return false;
        }
        if (type == step.number) {
            Log("offer type " + std::to_string(type));
            return true;
        }
        pending = type == 0 ? std::string("the window knows no offer yet")
                            : "the window knows an offer of type " + std::to_string(type);
        return false;
    }
    // Never succeeds by itself: it holds the script here until the installer ends, and Finish then
    // accepts it as done.
    case AutopilotStep::kWaitEnd:
        pending = "the installer runs";
        return false;
    case AutopilotStep::kShot: {
        const HWND hwnd = FindShown(step.window);
        if (!hwnd) {
            pending = "no window " + Utf8(step.window) + " shown";
            return false;
        }
        // An empty name means the picture failed, so the step is tried again, under the next
        // number.
        return !Picture(hwnd, step.control).empty();
    }
    case AutopilotStep::kClose: {
        const HWND main = MainWindow();
        if (!main || !IsWindowVisible(main)) {
            pending = "no main window shown";
            return false;
        }
        // SC_CLOSE is the command a title bar's close button sends. It is posted, so this thread
        // does not wait while the window handles it, for instance by showing a question.
        PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    }
    case AutopilotStep::kSleep:
        // Checked once per round, so the sleep ends at the first round at or after the requested
        // milliseconds.
        return now - m_stepStarted >= static_cast<ULONGLONG>(step.number);
    }
    failure = "unknown step";
    return false;
}

// Logs the reason, pictures the first visible installer window and ends the whole process. The
// closing log line has to come before TerminateProcess, after which no destructor or further code
// of this process runs.
void Autopilot::Fail(const AutopilotStep& step, const std::string& reason)
{
    Log("step " + std::to_string(m_next + 1) + " (" + ScriptLine(step) + ") failed: " + DescribeStep(step) + ": " +
        reason);
    for (const InstallerWindow& window : ListInstallerWindows()) {
        if (window.visible && IsInstallerClass(window.className) && window.className != kMask) {
            Picture(window.hwnd, L"failure");
            break;
        }
    }
    Log("end, exit code " + std::to_string(kAutopilotFailed) + " (the autopilot failed)");
    TerminateProcess(GetCurrentProcess(), kAutopilotFailed);
}

// The file is opened and closed for each line, so the lines written so far survive the process
// being terminated. 12345 ms after the start, the stamp reads "[  12.345] ".
void Autopilot::Log(const std::string& text)
{
    char stamp[32];
    std::snprintf(stamp, sizeof(stamp), "[%8.3f] ", static_cast<double>(GetTickCount64() - m_started) / 1000.0);
    const std::string line = stamp + text + "\n";
    FILE* file = _wfopen((m_folder + L"autopilot.log").c_str(), L"ab");
    if (file != nullptr) {
        fwrite(line.data(), 1, line.size(), file);
        fclose(file);
    }
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

// Returns the file name, or an empty string on failure. The number is used up either way, so a
// failed picture leaves a gap: the third attempt for "failure" would be "03-failure.png".
std::wstring Autopilot::Picture(HWND hwnd, const std::wstring& what)
{
    wchar_t number[8];
    std::swprintf(number, 8, L"%02d-", ++m_pictures);
    const std::wstring name = number + what + L".png";
    int width = 0;
    int height = 0;
    wchar_t className[64] = {};
    GetClassNameW(hwnd, className, 64);
    // Not what the pointer, resting where the last click left it, calls up.
    ParkPointer(hwnd);
    if (!SaveWindowPicture(hwnd, m_folder + L"pictures\\" + name, wcscmp(className, kMask) == 0, width, height)) {
        Log("picture " + Utf8(name) + " could not be taken");
        return std::wstring();
    }
    Log("picture " + Utf8(name) + " (" + std::to_string(width) + "x" + std::to_string(height) + ")");
    // Drops the four characters of ".png", so that the screen shot shares the picture's number and
    // name.
    if (m_screenShots) ScreenShot(hwnd, name.substr(0, name.size() - 4));
    return name;
}

// Asks another program for the shot through files: a request holding the window's rectangle is put
// in the pictures folder, its disappearance is the answer, and the picture beside it is the
// result. The calling thread is held up meanwhile, so no windows are observed during the wait.
void Autopilot::ScreenShot(HWND hwnd, const std::wstring& base)
{
    // What is left to paint is painted now, on the window's own thread.
    CallOnWindowThread(
        hwnd,
        [hwnd] {
            UpdateWindow(hwnd);
            GdiFlush();
        },
        3000);
    Sleep(kScreenSettleMs);
    RECT rc = {};
    GetWindowRect(hwnd, &rc);
    const std::wstring request = m_folder + L"pictures\\" + base + L".screen.request";
    // Written as left, top, width, height: a window from 100, 50 to 500, 350 gives "100 50 400
    // 300".
    const std::string rectangle = std::to_string(rc.left) + " " + std::to_string(rc.top) + " " +
                                  std::to_string(rc.right - rc.left) + " " + std::to_string(rc.bottom - rc.top) + "\n";
    FILE* file = _wfopen((request + L".part").c_str(), L"wb");
    const bool written = file != nullptr && fwrite(rectangle.data(), 1, rectangle.size(), file) == rectangle.size();
    if (file != nullptr) fclose(file);
    // The taker only sees a complete request.
    if (!written || !MoveFileExW((request + L".part").c_str(), request.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        Log("screen shot " + Utf8(base) + " could not be asked for (" + Utf8(request) + ")");
        return;
    }
    const ULONGLONG asked = GetTickCount64();
    while (GetFileAttributesW(request.c_str()) != INVALID_FILE_ATTRIBUTES) {
        if (GetTickCount64() - asked > kScreenShotWaitMs) {
            // The request is withdrawn, so that a taker starting late does not find it.
            DeleteFileW(request.c_str());
            Log("screen shot " + Utf8(base) + " not taken: no shot taker answered within " +
                std::to_string(kScreenShotWaitMs / 1000) + " s");
            return;
        }
        Sleep(kPollMs);
    }
    const std::wstring screen = base + L".screen.png";
    // The vanished request only says that the taker is through; whether there is a picture shows
    // in the file itself.
    const bool taken = GetFileAttributesW((m_folder + L"pictures\\" + screen).c_str()) != INVALID_FILE_ATTRIBUTES;
    Log(taken ? "screen " + Utf8(screen) : "screen shot " + Utf8(base) + " failed (the shot taker made no picture)");
}

bool Autopilot::Pictured(HWND hwnd) const
{
    // Uses find because indexing would add an empty record, which Observe would take for a new
    // window.
    const auto seen = m_seen.find(hwnd);
    return seen != m_seen.end() && seen->second.pictured;
}

// Lists the windows anew on each call, since a handle kept from an earlier round may be gone. With
// several matches the first listed wins.
HWND Autopilot::FindShown(const std::wstring& className) const
{
    for (const InstallerWindow& window : ListInstallerWindows()) {
        if (window.visible && window.className == className) return window.hwnd;
    }
    return nullptr;
}

// Finds a hidden main window too; callers that need it on screen test that themselves.
HWND Autopilot::MainWindow() const
{
    for (const InstallerWindow& window : ListInstallerWindows()) {
        if (window.className == kMainWindowClass) return window.hwnd;
    }
    return nullptr;
}

// Checks everything that could make the click miss and puts the first obstacle into pending, so
// that the caller can try again next round. True means the click was sent, not that the control
// reacted.
bool Autopilot::ClickControl(HWND hwnd, const std::wstring& control, std::string& pending)
{
    if (!IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd)) {
        pending = "the window is hidden or disabled";
        return false;
    }
    ControlView view;
    if (!ReadControl(hwnd, control, view)) {
        pending = "the window does not answer";
        return false;
    }
    if (!view.found || !view.visible || !view.enabled || IsRectEmpty(&view.rect)) {
        pending = !view.found ? "no control " + Utf8(control) : "the control is hidden or disabled";
        return false;
    }
    // What lies outside the window (an area not yet unfolded) cannot be clicked.
    RECT client = {};
    GetClientRect(hwnd, &client);
    const POINT centre = Centre(view.rect);
    // In a client area 400 high, a control from 380 to 460 has its centre at 420 and is refused.
    // The right and bottom edges count as outside.
    if (!PtInRect(&client, centre)) {
        pending = "the control lies outside the window";
        return false;
    }
    ClickAt(hwnd, centre);
    return true;
}

// System boxes have real button windows that are looked up by text; the other boxes are asked for
// the control's position through ClickControl.
bool Autopilot::Answer(HWND box, const std::wstring& control, std::string& pending)
{
    wchar_t name[64] = {};
    GetClassNameW(box, name, 64);
    if (wcscmp(name, kSystemBox) != 0) return ClickControl(box, control, pending);
    const HWND button = FindSystemBoxButton(box, control);
    if (!button || !IsWindowEnabled(box)) {
        pending = "no button \"" + Utf8(control) + "\"";
        return false;
    }
    RECT rc = {};
    // The click goes to the button's own window, so the point is relative to the button: 80 x 24
    // gives 40, 12.
    GetClientRect(button, &rc);
    ClickAt(button, Centre(rc));
    return true;
}
