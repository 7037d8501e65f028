// The .NET check program starts in the save folder it was written to, which
// only administrators change, never in the installer's own working folder.
// The launch recorder stands in for it and tells where it was started.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "installer/dotnet_prerequisite.h"
#include "installer/exe_resource.h"
#include "installer/ixo_mgr.h"
#include "tests/support/test_paths.h"

namespace {

TEST(DotNetCheckerWorkingFolder, IsTheSaveFolderItRunsFrom)
{
    ReplaceExeResource(kDotNetCheckerResourceId,
                       testsupport::ReadFileBytes(testsupport::WinePath(IXO_LAUNCH_RECORDER)));
    testsupport::ScratchDir save;
    testsupport::ScratchDir downloads;
    IxoMgr mgr{DownloadManagerFactory()};
    mgr.saveFolder = save.Path();
    mgr.dotNetMinVersion = L"2.0";
    wchar_t saved[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, saved);
    ASSERT_TRUE(SetCurrentDirectoryW(downloads.Path().c_str()));

    const bool present = mgr.CheckDotNetFramework();
    SetCurrentDirectoryW(saved);
    RestoreExeResource(kDotNetCheckerResourceId);

    EXPECT_TRUE(present) << "the stand-in exits with 0";
    const std::string starts = testsupport::ReadFileBytes(save.File(L"NFWCHK.exe.starts"));
    const size_t tab = starts.find('\t');
    ASSERT_NE(tab, std::string::npos) << "the checker did not run: " << starts;
    std::wstring folder = save.Path();
    folder.pop_back();
    EXPECT_EQ(starts.substr(tab + 1), std::string(folder.begin(), folder.end()) + "\n");
}

}  // namespace
