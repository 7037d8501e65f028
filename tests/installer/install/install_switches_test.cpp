// The installers' command lines, exactly, for every kind of task, and the
// folders and paths that BuildInstallPara gives the tasks.
#include "installer/install_switches.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include "foundation/system/own_temp_folder.h"
#include "foundation/system/text_convert.h"
#include "installer/ixo_mgr.h"
#include "services/track/track_records.h"
#include "tests/support/own_temp_world.h"
#include "tests/support/test_paths.h"

namespace {

const std::wstring kBase = L"C:\\Program Files\\Talvenor\\";

TaskInfo Task(int pid, TaskType type, const std::wstring& name = L"", bool startup = false) {
    TaskInfo task;
    task.pid = pid;
    task.type = type;
    task.productName = name;
    task.productExe = name + L".exe";
    task.startup = startup;
    return task;
}

// The log switch's quoted path: a new file in the program's own folder.
std::wstring Log(int pid) { return L"\"" + OwnTempFolder() + L"IXO-" + std::to_wstring(pid) + L".log\""; }

// A manager for the product Talvenor Quillory, installing under
// "C:\Program Files" (as the user typed it, without the closing backslash),
// with the main window 0x1A2B.
struct QuilloryManager {
    QuilloryManager() : mgr{DownloadManagerFactory()} {
        mgr.productConfig.ProductBrand = L"Talvenor";
        mgr.productConfig.ProductName = L"Quillory";
        mgr.productConfig.PrivacyPost = L"0";
        mgr.runConfig.InstallPath = L"C:\\Program Files";
        mgr.mainWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1A2B));
    }
    IxoMgr mgr;
};

struct SwitchCase {
    const char* name;
    std::vector<TaskInfo> tasks;
    std::wstring privacyPost;
    std::wstring clipboard;
    // Per task, in list order.
    std::vector<std::wstring> params;
    std::vector<std::wstring> installDirs;
    std::vector<std::wstring> exePaths;
};

TEST(BuildInstallPara, GivesEveryTaskTypeItsExactSwitchesAndFolders) {
    testsupport::OwnTempWorld world;
    const std::wstring product = kBase + L"Quillory\\";
    // Folders are quoted without their final backslash (see below).
    const std::wstring productSwitches =
        L" /installpath:\"" + kBase + L"Quillory\" /DIR=\"" + kBase + L"Quillory\"";

    TaskInfo scene = Task(10, PT_PRODUCT, L"Quillory", true);
    scene.sceneCode = L"SC_77";
    TaskInfo withArg = Task(10, PT_PRODUCT, L"Quillory", true);
    withArg.installArg = L"tok=5";
    TaskInfo depWithArg = Task(21, PT_DEPENDENT, L"Helper");
    depWithArg.installArg = L"d1";

    const SwitchCase cases[] = {
        {"product with scene code",
         {scene},
         L"0",
         L"",
         {L"/VERYSILENT /NOPAGE /SUPPRESSMSGBOXES /LANG=ENG /LOG=" + Log(10) + productSwitches +
          L" /IXOWIN=1A2B /PID=10 /SCENE_CODE=SC_77"},
         {product},
         {product + L"Quillory.exe"}},
        {"privacy mode, install argument and clipboard parameter",
         {withArg},
         L"1",
         L"vqpromo=abc123",
         {L"/VERYSILENT /NOPAGE /SUPPRESSMSGBOXES /LANG=ENG /LOG=" + Log(10) + productSwitches +
          L" /IXOWIN=1A2B /PID=10 /POP_PRIVACY /TOKEN_PRODUCTINSTALL_ARG=tok=5 vqpromo=abc123"},
         {product},
         {product + L"Quillory.exe"}},
        {"the companion as product, a refused clipboard parameter left out",
         {Task(10819, PT_PRODUCT, L"Lumahub", true)},
         L"0",
         L"vqpromo=a\" /DIR=\"C:\\evil",
         {L"/VERYSILENT /NOPAGE /SUPPRESSMSGBOXES /LANG=ENG /LOG=" + Log(10819) + productSwitches +
          L" /IXOWIN=1A2B /PID=10819 /NOTRUN"},
         {product},
         {product + L"Lumahub.exe"}},
        {"a startup dependent takes the product into its folder",
         {Task(9876, PT_DOTNET), Task(20, PT_DEPENDENT, L"Studio", true), depWithArg,
          Task(10, PT_PRODUCT, L"Quillory")},
         L"0",
         L"",
         {L"/VERYSILENT /NOPAGE ",
          L"/VERYSILENT /NOPAGE /LANG=ENG /LOG=" + Log(20) + L" /IXOWIN=1A2B /PID=20 /installpath: \"" + kBase +
              L"Studio\" /DIR=\"" + kBase + L"Studio\"",
          L"/VERYSILENT /NOPAGE /LANG=ENG /LOG=" + Log(21) + L" /IXOWIN=1A2B /PID=21 /TOKEN_PRODUCTINSTALL_ARG=d1",
          L"/VERYSILENT /NOPAGE /SUPPRESSMSGBOXES /LANG=ENG /LOG=" + Log(10) + L" /installpath:\"" + kBase +
              L"Studio\" /DIR=\"" + kBase + L"Studio\" /IXOWIN=1A2B /PID=10"},
         {L"", kBase + L"Studio\\", L"", kBase + L"Studio\\"},
         {L"", kBase + L"Studio\\Studio.exe", L"", kBase + L"Studio\\Quillory.exe"}},
        // The startup product is a dependent that is not among the tasks (it
        // was installed already): the product keeps its own folder.
        {"startup product not among the tasks",
         {Task(21, PT_DEPENDENT, L"Helper"), Task(10, PT_PRODUCT, L"Quillory")},
         L"0",
         L"",
         {L"/VERYSILENT /NOPAGE /LANG=ENG /LOG=" + Log(21) + L" /IXOWIN=1A2B /PID=21",
          L"/VERYSILENT /NOPAGE /SUPPRESSMSGBOXES /LANG=ENG /LOG=" + Log(10) + productSwitches +
              L" /IXOWIN=1A2B /PID=10"},
         {L"", product},
         {L"", product + L"Quillory.exe"}},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        QuilloryManager s;
        s.mgr.productConfig.PrivacyPost = c.privacyPost;
        s.mgr.clipboardParam = c.clipboard;
        s.mgr.tasks = c.tasks;
        s.mgr.BuildInstallPara(L"ENG");
        ASSERT_EQ(s.mgr.tasks.size(), c.params.size());
        for (size_t i = 0; i < c.params.size(); ++i) {
            EXPECT_EQ(s.mgr.tasks[i].installParams, c.params[i]) << i;
            EXPECT_EQ(s.mgr.tasks[i].installDir, c.installDirs[i]) << i;
            EXPECT_EQ(s.mgr.tasks[i].exePath, c.exePaths[i]) << i;
        }
        EXPECT_EQ(s.mgr.GetRunConfig().InstallPath, L"C:\\Program Files\\");
    }
}

// The arguments as the installers read them (CommandLineToArgvW, the usual
// rules): a backslash before a closing quote would escape it and swallow the
// switches after it, so every quoted value must come back whole.
std::vector<std::wstring> Arguments(const std::wstring& params) {
    std::vector<std::wstring> arguments;
    int count = 0;
    LPWSTR* list = CommandLineToArgvW((L"setup.exe " + params).c_str(), &count);
    for (int i = 1; list && i < count; ++i) arguments.push_back(list[i]);
    LocalFree(list);
    return arguments;
}

TEST(BuildInstallPara, EveryQuotedArgumentComesBackWholeByTheUsualRules) {
    testsupport::OwnTempWorld world;
    const std::wstring temp = OwnTempFolder();
    for (const wchar_t* installPath : {L"C:\\Program Files", L"C:\\Program Files\\", L"D:\\My Apps\\"}) {
        SCOPED_TRACE(WideToUtf8(installPath));
        QuilloryManager s;
        s.mgr.isForkInstance = true;
        s.mgr.productConfig.ProductID = L"10";
        s.mgr.runConfig.InstallPath = installPath;
        s.mgr.tasks = {Task(20, PT_DEPENDENT, L"Studio", true), Task(10819, PT_DEPENDENT, L"Lumahub"),
                       Task(10, PT_PRODUCT, L"Quillory")};
        s.mgr.BuildInstallPara(L"ENG");
        std::wstring root = installPath;
        while (root.back() == L'\\') root.pop_back();
        const std::wstring studio = root + L"\\Talvenor\\Studio";

        EXPECT_EQ(Arguments(s.mgr.tasks[0].installParams),
                  (std::vector<std::wstring>{L"/VERYSILENT", L"/NOPAGE", L"/LANG=ENG", L"/LOG=" + temp + L"IXO-20.log",
                                             L"/IXOWIN=1A2B", L"/PID=20", L"/installpath:", studio,
                                             L"/DIR=" + studio}));
        const std::vector<std::wstring> companion = Arguments(s.mgr.tasks[1].installParams);
        ASSERT_EQ(companion.size(), 8u);
        EXPECT_EQ(companion[6], L"/NOTRUN");
        EXPECT_EQ(companion[7].compare(0, 14 + temp.size(), L"/HOSTINFOPATH=" + temp), 0);
        DeleteFileW(companion[7].substr(14).c_str());
        EXPECT_EQ(Arguments(s.mgr.tasks[2].installParams),
                  (std::vector<std::wstring>{L"/VERYSILENT", L"/NOPAGE", L"/SUPPRESSMSGBOXES", L"/LANG=ENG",
                                             L"/LOG=" + temp + L"IXO-10.log", L"/installpath:" + studio,
                                             L"/DIR=" + studio, L"/IXOWIN=1A2B", L"/PID=10"}));
        // The folders the tasks keep for their own use still end in a backslash.
        EXPECT_EQ(s.mgr.tasks[2].installDir, studio + L"\\");
    }
}

TEST(BuildInstallPara, RecordsTheProductLogAndTheInstallArgumentForTheReports) {
    testsupport::OwnTempWorld world;
    QuilloryManager s;
    TaskInfo product = Task(4321, PT_PRODUCT, L"Quillory", true);
    product.installArg = L"token_xyz";
    s.mgr.tasks = {product};
    s.mgr.BuildInstallPara(L"DEU");
    EXPECT_EQ(GetInstallerLogPath(), OwnTempFolder() + L"IXO-4321.log");
    EXPECT_EQ(GetTrackValue("token"), "token_xyz");
    EXPECT_NE(s.mgr.tasks[0].installParams.find(L" /LANG=DEU /LOG="), std::wstring::npos);
}

// In the fork instance the companion's installer learns about the main run
// from the host-info file, named last and quoted.
TEST(BuildInstallPara, GivesTheForkInstancesCompanionTheHostInfoFile) {
    testsupport::OwnTempWorld world;
    QuilloryManager s;
    s.mgr.isForkInstance = true;
    s.mgr.productConfig.ProductID = L"10";
    s.mgr.tasks = {Task(10819, PT_DEPENDENT, L"Lumahub")};
    s.mgr.BuildInstallPara(L"ENG");
    const std::wstring params = s.mgr.tasks[0].installParams;
    const std::wstring head = L"/VERYSILENT /NOPAGE /LANG=ENG /LOG=" + Log(10819) +
                              L" /IXOWIN=1A2B /PID=10819 /NOTRUN /HOSTINFOPATH=\"" + OwnTempFolder() + L"ixo_fork_lhb_";
    ASSERT_EQ(params.compare(0, head.size(), head), 0) << WideToUtf8(params);
    ASSERT_EQ(params.back(), L'"');
    const std::wstring path = params.substr(params.find(L"/HOSTINFOPATH=\"") + 15, std::wstring::npos);
    const std::wstring file = path.substr(0, path.size() - 1);
    EXPECT_EQ(file.substr(file.size() - 4), L".txt");
    EXPECT_NE(testsupport::ReadFileBytes(file).find("\"product_id\":\"10\""), std::string::npos);
    // That run ends: what it held is let go.
    s.mgr.heldNamedFiles.clear();
    DeleteFileW(file.c_str());

    // The main instance passes the companion no host information.
    QuilloryManager main;
    main.mgr.tasks = {Task(10819, PT_DEPENDENT, L"Lumahub")};
    main.mgr.BuildInstallPara(L"ENG");
    EXPECT_EQ(main.mgr.tasks[0].installParams,
              L"/VERYSILENT /NOPAGE /LANG=ENG /LOG=" + Log(10819) + L" /IXOWIN=1A2B /PID=10819");
}

// The installers run elevated and write their logs where they are told; the
// reports read those logs by name and send them. Each name is a new empty
// file of the program's own when the installer is told it: an earlier run's
// log (and its sub-package logs) goes first, a name held by a link (one to
// nowhere too) gives way to the next one, and without a folder of its own the installer gets no log
// switch. Nothing outside the program's own folder is touched.
TEST(BuildInstallPara, TellsEachInstallerANewLogOfItsOwn) {
    for (testsupport::TempRoad road : testsupport::kTempRoads) {
        SCOPED_TRACE(testsupport::TempRoadName(road));
        testsupport::OwnTempWorld world(road);
        ASSERT_TRUE(world.planted);
        const std::wstring own = world.Own();
        ASSERT_FALSE(own.empty());
        ASSERT_TRUE(testsupport::WriteFileBytes(own + L"IXO-10.log", "an earlier run"));
        ASSERT_TRUE(testsupport::WriteFileBytes(own + L"IXO-10.SubPack2.log", "an earlier run"));
        ASSERT_TRUE(world.LinkInOwnFolder(L"IXO-20.log"));
        ASSERT_TRUE(world.LinkInOwnFolder(L"IXO-20-1.log"));
        // A link to nowhere: the installer would make the file it names.
        ASSERT_TRUE(testsupport::MakeUnixLink(world.elsewhere + L"made.log", own + L"IXO-20-2.log"));
        QuilloryManager s;
        s.mgr.tasks = {Task(20, PT_DEPENDENT, L"Studio"), Task(10, PT_PRODUCT, L"Quillory")};
        s.mgr.BuildInstallPara(L"ENG");
        EXPECT_NE(s.mgr.tasks[0].installParams.find(L" /LOG=\"" + own + L"IXO-20-3.log\" "), std::wstring::npos)
            << WideToUtf8(s.mgr.tasks[0].installParams);
        EXPECT_NE(s.mgr.tasks[1].installParams.find(L" /LOG=" + Log(10) + L" "), std::wstring::npos);
        EXPECT_EQ(GetInstallerLogPath(), own + L"IXO-10.log");
        EXPECT_EQ(testsupport::ReadFileBytes(own + L"IXO-10.log"), "");
        EXPECT_EQ(testsupport::ReadFileBytes(own + L"IXO-10.SubPack2.log"), "");
        EXPECT_EQ(testsupport::ReadFileBytes(own + L"IXO-20-3.log"), "");
        // Held until the run ends: nobody can put a link in a log's place
        // before its installer writes it, sub-package logs included.
        for (const wchar_t* name : {L"IXO-10.log", L"IXO-10.SubPack1.log", L"IXO-20-3.SubPack3.log"}) {
            EXPECT_FALSE(DeleteFileW((own + name).c_str())) << WideToUtf8(name);
            EXPECT_FALSE(MoveFileExW((own + name).c_str(), (own + L"moved.log").c_str(), 0));
        }
        std::string what;
        EXPECT_TRUE(world.NothingOutsideChanged(&what)) << what;
    }

    testsupport::NoOwnTempFolder none;
    QuilloryManager s;
    s.mgr.tasks = {Task(20, PT_DEPENDENT, L"Studio"), Task(10, PT_PRODUCT, L"Quillory")};
    s.mgr.BuildInstallPara(L"ENG");
    EXPECT_EQ(s.mgr.tasks[0].installParams, L"/VERYSILENT /NOPAGE /LANG=ENG /IXOWIN=1A2B /PID=20");
    EXPECT_EQ(s.mgr.tasks[1].installParams.find(L"/LOG="), std::wstring::npos);
    EXPECT_EQ(GetInstallerLogPath(), L"");
}

TEST(IsAcceptableClipboardParam, TakesOneBoundedArgumentOnly) {
    struct Case {
        std::wstring text;
        bool accepted;
    };
    const Case cases[] = {
        {L"vqpromo=abc123", true},
        {L"vqpromo=a/b-c_d.e:f%20", true},
        {L"vqpromo=" + std::wstring(kMaxClipboardParamLength - 8, L'x'), true},
        {L"vqpromo=" + std::wstring(kMaxClipboardParamLength - 7, L'x'), false},
        {L"", false},
        {L"vqpromo=a b", false},
        {L"vqpromo=a\tb", false},
        {L"vqpromo=a\r\n/DIR=x", false},
        {L"vqpromo=a\"b", false},
        {L"vqpromo='b'", false},
        {L"vqpromo=a\x01", false},
        {L"vqpromo=a\x7f", false},
        {L"vqpromo=a\u00a0b", false},
        {L"vqpromo=a\u3000b", false},
        {L"vqpromo=\u201cb\u201d", false},
        {L"vqpromo=\u00e9t\u00e9", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAcceptableClipboardParam(c.text), c.accepted) << WideToUtf8(c.text);
}

TEST(InstallerWindowText, IsUpperCaseHexadecimal) {
    EXPECT_EQ(InstallerWindowText(nullptr), L"0");
    EXPECT_EQ(InstallerWindowText(reinterpret_cast<HWND>(static_cast<uintptr_t>(0xABCDEF))), L"ABCDEF");
}

}  // namespace
