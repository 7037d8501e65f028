// The installer core's small queries for the windows: the
// privacy mode and its progress threshold, names and links taken server over
// local, and the eased progress percentage.
#include "installer/window_queries.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/system/text_convert.h"
#include "installer/ixo_mgr.h"
#include "tests/services/support/web_services.h"

namespace {

// An omitted productName stays empty, as for a product task whose own name is not meant to matter.
TaskInfo QueryTask(TaskType type, bool startup, const std::wstring& productName = std::wstring())
{
    TaskInfo task;
    task.type = type;
    task.startup = startup;
    task.productName = productName;
    return task;
}

// The log holds text as a whole line (the log writes in text mode).
bool HasLine(const testsupport::CapturedLog& log, const std::string& text)
{
    // The line end is part of the search, so a logged value cannot pass as the beginning of a
    // longer one, and an empty value matches only if nothing follows it. The start of the line is
    // left open, so text may stand before the match.
    return log.Contains(text + "\r\n") || log.Contains(text + "\n");
}

// The number is cut to its whole part and held to the range: 33.9 gives 33, 5 rises to 10 and 95
// drops to 80. Empty text is a case of its own and gives 40, not the 10 that unreadable text gets.
// The nan row matters because a NaN compares false with both bounds and could slip through a plain
// clamp.
TEST(WindowQueries, DownloadProcessThresholdIsAWholeNumberWithin10To80)
{
    const struct {
        const wchar_t* config;
        double threshold;
    } cases[] = {
        {L"5", 10}, {L"95", 80}, {L"33.9", 33}, {L"", 40}, {L"10", 10}, {L"80", 80},
        // Not a number: read as 0, so the lowest threshold.
        {L"abc", 10}, {L"nan", 10},
    };
    for (const auto& c : cases) {
        IxoMgr mgr{DownloadManagerFactory()};
        mgr.serverConfig.download_process_config = c.config;
        EXPECT_EQ(mgr.GetDownloadProcessThreshold(), c.threshold) << UnicodeToAnsi(c.config);
    }
}

// The result has a floor of 1, so 0 and 0.3 both show 1. In between it runs ahead of the input (50
// shows about 76.99), meets it at 100, and leaves 150 as it is instead of capping it.
TEST(WindowQueries, EasedProgressShowsMoreEarlyAndNeverLessThanTheTruth)
{
    const struct {
        double x;
        double eased;
    } cases[] = {{0, 1}, {0.3, 1}, {10, 18.97}, {50, 76.99}, {100, 100}, {150, 150}};
    for (const auto& c : cases) EXPECT_NEAR(EaseProgressPercent(c.x), c.eased, 0.01) << c.x;
}

// Any non-empty server value overrides the local one, and only "1" means not supported: local "1"
// with server "2" therefore yields false. With both empty the local side still decides, and the
// answer is false.
TEST(WindowQueries, ServerDecidesX86SupportWhenItSaysAnything)
{
    const struct {
        const wchar_t* local;
        const wchar_t* server;
        bool notSupported;
        const char* judge;
    } cases[] = {
        {L"1", L"", true, "local"}, {L"0", L"", false, "local"}, {L"", L"", false, "local"},
        {L"1", L"0", false, "server"}, {L"0", L"1", true, "server"}, {L"1", L"2", false, "server"},
    };
    for (const auto& c : cases) {
        // A log for each row, so that a line written for an earlier row cannot satisfy this one.
        testsupport::CapturedLog log;
        IxoMgr mgr{DownloadManagerFactory()};
        mgr.productConfig.NotSupportWin32 = c.local;
        mgr.serverConfig.not_support_win32 = c.server;
        EXPECT_EQ(mgr.IsNotSupportX86(), c.notSupported) << UnicodeToAnsi(c.local) << "/" << UnicodeToAnsi(c.server);
        EXPECT_TRUE(HasLine(log, "[INFO] IsNotSupportX86 local config = " + UnicodeToAnsi(c.local)));
        EXPECT_TRUE(HasLine(log, "[INFO] IsNotSupportX86 server config = " + UnicodeToAnsi(c.server)));
        EXPECT_TRUE(HasLine(log, std::string("[INFO] IsNotSupportX86 use ") + c.judge + " judge")) << log.Text();
    }
}

// The dialog counts as busy only when it is open and PrivacyPost is "1". An open dialog with "0"
// or empty text still reports idle.
TEST(WindowQueries, FolderDialogBlocksOnlyInPrivacyMode)
{
    const struct {
        const wchar_t* privacyPost;
        bool dialogOpen;
        bool privacy;
        bool idle;
    } cases[] = {
        {L"1", false, true, true}, {L"1", true, true, false},
        {L"0", false, false, true}, {L"0", true, false, true}, {L"", true, false, true},
    };
    for (const auto& c : cases) {
        IxoMgr mgr{DownloadManagerFactory()};
        mgr.productConfig.PrivacyPost = c.privacyPost;
        mgr.folderDialogOpen = c.dialogOpen;
        EXPECT_EQ(mgr.IsPrivacyMode(), c.privacy) << UnicodeToAnsi(c.privacyPost);
        EXPECT_EQ(mgr.IsFolderDialogIdle(), c.idle) << UnicodeToAnsi(c.privacyPost) << " " << c.dialogOpen;
    }
}

// List order decides, not the kind of task: entries without the startup flag and PT_DOTNET entries
// are passed over. In the third row .NET is skipped and Dep A wins over the product behind it. In
// the fourth the product comes before B, and the configured name is returned, not the task's own.
TEST(WindowQueries, StartupProductNameComesFromTheFirstStartupProductOrDependent)
{
    const struct {
        std::vector<TaskInfo> tasks;
        const wchar_t* name;
        const char* logged;
    } cases[] = {
        {{}, L"Quillory", "no startup product found, use default=[Quillory]."},
        {{QueryTask(PT_DEPENDENT, false, L"Dep A"), QueryTask(PT_PRODUCT, false, L"ignored")}, L"Quillory",
         "no startup product found, use default=[Quillory]."},
        {{QueryTask(PT_DOTNET, true, L".NET"), QueryTask(PT_DEPENDENT, true, L"Dep A"), QueryTask(PT_PRODUCT, true)}, L"Dep A",
         "found startup PT_DEPENDENT, use dependent product=[Dep A]."},
        {{QueryTask(PT_DEPENDENT, false, L"Dep A"), QueryTask(PT_PRODUCT, true, L"task name"), QueryTask(PT_DEPENDENT, true, L"B")},
         L"Quillory", "found startup PT_PRODUCT, use main product=[Quillory]."},
        {{QueryTask(PT_DOTNET, true, L".NET")}, L"Quillory", "no startup product found, use default=[Quillory]."},
    };
    for (const auto& c : cases) {
        testsupport::CapturedLog log;
        IxoMgr mgr{DownloadManagerFactory()};
        mgr.productConfig.ProductName = L"Quillory";
        mgr.tasks = c.tasks;
        EXPECT_EQ(mgr.GetStartupProductName(), c.name) << c.logged;
        EXPECT_TRUE(log.Contains(std::string("[INFO] GetStartupProductName, ") + c.logged)) << log.Text();
    }
}

// One manager serves both halves: the getters must follow server values that arrive after the
// local ones have already been read.
TEST(WindowQueries, NameAndAgreementLinksTakeTheServerValueOverTheLocalOne)
{
    IxoMgr mgr{DownloadManagerFactory()};
    mgr.productConfig.ProductName = L"Local Name";
    mgr.productConfig.UserAgreementUrl = L"https://local.test/eula";
    mgr.productConfig.PrivacyAgreementUrl = L"https://local.test/privacy";
    EXPECT_EQ(mgr.GetProductDisplayName(), L"Local Name");
    EXPECT_EQ(mgr.GetUserAgreementUrl(), L"https://local.test/eula");
    EXPECT_EQ(mgr.GetPrivacyAgreementUrl(), L"https://local.test/privacy");

    mgr.serverConfig.name = L"Server Name";
    mgr.serverConfig.user_agreement_url = L"https://server.test/eula";
    mgr.serverConfig.privacy_agreement_url = L"https://server.test/privacy";
    EXPECT_EQ(mgr.GetProductDisplayName(), L"Server Name");
    EXPECT_EQ(mgr.GetUserAgreementUrl(), L"https://server.test/eula");
    EXPECT_EQ(mgr.GetPrivacyAgreementUrl(), L"https://server.test/privacy");
}

}  // namespace
