#pragma once
// The autopilot of the window test driver: a thread of the driver's process
// that uses the installer's windows as a person would, following a script
// (autopilot_script.h). Windows of another process cannot be captured or
// inspected reliably under Wine, so it runs beside the installer, finds the
// windows by class among this process's top-level windows, reads their
// controls on the windows' own threads and clicks with posted mouse messages.
//
// Whatever the script says, it watches the run: every page of the main window
// and every box it shows is logged and pictured once when it appears, and
// boxes the script answers with "on" are answered. It writes, in its folder:
//   autopilot.log          one line per thing done or seen, with the time
//                          since the start in seconds; also on stdout
//   pictures\NN-<what>.png one picture per page, box and "shot", numbered
//                          (and the screen with it, see TakeScreenShots)
// A step that cannot be done within its limit ends the process with
// kAutopilotFailed after a last picture.
#include <windows.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "tools/window_run/autopilot_script.h"

class Autopilot {
public:
    static const int kAutopilotFailed = 3;

    // folder: where the log and the pictures go; installFolder: what "pick"
    // without a folder picks.
    Autopilot(const std::wstring& folder, const std::wstring& installFolder, std::vector<AutopilotStep> steps,
              const std::string& scriptName);
    ~Autopilot();
    Autopilot(const Autopilot&) = delete;
    Autopilot& operator=(const Autopilot&) = delete;

    // Before Start: with every picture, also ask for a picture of the whole
    // screen, which the run command's shot taker makes outside Wine
    // (tools/run_world/screen_shots.py): what a person sees, blended by the
    // display's compositing manager. The request is the file
    // pictures\NN-<what>.screen.request holding the window's screen
    // rectangle ("left top width height"); the taker writes
    // NN-<what>.screen.png (the screen) and NN-<what>.window.png (the
    // window's part of it), then removes the request.
    void TakeScreenShots() { m_screenShots = true; }

    // Starts the thread; false (with the reason on stderr) when its files
    // cannot be written.
    bool Start();
    // The installer has ended with exitCode: the thread stops. Returns
    // exitCode, or kAutopilotFailed when the script was not done by then or
    // the thread did not stop; the log's last line names what it returns
    // (and the installer's exit code when that differs).
    int Finish(int exitCode);

private:
    struct Seen {
        std::wstring className;
        bool visible = false;
        std::wstring page;
        bool pictured = false;
        bool answered = false;
    };

    static unsigned __stdcall ThreadProc(void* self);
    void Run();
    void Observe();
    // One attempt at the current step: true when it is done; otherwise what
    // it waits for in pending, or a reason in failure, which ends the run.
    bool TryStep(const AutopilotStep& step, std::string& pending, std::string& failure);
    void Fail(const AutopilotStep& step, const std::string& reason);

    void Log(const std::string& text);
    std::wstring Picture(HWND hwnd, const std::wstring& what);
    // The whole screen with the window painted, as the picture named base.
    void ScreenShot(HWND hwnd, const std::wstring& base);
    HWND FindShown(const std::wstring& className) const;
    // Whether the box has been seen, logged and pictured: no step acts on a
    // box before that.
    bool Pictured(HWND hwnd) const;
    HWND MainWindow() const;
    bool ClickControl(HWND hwnd, const std::wstring& control, std::string& pending);
    bool Answer(HWND box, const std::wstring& control, std::string& pending);

    std::wstring m_folder;
    std::wstring m_installFolder;
    std::vector<AutopilotStep> m_steps;
    std::string m_scriptName;
    ULONGLONG m_started = 0;
    HANDLE m_thread = nullptr;
    std::atomic<bool> m_ended{false};
    std::atomic<bool> m_done{false};  // every step done
    int m_pictures = 0;
    bool m_screenShots = false;

    // The thread's own state.
    std::map<HWND, Seen> m_seen;
    std::map<std::wstring, std::wstring> m_answers;  // class -> control ("on")
    size_t m_next = 0;
    ULONGLONG m_stepStarted = 0;
    int m_phase = 0;  // within a step: 0 not begun
    HWND m_stepWindow = nullptr;
    ULONGLONG m_phaseAt = 0;
};
