#include "foundation/system/disk_cleaner.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "foundation/system/system_programs.h"
#include "tests/support/test_paths.h"

namespace {

// The launch recorder stands in for the system's cleaner (the test prefix has
// none) for the test's lifetime.
class RecordingCleaner {
public:
    RecordingCleaner() : m_path(SystemProgramPath(L"cleanmgr.exe")) {
        const std::string recorder = testsupport::ReadFileBytes(testsupport::WinePath(IXO_LAUNCH_RECORDER));
        const DWORD attributes = GetFileAttributesW(m_path.c_str());
        // One left by an ended run is the recorder too; a real cleaner is never replaced.
        if (attributes != INVALID_FILE_ATTRIBUTES && testsupport::ReadFileBytes(m_path) != recorder) {
            ADD_FAILURE() << "a real cleanmgr.exe in the test prefix";
            return;
        }
        Remove();
        m_placed = CopyFileW(testsupport::WinePath(IXO_LAUNCH_RECORDER).c_str(), m_path.c_str(), FALSE) != FALSE;
        EXPECT_TRUE(m_placed) << GetLastError();
    }
    ~RecordingCleaner() {
        if (m_placed) Remove();
    }
    RecordingCleaner(const RecordingCleaner&) = delete;
    RecordingCleaner& operator=(const RecordingCleaner&) = delete;

    bool Placed() const { return m_placed; }
    std::string Calls() const { return testsupport::ReadFileBytes(m_path + L".calls"); }
    std::string Starts() const { return testsupport::ReadFileBytes(m_path + L".starts"); }

private:
    void Remove() {
        DeleteFileW(m_path.c_str());
        DeleteFileW((m_path + L".calls").c_str());
        DeleteFileW((m_path + L".starts").c_str());
    }

    std::wstring m_path;
    bool m_placed = false;
};

}  // namespace

// The cleaner gets the drive of the folder and starts in the system folder,
// never in the installer's own working folder, where a library may lie.
TEST(DiskCleaner, RunsTheSystemCleanerForTheDriveInTheSystemFolder) {
    RecordingCleaner cleaner;
    ASSERT_TRUE(cleaner.Placed());
    testsupport::ScratchDir downloads;
    wchar_t saved[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, saved);
    ASSERT_TRUE(SetCurrentDirectoryW(downloads.Path().c_str()));

    const int result = RunDiskCleaner(L"D:\\Talvenor\\Download\\");
    SetCurrentDirectoryW(saved);

    EXPECT_EQ(result, 0);
    const std::string calls = cleaner.Calls();
    EXPECT_NE(calls.find("cleanmgr.exe\" /d D:\n"), std::string::npos) << calls;
    std::wstring system = SystemFolder();
    system.pop_back();
    const std::string starts = cleaner.Starts();
    const size_t tab = starts.find('\t');
    ASSERT_NE(tab, std::string::npos) << starts;
    EXPECT_EQ(starts.substr(tab + 1), std::string(system.begin(), system.end()) + "\n");
}
