#pragma once
// One start of the installer's real windows for a scenario: the window test
// driver in a child process with a TEMP of its own and an autopilot script,
// on a world of the substitute. The autopilot's pictures are kept under
// <build>/pictures/scenarios/<name>/ once the run has ended.
#include <string>
#include <vector>

#include "tests/support/run_world.h"
#include "tests/support/test_paths.h"

namespace scenariotest {

// A user's first steps on the start page: the install folder chosen in the
// settings area, the run folder's own.
extern const char kChooseFolder[];

class WindowRun {
public:
    explicit WindowRun(const runtest::RunWorld& world) : m_world(world) {}

    // Starts the driver with the script and the driver's further options;
    // the caller waits for it or ends it.
    runtest::DriverProcess Start(const std::string& script, const std::vector<std::wstring>& options = {});
    // Starts it, waits for its end and keeps its pictures; its exit code.
    int Run(const std::string& script, const std::string& pictures, const std::vector<std::wstring>& options = {});
    // The names of the pictures the last Run kept.
    const std::vector<std::wstring>& Pictures() const { return m_pictures; }

    // The installer's program log, and what to show when a run went wrong.
    std::string ProgramLog(const wchar_t* name = L"vqIXO.log") const;
    std::string Explain() const;
    const std::wstring& Temp() const { return m_temp.Path(); }

private:
    const runtest::RunWorld& m_world;
    testsupport::ScratchDir m_temp;
    std::vector<std::wstring> m_pictures;
};

}  // namespace scenariotest
