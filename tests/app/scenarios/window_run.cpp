/*
 * Turns a script into one run of the window driver: Start packs it into the launch as an autopilot
 * option, and Run adds the wait and the keeping of pictures. Repeated starts share this object's
 * TEMP folder, so a later one finds what an earlier one left there.
 */
#include "tests/app/scenarios/window_run.h"

namespace scenariotest {

namespace {

const DWORD kRunTimeoutMs = 180000;

}  // namespace

const char kChooseFolder[] = "wait page start\nclick btn_settings\nclick btn_select_dir\npick\n";

runtest::DriverProcess WindowRun::Start(const std::string& script, const std::vector<std::wstring>& options)
{
    runtest::DriverLaunch launch;
    launch.driver = runtest::Driver::kWindows;
    launch.temp = m_temp.Path();
    launch.options = options;
    launch.options.push_back(m_world.AutopilotOption(script));
    return m_world.Start(launch);
}

int WindowRun::Run(const std::string& script, const std::string& pictures, const std::vector<std::wstring>& options)
{
    runtest::DriverProcess driver = Start(script, options);
    // A driver that never started gives -1, so a check for 0 fails; the pictures are kept either
    // way.
    const int code = driver.Started() ? driver.Wait(kRunTimeoutMs) : -1;
    m_pictures = m_world.KeepPictures("scenarios/" + pictures);
    return code;
}

std::string WindowRun::ProgramLog(const wchar_t* name) const
{
    return testsupport::ReadFileBytes(m_temp.Path() + L"Talvenor\\IXO\\" + name);
}

std::string WindowRun::Explain() const
{
    return "autopilot:\n" + m_world.AutopilotLog() + "program log:\n" + ProgramLog();
}

}  // namespace scenariotest
