/*
 * Checks which program, arguments and working folder the installer hands to the Windows shell when
 * it starts a product or companion or opens a web page. A shared fixture owns the manager, the
 * recorder copies and a shell guard; tests set configuration and tasks on the manager, call it,
 * then compare the guard's recorded calls and the stored start code. Where a program really runs,
 * the tests also wait for the recorder's own account of its command line, parent process and
 * working folder. Several tests therefore need a desktop shell that answers, while others switch
 * it off to reach the installer's own start. The manager's state carries over between the cases of
 * a test, so each loop sets again what its cases depend on.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "foundation/hash/base64.h"
#include "foundation/system/client_sign.h"
#include "foundation/system/text_convert.h"
#include "installer/browsers.h"
#include "installer/ixo_mgr.h"
#include "services/track/track_records.h"
#include "tests/foundation/system/registry_test_util.h"
#include "tests/installer/start/support/launch_world.h"
#include "tests/support/open_access.h"
#include "tests/services/support/web_services.h"

using starttest::BrowserRegistrations;
using starttest::Recorders;
using starttest::ShellCall;
using starttest::ShellGuard;

namespace {

// Sets just the two fields the manager uses to pick a task. Paths, versions and arguments keep
// their defaults until a test fills them, and some tests rely on that: an empty file version
// triggers the fallback to the server's version.
TaskInfo Task(int pid, TaskType type)
{
    TaskInfo task;
    task.pid = pid;
    task.type = type;
    return task;
}

// No browser is registered, so every page goes to the guarded shell and
// opens nothing; the product is a recorder copy and really runs.
class ProductStartTest : public ::testing::Test {
protected:
    // Gives each test the same starting point. These values come back in expected results: 1021 in
    // the privacy request and as m_nProductID in the page query, SC7 as scene_code. PrivacyPost
    // "0" keeps the launch URL out of the product's arguments until a case sets "1".
    void SetUp() override
    {
        m_mgr.productConfig.ProductID = L"1021";
        m_mgr.productConfig.PrivacyPost = L"0";
        m_mgr.productConfig.SceneCode = L"SC7";
    }

    // Returns the addresses in the order the shell received them, taken from the fixture's guard.
    // Tests that create a guard of their own still call this, so they rely on calls made under the
    // inner guard being visible through m_shell. Reading does not clear the record: a second call
    // returns the same pages again.
    std::vector<std::wstring> OpenedPages() const
    {
        std::vector<std::wstring> pages;
        for (const ShellCall& call : m_shell.Calls()) {
            EXPECT_TRUE(call.desktop) << "a page opened by the installer itself";
            // The install time is the clock's: one placeholder for comparing.
            pages.push_back(std::regex_replace(call.file, std::wregex(L"installtime=[0-9]+"), L"installtime=T"));
        }
        return pages;
    }

    // The order of these members matters. They are constructed from top to bottom, and m_shell's
    // initializer already calls m_recorders.Folder(), so the recorders must stand above the guard.
    // Destruction runs the other way: the manager goes first, while the guard and the recorders
    // still exist.
    BrowserRegistrations m_registrations;
    Recorders m_recorders;
    ShellGuard m_shell{m_recorders.Folder()};
    IxoMgr m_mgr{DownloadManagerFactory()};
};

// The whole decoded text is compared, not parsed fields, so a changed key order, an added blank or
// a filled "id" fails the test as well. The product's number comes from the fixture's ProductID,
// and the sign is computed by the same function the page query uses.
TEST_F(ProductStartTest, PrivacyLaunchParameterDecodesToTheProductsPrivacyRequest)
{
    const std::wstring params = m_mgr.GetPrivacyModeParams();

    const std::wstring scheme = L"vqapplaunch://";
    // Must stop the test on failure: substr below throws when the text is shorter than the scheme.
    // A shorter text is harmless here, since compare then simply returns a value other than 0.
    ASSERT_EQ(params.compare(0, scheme.size(), scheme), 0) << UnicodeToAnsi(params);
    const std::string decoded = Base64Decode(UnicodeToAnsi(params.substr(scheme.size())));
    EXPECT_EQ(decoded, "{\"client_actions\":[{\"action\":\"goto\",\"data\":{\"trackId\":\"" +
                           UnicodeToAnsi(GetClientSign(L"Talvenor")) +
                           "\",\"pid\":\"1021\"},\"id\":\"\",\"module\":\"global\",\"StartUpArgs\":\"pop_privacy\"}]}");
}

// With arguments or without, in privacy mode too, the desktop's shell starts
// the product: it runs as the desktop's user, a child of the shell and not of
// the elevated installer, in its install folder.
TEST_F(ProductStartTest, StartsAsTheDesktopUserWithAndWithoutArguments)
{
    std::string failure;
    // The starts below are real, so the shell must be ready first. Without this wait a slow
    // desktop would look like a wrong start, not like a missing shell.
    ASSERT_TRUE(starttest::WaitForDesktopShell(&failure)) << "the test prefix's desktop shell never answered, "
                                                          << failure;
    const std::wstring product = m_recorders.Install(L"Quillory.exe");
    // Built while PrivacyPost is still "0": the function returns the launch URL whatever that
    // switch says, and the switch decides only whether StartupProduct uses it. One value serves
    // all cases, so it must not differ from call to call.
    const std::wstring privacy = m_mgr.GetPrivacyModeParams();
    struct Case {
        const char* name;
        const wchar_t* productArg;
        const wchar_t* privacyPost;
        std::wstring params;
    };
    const std::wstring folder = m_recorders.Folder();
    // The last column is the exact argument text expected at the shell. "-from installer" with
    // privacy on becomes the arguments, one blank, then the URL; with no arguments the URL stands
    // alone, without a leading blank.
    const Case cases[] = {
        {"with arguments", L"-from installer", L"0", L"-from installer"},
        {"privacy appends the launch URL", L"-from installer", L"1", L"-from installer " + privacy},
        {"privacy alone", L"", L"1", privacy},
        {"no arguments", L"", L"0", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A guard for each case gives each an empty record, which is why exactly one call can be
        // expected every time round.
        ShellGuard shell(folder);
        m_mgr.productConfig.PrivacyPost = c.privacyPost;
        // Set to "1" first, so that the "0" checked after the start can only have been written by
        // StartupProduct.
        m_mgr.UpdateRunConfig([](RunConfig& config) { config.Status = L"1"; });
        TaskInfo task = Task(1021, PT_PRODUCT);
        task.productArg = c.productArg;
        task.exePath = product;
        task.installDir = folder;
        // The other task stands in front on purpose: taking the first task in the list would fail
        // here, the product has to be found by its number.
        m_mgr.tasks = {Task(9876, PT_DOTNET), task};

        EXPECT_TRUE(m_mgr.StartupProduct());

        const std::vector<ShellCall> calls = shell.Calls();
        ASSERT_EQ(calls.size(), 1u) << "the installer itself starts nothing";
        EXPECT_TRUE(calls[0].desktop);
        EXPECT_EQ(calls[0].file, product);
        EXPECT_EQ(calls[0].params, c.params);
        EXPECT_EQ(calls[0].directory, folder);
        EXPECT_EQ(calls[0].show, SW_SHOWNORMAL);
        EXPECT_EQ(m_mgr.GetRunConfig().Status, L"0");
        // Follows the ShellExecute convention, in which a result above 32 means success and
        // smaller values are error codes.
        EXPECT_GT(std::stoi(GetTrackValue("prodstartcode")), 32);
    }
    // The started product received the arguments, the launch URL whole.
    const std::vector<std::wstring> lines = m_recorders.WaitForCalls(product, 4);
    // Four cases ran, so four recorded lines are due. The loop above did not wait between starts,
    // so the lines may come in any order.
    ASSERT_EQ(lines.size(), 4u);
    std::vector<std::wstring> tails;
    for (const std::wstring& line : lines) {
        ASSERT_NE(line.find(L"Quillory.exe"), std::wstring::npos) << UnicodeToAnsi(line);
        // Cuts the program path off and keeps what follows the first ".exe". A quoted line such as
        // "C:\x\Quillory.exe" -from installer leaves a quote, a blank and the arguments; the next
        // line drops that quote, so quoted and unquoted paths give the same tail. A folder whose
        // name contains ".exe" would break the cut.
        std::wstring tail = line.substr(line.find(L".exe") + 4);
        if (!tail.empty() && tail[0] == L'"') tail.erase(0, 1);  // closing quote of a quoted program path
        tails.push_back(tail);
    }
    // The processes run side by side and record themselves in whatever order they get there, so
    // both lists are sorted before they are compared.
    std::sort(tails.begin(), tails.end());
    // Each non-empty tail keeps the blank that separates it from the program path; a start without
    // arguments leaves an empty tail.
    std::vector<std::wstring> expected = {L" -from installer", L" -from installer " + privacy, L" " + privacy, L""};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(tails, expected);
    // Each run was the desktop shell's child, in the install folder.
    const std::vector<starttest::RecordedStart> starts = Recorders::Starts(product);
    ASSERT_EQ(starts.size(), 4u);
    for (const starttest::RecordedStart& start : starts) {
        EXPECT_NE(start.parentProcessId, GetCurrentProcessId()) << "started by the installer, elevated";
        // An unknown parent recorded as 0 would pass the check above without proving anything, so
        // it is ruled out separately.
        EXPECT_NE(start.parentProcessId, 0u);
        // The recorded folder comes without a closing backslash, while Folder() ends in one.
        EXPECT_EQ(start.workingFolder + L"\\", folder);
    }
}

// Where no desktop shell answers, the installer starts the product itself
// only from a folder no other account can change; from one that others may
// write into, it refuses, also in privacy mode and without arguments.
TEST_F(ProductStartTest, WithoutADesktopShellStartsOnlyFromAFolderNoOtherAccountChanges)
{
    const std::wstring trusted = m_recorders.Install(L"Quillory.exe");
    // A second set of recorders has its own folder, so opening that one to everyone leaves the
    // rights of the first unchanged.
    Recorders openRecorders;
    const std::wstring open = openRecorders.Install(L"Quillory.exe");
    ASSERT_TRUE(testsupport::OpenToEveryone(openRecorders.Folder()));
    const std::wstring privacy = m_mgr.GetPrivacyModeParams();
    struct Case {
        const char* name;
        bool elevated;
        std::wstring product;
        std::wstring folder;
        const wchar_t* productArg;
        const wchar_t* privacyPost;
        bool started;
    };
    // The user's own folder is trusted only in a run that is not elevated:
    // run elevated, the user's unelevated programs could change what starts.
    const Case cases[] = {
        {"user's folder, with arguments", false, trusted, m_recorders.Folder(), L"-from installer", L"0", true},
        {"user's folder, privacy", false, trusted, m_recorders.Folder(), L"", L"1", true},
        {"user's folder, elevated", true, trusted, m_recorders.Folder(), L"-from installer", L"0", false},
        {"open folder, with arguments", false, open, openRecorders.Folder(), L"-from installer", L"0", false},
        {"open folder, privacy", false, open, openRecorders.Folder(), L"", L"1", false},
        {"open folder, no arguments", false, open, openRecorders.Folder(), L"", L"0", false},
        {"open folder, elevated", true, open, openRecorders.Folder(), L"", L"0", false},
        {"trusted program, open working folder", false, trusted, openRecorders.Folder(), L"", L"0", false},
    };
    // Elevation, guard and the missing desktop shell are set up anew for each case and last for
    // that case alone. StartupProduct is called only after all three are in place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        starttest::ElevationAs elevation(c.elevated);
        ShellGuard shell(m_recorders.Folder());
        shell.WithoutDesktopShell();
        m_mgr.productConfig.PrivacyPost = c.privacyPost;
        TaskInfo task = Task(1021, PT_PRODUCT);
        task.productArg = c.productArg;
        task.exePath = c.product;
        task.installDir = c.folder;
        m_mgr.tasks = {task};

        EXPECT_EQ(m_mgr.StartupProduct(), c.started);

        const std::vector<ShellCall> calls = shell.Calls();
        // The desktop shell is always asked first and recorded, even though it does not answer. A
        // second call is the installer's own start, so 2 means started and 1 means refused after
        // the first attempt. The assertion must be fatal because calls[1] is read below.
        ASSERT_EQ(calls.size(), c.started ? 2u : 1u);
        EXPECT_TRUE(calls[0].desktop);
        if (c.started) {
            EXPECT_FALSE(calls[1].desktop);
            EXPECT_EQ(calls[1].file, c.product);
            EXPECT_EQ(calls[1].directory, c.folder);
        } else {
            // The refusal is reported as a start code too: SE_ERR_ACCESSDENIED is 5, well under
            // the 33 at which success begins.
            EXPECT_EQ(GetTrackValue("prodstartcode"), std::to_string(SE_ERR_ACCESSDENIED));
        }
    }
    // Two cases expect a start, both in the trusted folder. Waiting for both lines first makes
    // sure the loop below sees both runs.
    EXPECT_EQ(m_recorders.WaitForCalls(trusted, 2).size(), 2u);
    for (const starttest::RecordedStart& start : Recorders::Starts(trusted))
        EXPECT_EQ(start.workingFolder + L"\\", m_recorders.Folder());
    EXPECT_TRUE(Recorders::Starts(open).empty()) << "a program others may change ran";
}

// A product path that is empty or a working folder that is not a full path
// reaches no shell: the product would otherwise inherit the installer's own
// working folder. A program that is not there starts nothing, and one that
// the desktop's shell could not start counts as not started.
TEST_F(ProductStartTest, StartsNothingWithoutAProgramOrAFullWorkingFolder)
{
    // The cases that do reach the shell expect its own error codes, which needs a desktop that
    // answers.
    std::string failure;
    ASSERT_TRUE(starttest::WaitForDesktopShell(&failure)) << "the test prefix's desktop shell never answered, "
                                                          << failure;
    const std::wstring product = m_recorders.Install(L"Quillory.exe");
    const std::wstring noProgram = m_recorders.Folder() + L"NoProgram.exe";
    // The file exists and is named like a program, but holds only text. It therefore gets past any
    // check for a missing file and fails at the shell's start itself.
    ASSERT_TRUE(testsupport::WriteFileBytes(noProgram, "text, not a program"));
    struct Case {
        const char* name;
        std::wstring exePath;
        std::wstring installDir;
        int code;
        size_t shellCalls;
    };
    // The last column separates refusals made before the shell from failures reported by it. An
    // empty path and a missing file share one code, but the first makes no call and the second
    // makes one. "C:Programs\" names a drive yet depends on that drive's current folder, so it
    // counts as relative; the folder with ".." is refused although it begins at a drive root.
    const Case cases[] = {
        {"no program", L"", m_recorders.Folder(), ERROR_FILE_NOT_FOUND, 0},
        {"missing program", m_recorders.Folder() + L"Missing.exe", m_recorders.Folder(), ERROR_FILE_NOT_FOUND, 1},
        {"no program the shell can start", noProgram, m_recorders.Folder(), ERROR_INVALID_FUNCTION, 1},
        {"relative working folder", product, L"Programs\\Quillory\\", SE_ERR_ACCESSDENIED, 0},
        {"drive-relative working folder", product, L"C:Programs\\", SE_ERR_ACCESSDENIED, 0},
        {"working folder with ..", product, m_recorders.Folder() + L"..\\", SE_ERR_ACCESSDENIED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellGuard shell(m_recorders.Folder());
        // Everything but the path and the folder is valid and the same in each case, so a failure
        // can be put down to those two.
        TaskInfo task = Task(1021, PT_PRODUCT);
        task.productArg = L"-x";
        task.exePath = c.exePath;
        task.installDir = c.installDir;
        m_mgr.tasks = {task};
        EXPECT_FALSE(m_mgr.StartupProduct());
        EXPECT_EQ(shell.Calls().size(), c.shellCalls);
        EXPECT_EQ(GetTrackValue("prodstartcode"), std::to_string(c.code));
    }
    EXPECT_TRUE(Recorders::Starts(product).empty());
}

// The companion starts as the product does: through the desktop's shell, as
// the desktop's user, in its own folder, never as the elevated installer's
// child. Without a desktop shell it starts only from a folder no other
// account can change.
TEST_F(ProductStartTest, CompanionStartsAsTheDesktopUserInItsOwnFolder)
{
    std::string failure;
    ASSERT_TRUE(starttest::WaitForDesktopShell(&failure)) << "the test prefix's desktop shell never answered, "
                                                          << failure;
    // The companion has no task in the list; StartupLhb finds its program through the InstallName
    // value under this key. Writing below HKEY_LOCAL_MACHINE normally needs administrator rights,
    // so the test depends on running with them.
    const wchar_t companionKey[] = L"Software\\Talvenor\\Talvenor Lumahub";
    // Both registry views are covered for the length of the test, although the loop writes only to
    // the 64-bit one.
    regtest::SavedKey saved64(HKEY_LOCAL_MACHINE, companionKey, KEY_WOW64_64KEY);
    regtest::SavedKey saved32(HKEY_LOCAL_MACHINE, companionKey, KEY_WOW64_32KEY);
    const std::wstring trusted = m_recorders.Install(L"Lumahub.exe");
    Recorders openRecorders;
    const std::wstring open = openRecorders.Install(L"Lumahub.exe");
    ASSERT_TRUE(testsupport::OpenToEveryone(openRecorders.Folder()));
    struct Case {
        const char* name;
        std::wstring companion;
        std::wstring folder;
        bool desktopShell;
        bool elevated;  // the user is not trusted then: the folders are the user's own
        bool installerStarts;  // without a desktop shell: the installer itself
        bool started;
    };
    // The first and third cases share program, folder and elevation and differ only in the desktop
    // shell. With it the user's own folder does not matter, since the program runs as that user;
    // without it an elevated installer would run a file the user's programs can change, and
    // refuses.
    const Case cases[] = {
        {"desktop shell", trusted, m_recorders.Folder(), true, true, false, true},
        {"no desktop shell, trusted folder", trusted, m_recorders.Folder(), false, false, true, true},
        {"no desktop shell, elevated, the user's folder", trusted, m_recorders.Folder(), false, true, false, false},
        {"no desktop shell, open folder", open, openRecorders.Folder(), false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A long temporary path would otherwise make the start fail for a reason that has nothing
        // to do with the shell. 128 characters still pass, 129 stop the test.
        ASSERT_LT(c.companion.size(), 129u) << "longer than the companion's registry entry may be";
        ASSERT_TRUE(regtest::SetString(HKEY_LOCAL_MACHINE, companionKey, KEY_WOW64_64KEY, L"InstallName", c.companion));
        ShellGuard shell(m_recorders.Folder());
        if (!c.desktopShell) shell.WithoutDesktopShell();
        starttest::ElevationAs elevation(c.elevated);
        // StartupLhb's outcome is read from this value alone, so the previous case's code must not
        // remain. 0 fits neither check below: it is not above 32 and it is not
        // SE_ERR_ACCESSDENIED.
        SetTrackInt("prodstartcode", 0);

        m_mgr.StartupLhb();

        const std::vector<ShellCall> calls = shell.Calls();
        // Two calls are expected only where the installer falls back to its own start. A start by
        // the desktop shell and a refusal both leave one, and the code below tells them apart.
        ASSERT_EQ(calls.size(), c.installerStarts ? 2u : 1u);
        EXPECT_TRUE(calls[0].desktop) << "started by the installer, elevated";
        // Where the installer steps in, its start must repeat the desktop attempt exactly: same
        // file, arguments and folder. The folder has to come from the program's path, as the test
        // gives it nowhere else.
        for (const ShellCall& call : calls) {
            EXPECT_EQ(call.file, c.companion);
            EXPECT_EQ(call.params, L"-startmodel:floatmode");
            EXPECT_EQ(call.directory, c.folder);
        }
        if (c.installerStarts) EXPECT_FALSE(calls[1].desktop);
        const int code = std::stoi(GetTrackValue("prodstartcode"));
        if (c.started)
            EXPECT_GT(code, 32);
        else
            EXPECT_EQ(code, SE_ERR_ACCESSDENIED);
    }
    // The desktop shell's start is the shell's child, the other the
    // installer's; both in the companion's folder.
    ASSERT_EQ(m_recorders.WaitForCalls(trusted, 2).size(), 2u);
    const std::vector<starttest::RecordedStart> starts = Recorders::Starts(trusted);
    ASSERT_EQ(starts.size(), 2u);
    // Of the two starts, the one from the case without a desktop shell has this process as its
    // parent. Counting avoids relying on the order in which they were recorded.
    EXPECT_EQ(std::count_if(starts.begin(), starts.end(),
                            [](const starttest::RecordedStart& start) {
                                return start.parentProcessId == GetCurrentProcessId();
                            }),
              1)
        << "only the start without a desktop shell is the installer's own";
    for (const starttest::RecordedStart& start : starts) EXPECT_EQ(start.workingFolder + L"\\", m_recorders.Folder());
    EXPECT_TRUE(Recorders::Starts(open).empty()) << "a program others may change ran";
}

// A configured StartupProduct replaces the product's own number when the task is chosen. If no
// task has that number, nothing starts; the product is not used instead.
TEST_F(ProductStartTest, StartsTheConfiguredStartupProductAndNothingWithoutItsTask)
{
    m_mgr.productConfig.StartupProduct = L"10819";
    TaskInfo dependent = Task(10819, PT_DEPENDENT);
    dependent.exePath = m_recorders.Install(L"Lumahub.exe");
    dependent.installDir = m_recorders.Folder();
    dependent.productArg = L"-x";
    TaskInfo product = Task(1021, PT_PRODUCT);
    product.exePath = m_recorders.Install(L"Quillory.exe");
    product.installDir = m_recorders.Folder();
    // Answered by the guard: nothing runs.
    ShellGuard shell(L"Z:\\nothing-runs\\");
    // The product stands first and could be started as well, so the call for the dependent shows
    // that the choice goes by the configured number and not by position.
    m_mgr.tasks = {product, dependent};
    EXPECT_TRUE(m_mgr.StartupProduct());
    ASSERT_EQ(shell.Calls().size(), 1u);
    EXPECT_EQ(shell.Calls()[0].file, dependent.exePath);

    m_mgr.tasks = {product};
    EXPECT_FALSE(m_mgr.StartupProduct());
    // The guard is still the same one, so the count of 1 is the earlier start and the second
    // attempt added nothing.
    EXPECT_EQ(shell.Calls().size(), 1u);
}

TEST_F(ProductStartTest, JumpPagesThenTheThankYouPageEachWithTheRunsQuery)
{
    TaskInfo product = Task(1021, PT_PRODUCT);
    product.fileVersion = L"3.2.1.0";
    m_mgr.tasks = {Task(9876, PT_DOTNET), product};
    // Written with the placeholder T because OpenedPages replaces the digits of the install time.
    // The order of the fields is part of the check, and the version is the one set on the
    // product's task.
    const std::wstring query = L"client_sign=" + GetClientSign(L"Talvenor") +
                               L"&m_nProductID=1021&installtime=T&product_version=3.2.1.0&ixo_version=" +
                               GetIxoVersion(true) + L"&scene_code=SC7";
    struct Case {
        const char* name;
        const wchar_t* localJump;
        const wchar_t* serverJump;
        const wchar_t* thankYou;
        bool result;
        std::vector<std::wstring> pages;
    };
    // In the first case the list is split at each semicolon: the ftp item and the empty ones are
    // dropped, and the result is still true. b?x=1 already has a question mark, so the query joins
    // with &, while the thank-you page gets ?. A quote inside an address is different: that page
    // is left out and the result turns false, but the pages after it still open. In the server
    // list the blank after the semicolon is trimmed.
    const Case cases[] = {
        {"invalid item skipped, query after & when the URL has one",
         L"ftp://jump.test/a;https://jump.test/b?x=1;;", L"", L"https://thanks.test/t", true,
         {L"https://jump.test/b?x=1&" + query, L"https://thanks.test/t?" + query}},
        {"server list wins", L"https://local.test/j", L"http://server.test/j1; https://server.test/j2",
         L"https://thanks.test/t?from=ixo", true,
         {L"http://server.test/j1?" + query, L"https://server.test/j2?" + query,
          L"https://thanks.test/t?from=ixo&" + query}},
        {"a jump page with a quote is refused, the others open", L"https://jump.test/a\"b;https://jump.test/c",
         L"", L"", false, {L"https://jump.test/c?" + query}},
        {"invalid thank-you page", L"", L"", L"thanks.test/t", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts an empty record for this case. The calls are read back through the fixture's
        // guard in OpenedPages, so the expected pages hold this case's alone.
        ShellGuard shell(m_recorders.Folder());
        // All three addresses are set each time, empty ones included, because the manager would
        // otherwise keep those of the previous case.
        m_mgr.productConfig.Url_Jump = c.localJump;
        m_mgr.serverConfig.Url_Jump = c.serverJump;
        m_mgr.thankYouUrl = c.thankYou;
        EXPECT_EQ(m_mgr.OpenFinishPages(), c.result);
        EXPECT_EQ(OpenedPages(), c.pages);
    }
}

// Every page the installer opens, with a preferred browser and without one,
// goes to the desktop's shell: the browser (a recorder copy, really started)
// runs as the desktop's user, a child of the shell and not of the installer;
// a bare address goes to the shell's handler there (the guard answers it).
TEST_F(ProductStartTest, EveryPageOpensThroughTheDesktopShellWithAndWithoutAPreferredBrowser)
{
    std::string failure;
    ASSERT_TRUE(starttest::WaitForDesktopShell(&failure)) << "the test prefix's desktop shell never answered, "
                                                          << failure;
    const std::wstring chrome = m_recorders.Install(L"chrome.exe");
    TaskInfo product = Task(1021, PT_PRODUCT);
    product.url = L"https://dl.test/cbs_down/Quillory.exe";
    // Each entry sets up and opens one kind of page. The return value is expected to be true; the
    // jump entry returns true itself, so it is judged by the recorded call alone.
    struct Page {
        const char* name;
        std::function<bool(IxoMgr&)> open;
        std::wstring address;  // before the run's query, where one is added
    };
    const Page pages[] = {
        {"jump",
         [](IxoMgr& mgr) {
             // Exactly one call is expected for each entry, so the jump and thank-you entries each
             // clear the other's address; OpenFinishPages would open both.
             mgr.productConfig.Url_Jump = L"https://jump.test/j";
             mgr.thankYouUrl.clear();
             mgr.OpenFinishPages();
             return true;
         },
         L"https://jump.test/j?"},
        {"thank-you",
         [](IxoMgr& mgr) {
             mgr.productConfig.Url_Jump.clear();
             mgr.thankYouUrl = L"https://thanks.test/t";
             return mgr.OpenFinishPages();
         },
         L"https://thanks.test/t?"},
        {"package", [](IxoMgr& mgr) { return mgr.OpenBrowserDownloadPage(); }, L"https://dl.test/retry/Quillory.exe"},
        {"install error",
         [](IxoMgr& mgr) {
             mgr.productConfig.InstallErrorUrl = L"https://local.test/install-error";
             return mgr.OpenInstallErrorPage();
         },
         L"https://local.test/install-error"},
        // The licence and privacy links of the windows open their pages this way.
        {"licence", [](IxoMgr&) { return OpenUrlInBrowser(L"https://www.talvenor.example/eula", false); },
         L"https://www.talvenor.example/eula"},
        {"privacy", [](IxoMgr&) { return OpenUrlInBrowser(L"https://www.talvenor.example/privacy", false); },
         L"https://www.talvenor.example/privacy"},
    };
    size_t browserPages = 0;
    // Runs all pages without a browser first, then with one. The registrations live for one round,
    // so the browser registered in the second cannot affect the first.
    for (bool browser : {false, true}) {
        BrowserRegistrations registrations;
        if (browser) registrations.SetAppPath(L"chrome.exe", starttest::View::Own, chrome);
        for (const Page& page : pages) {
            SCOPED_TRACE(std::string(page.name) + (browser ? ", preferred browser" : ", no browser"));
            ShellGuard shell(m_recorders.Folder());
            // The package page takes its address from this task, where the cbs_down part of the
            // path becomes retry.
            m_mgr.tasks = {product};
            EXPECT_TRUE(page.open(m_mgr));
            const std::vector<ShellCall> calls = shell.Calls();
            ASSERT_EQ(calls.size(), 1u) << "the installer itself starts nothing";
            EXPECT_TRUE(calls[0].desktop);
            // With a browser the program is the file and the address is its argument, in quotes;
            // without one the address itself is the file. Finding the expected text at position 0
            // checks the beginning only, which leaves room for the query after the jump and
            // thank-you addresses.
            const std::wstring opened = browser ? calls[0].params : calls[0].file;
            EXPECT_EQ(opened.find(browser ? L"\"" + page.address : page.address), 0u) << UnicodeToAnsi(opened);
            if (browser) {
                EXPECT_EQ(calls[0].file, chrome);
                ++browserPages;
            }
        }
    }
    // Six pages were opened with the browser registered, so six recorded starts are due, and all
    // must have arrived before their parents are checked.
    EXPECT_EQ(m_recorders.WaitForCalls(chrome, browserPages).size(), browserPages);
    const std::vector<starttest::RecordedStart> starts = Recorders::Starts(chrome);
    ASSERT_EQ(starts.size(), browserPages);
    for (const starttest::RecordedStart& start : starts) {
        EXPECT_NE(start.parentProcessId, GetCurrentProcessId()) << "a browser started by the installer, elevated";
        EXPECT_NE(start.parentProcessId, 0u);
    }
}

// The task here has no file version, so the query takes the version from the server's
// configuration.
TEST_F(ProductStartTest, ProductVersionOfThePagesFallsBackToTheServerVersion)
{
    m_mgr.tasks = {Task(1021, PT_PRODUCT)};
    m_mgr.serverConfig.version = L"9.8.7";
    m_mgr.thankYouUrl = L"https://thanks.test/t";
    EXPECT_TRUE(m_mgr.OpenFinishPages());
    ASSERT_EQ(OpenedPages().size(), 1u);
    EXPECT_NE(OpenedPages()[0].find(L"&product_version=9.8.7&"), std::wstring::npos);
}

// Everything here goes through the fixture's single guard, so the pages add up over the test:
// three open, and the count must still be three at the end.
TEST_F(ProductStartTest, DownloadAndInstallErrorPages)
{
    TaskInfo product = Task(1021, PT_PRODUCT);
    // The marker occurs twice, in the folder and in the file name, and both are expected to become
    // retry in the opened address.
    product.url = L"https://dl.test/cbs_down/Quillory_cbs_down.exe";
    m_mgr.tasks = {product};
    // Set to "0" first, so that the "1" below proves that opening the page recorded it.
    SetTrackString("browserdown", L"0");
    EXPECT_TRUE(m_mgr.OpenBrowserDownloadPage());
    EXPECT_EQ(GetTrackValue("browserdown"), "1");

    m_mgr.productConfig.InstallErrorUrl = L"https://local.test/install-error";
    EXPECT_TRUE(m_mgr.OpenInstallErrorPage());
    // The local address is still set, so this also shows that the server's address takes
    // precedence.
    m_mgr.serverConfig.install_error_url = L"https://server.test/install-error";
    EXPECT_TRUE(m_mgr.OpenInstallErrorPage());
    EXPECT_EQ(OpenedPages(), (std::vector<std::wstring>{L"https://dl.test/retry/Quillory_retry.exe",
                                                         L"https://local.test/install-error",
                                                         L"https://server.test/install-error"}));

    // Neither an error page nor a startup task: nothing opens.
    m_mgr.productConfig.InstallErrorUrl.clear();
    m_mgr.serverConfig.install_error_url.clear();
    EXPECT_FALSE(m_mgr.OpenInstallErrorPage());
    m_mgr.tasks.clear();
    // The two pages report having nothing to open differently: without an address the install
    // error page returns false, while the download page without a task returns true.
    EXPECT_TRUE(m_mgr.OpenBrowserDownloadPage());
    EXPECT_EQ(OpenedPages().size(), 3u);
}

// Both pages come from the configuration, the runtime one possibly over
// plain HTTP: the shell gets web addresses only, never a program, a share or
// another scheme.
TEST_F(ProductStartTest, ErrorPagesOpenWebAddressesOnly)
{
    // One address for each way past a web page: a local program, a network share, a file URL, a
    // custom scheme, and a web scheme with no host after it.
    const wchar_t* const refused[] = {L"C:\\Windows\\System32\\calc.exe", L"\\\\evil.test\\share\\run.exe",
                                      L"file:///C:/Windows/System32/calc.exe", L"vqapplaunch://x", L"http://"};
    for (const wchar_t* url : refused) {
        SCOPED_TRACE(UnicodeToAnsi(url));
        testsupport::CapturedLog log;
        // The same address goes through both pages, once as configuration and once as the task's
        // URL. Each must refuse it and log its own warning.
        m_mgr.serverConfig.install_error_url = url;
        EXPECT_FALSE(m_mgr.OpenInstallErrorPage());
        TaskInfo product = Task(1021, PT_PRODUCT);
        product.url = url;
        m_mgr.tasks = {product};
        EXPECT_FALSE(m_mgr.OpenBrowserDownloadPage());
        // No guard is created inside the loop, so this covers the addresses tried so far and not
        // just the current one.
        EXPECT_TRUE(m_shell.Calls().empty());
        EXPECT_TRUE(log.Contains("[WARN] install error url=[" + UnicodeToAnsi(url) + "] is invalid.")) << log.Text();
        EXPECT_TRUE(log.Contains("[WARN] download page url=[" + UnicodeToAnsi(url) + "] is invalid.")) << log.Text();
    }
    // Blanks around an address are trimmed before it is judged and opened, and plain HTTP is
    // accepted.
    m_mgr.serverConfig.install_error_url = L" http://plain.test/error ";
    EXPECT_TRUE(m_mgr.OpenInstallErrorPage());
    EXPECT_EQ(OpenedPages(), std::vector<std::wstring>{L"http://plain.test/error"});
}

TEST_F(ProductStartTest, PackageFileVersionComesFromTheProductTaskAndInTheForkFromADependent)
{
    TaskInfo dotnet = Task(9876, PT_DOTNET);
    dotnet.fileVersion = L"4.8.0.0";
    TaskInfo dependent = Task(10819, PT_DEPENDENT);
    dependent.fileVersion = L"1.0.0.1";
    TaskInfo product = Task(1021, PT_PRODUCT);
    product.fileVersion = L"3.2.1.0";
    struct Case {
        std::vector<TaskInfo> tasks;
        bool fork;
        const wchar_t* expected;
    };
    // The third case has a dependent but no product and still expects an empty text, so an
    // ordinary run does not fall back to the dependent's version. An empty list also gives an
    // empty text.
    const Case cases[] = {
        {{dotnet, dependent, product}, false, L"3.2.1.0"},
        {{dotnet, dependent, product}, true, L"1.0.0.1"},
        {{dotnet, dependent}, false, L""},
        {{}, true, L""},
    };
    for (const Case& c : cases) {
        m_mgr.tasks = c.tasks;
        m_mgr.isForkInstance = c.fork;
        EXPECT_EQ(m_mgr.GetPackageFileVersion(), c.expected);
    }
}

}  // namespace
