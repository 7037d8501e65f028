/*
 * Puts two recorders in place of the installer's shell functions for the whole run. Static
 * initialisation registers a gtest environment whose SetUp installs both; each call is appended to
 * the list behind ShellCalls() and answered from g_answer. List and answer are shared by the whole
 * program, so ResetShell comes before SetShellAnswer: the reset puts 42 back.
 */
#include "tests/app/bridge/shell_recorder.h"

#include <gtest/gtest.h>

#include "installer/shell_execute.h"

namespace bridgetest {

namespace {

int g_answer = 42;

int RecordShellCall(const wchar_t* verb, const wchar_t* file, const wchar_t* params, const wchar_t* directory,
                    int show) {
    // A null string is stored as an empty one; params and directory are reduced to whether they
    // hold any character.
    ShellCalls().push_back({false, verb != nullptr ? verb : L"", file != nullptr ? file : L"",
                            params != nullptr && params[0] != 0, directory != nullptr && directory[0] != 0, show});
    return g_answer;
}

DesktopShellStart RecordDesktopShellCall(const wchar_t* file, const wchar_t* params, const wchar_t* directory,
                                         int show) {
    ShellCalls().push_back({true, L"", file != nullptr ? file : L"", params != nullptr && params[0] != 0,
                            directory != nullptr && directory[0] != 0, show});
    // The ShellExecute convention: 33 gives Started, 32 gives Failed.
    return g_answer > 32 ? DesktopShellStart::Started : DesktopShellStart::Failed;
}

class ShellGuardEnvironment : public ::testing::Environment {
public:
    // Installed before any test runs and never taken away: a call after the
    // last test must not reach the shell either.
    void SetUp() override {
        SetShellExecuteFn(RecordShellCall);
        SetDesktopShellExecuteFn(RecordDesktopShellCall);
    }
};

::testing::Environment* const g_shellGuard = ::testing::AddGlobalTestEnvironment(new ShellGuardEnvironment);

}  // namespace

std::vector<ShellCall>& ShellCalls() {
    static std::vector<ShellCall> calls;
    return calls;
}

void SetShellAnswer(int answer) { g_answer = answer; }

void ResetShell() {
    ShellCalls().clear();
    g_answer = 42;
}

}  // namespace bridgetest
