// Where the program log goes when others have prepared the temporary folder:
// a link at the program's log folder leading to another folder with dated
// logs and a current one leaves that folder as it was, and the log is written
// in a folder of the program's own.
#include "app/startup/log_file.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/log/simple_log.h"
#include "foundation/system/own_temp_folder.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_paths.h"
#include "tests/support/unix_links.h"

using testsupport::ReadFileBytes;
using testsupport::ScopedEnvironment;
using testsupport::ScratchDir;
using testsupport::WriteFileBytes;

namespace {

// Starts the program log as the start-up does, in a temporary folder of the
// test's own, and puts the test's logger back afterwards.
class StartedProgramLog {
public:
    explicit StartedProgramLog(const std::wstring& temp)
        : m_tmp(L"TMP", temp.c_str()), m_temp(L"TEMP", temp.c_str()), m_previous(g_simpleLog) {
        ForgetOwnTempFolder();
        g_simpleLog = nullptr;
        InitLogFile(L"vqIXO.log");
        g_simpleLog->Write(LOG_INFO, "[INFO] this run");
    }
    ~StartedProgramLog() {
        delete g_simpleLog;
        g_simpleLog = m_previous;
        ForgetOwnTempFolder();
    }

private:
    ScopedEnvironment m_tmp;
    ScopedEnvironment m_temp;
    simpleLog* m_previous;
};

}  // namespace

TEST(ProgramLogFile, ALinkAtTheLogFolderLeavesWhatItLeadsToAndLogsInAFolderOfItsOwn) {
    for (const wchar_t* linked : {L"Talvenor", L"Talvenor\\IXO"}) {
        SCOPED_TRACE(std::string(linked, linked + wcslen(linked)));
        ScratchDir scratch;
        const std::wstring temp = scratch.File(L"Temp\\");
        const std::wstring elsewhere = scratch.File(L"elsewhere\\");
        ASSERT_TRUE(CreateDirectoryW(temp.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((temp + L"Talvenor").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(elsewhere.c_str(), nullptr));
        // What the link leads to: seven dated logs and a current one, as the
        // program's own folder would hold them.
        const std::wstring logs = std::wstring(linked) == L"Talvenor" ? elsewhere + L"IXO\\" : elsewhere;
        CreateDirectoryW(logs.c_str(), nullptr);
        for (int day = 1; day <= 7; ++day)
            ASSERT_TRUE(WriteFileBytes(logs + L"vqIXO_2026-11-0" + std::to_wstring(day) + L".log", "dated"));
        ASSERT_TRUE(WriteFileBytes(logs + L"vqIXO.log", "current"));
        const std::vector<std::wstring> before = testsupport::FileNamesIn(logs);
        if (std::wstring(linked) == L"Talvenor") RemoveDirectoryW((temp + L"Talvenor").c_str());
        ASSERT_TRUE(testsupport::MakeUnixLink(std::wstring(linked) == L"Talvenor" ? elsewhere : logs,
                                              temp + linked));

        std::wstring folder;
        {
            StartedProgramLog log(temp);
            folder = OwnTempFolder();
            ASSERT_EQ(folder.compare(0, temp.size() + 4, temp + L"IXO-"), 0) << OwnTempFolderNote();
        }
        EXPECT_EQ(testsupport::FileNamesIn(logs), before);
        EXPECT_EQ(ReadFileBytes(logs + L"vqIXO.log"), "current");
        const std::string text = ReadFileBytes(folder + L"vqIXO.log");
        EXPECT_NE(text.find("[INFO] this run"), std::string::npos) << text;
        EXPECT_NE(text.find("[WARN] log folder="), std::string::npos) << text;
    }
}

TEST(ProgramLogFile, WithoutAFolderOfItsOwnTheProgramWritesNoLogAndGoesOn) {
    ScratchDir scratch;
    const std::wstring elsewhere = scratch.File(L"elsewhere\\");
    ASSERT_TRUE(CreateDirectoryW(elsewhere.c_str(), nullptr));
    const std::wstring temp = scratch.File(L"LinkedTemp");
    ASSERT_TRUE(testsupport::MakeUnixLink(elsewhere, temp));
    {
        StartedProgramLog log(temp + L"\\");
        EXPECT_EQ(OwnTempFolder(), L"");
    }
    EXPECT_TRUE(testsupport::FileNamesIn(elsewhere).empty());
}
