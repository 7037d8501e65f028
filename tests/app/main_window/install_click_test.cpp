// The press of the install button: the agreement, the running product, the
// installed version and the install folder's checks, each refusal with its
// box and what the window does after it (stays on the start page or goes on
// to the download page).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/system/registry.h"
#include "foundation/system/text_convert.h"
#include "installer/running_processes.h"
#include "tests/app/main_window/main_window_fixture.h"
#include "tests/app/main_window/results_fixture.h"
#include "tests/support/folder_picker_answer.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/wait_until.h"

namespace mainwindowtest {
namespace {

// The product id of these tests: no other test program records an
// installation of it.
const char kProductId[] = "48211";
const wchar_t kChildVariable[] = L"IXO_MAIN_WINDOW_CHILD";

std::wstring SelfPath()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::wstring(path, length < MAX_PATH ? length : 0);
}

// Started as the running product: this program again, which only waits.
TEST(RunningProductChild, WaitsUntilEnded)
{
    wchar_t mode[16] = {};
    if (GetEnvironmentVariableW(kChildVariable, mode, 16) == 0) GTEST_SKIP() << "only as a child";
    Sleep(60000);
}

// This program running a second time, as the installed product's executable.
class RunningCopy {
public:
    RunningCopy()
    {
        const std::wstring self = SelfPath();
        std::wstring line = L"\"" + self + L"\" --gtest_filter=RunningProductChild.WaitsUntilEnded";
        std::vector<wchar_t> buffer(line.begin(), line.end());
        buffer.push_back(L'\0');
        testsupport::ScopedEnvironment child(kChildVariable, L"1");
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        // The child's own test report would mix with this program's.
        startup.dwFlags = STARTF_USESTDHANDLES;
        CreateProcessW(self.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &m_process);
        // Running once the installer's own search finds it among the processes.
        m_found = m_process.hProcess && testsupport::WaitUntil(
                                            [&] {
                                                std::vector<DWORD> ids;
                                                GetRunningProcesses(self, ids);
                                                return std::find(ids.begin(), ids.end(), m_process.dwProcessId) !=
                                                       ids.end();
                                            },
                                            60000);
    }
    ~RunningCopy()
    {
        if (!m_process.hProcess) return;
        TerminateProcess(m_process.hProcess, 1);
        WaitForSingleObject(m_process.hProcess, 5000);
        CloseHandle(m_process.hThread);
        CloseHandle(m_process.hProcess);
    }
    // Started, and found among the running processes within 60 s.
    bool Started() const { return m_found; }
    bool Running() const { return WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT; }

private:
    PROCESS_INFORMATION m_process = {};
    bool m_found = false;
};

// An installation of the test product recorded as the installer core reads
// it, removed again at the end.
class InstalledRecord {
public:
    InstalledRecord(const std::wstring& brand, const std::wstring& version, const std::wstring& exe)
        : m_key(L"Software\\" + brand + L"\\MainWindowTest" + Utf8ToWide(kProductId))
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, m_key.c_str(), 0, nullptr, 0, KEY_WRITE | KEY_WOW64_64KEY,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const DWORD pid = static_cast<DWORD>(atoi(kProductId));
        RegSetValueExW(key, L"PID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&pid), sizeof(pid));
        SetText(key, L"InstallInfo", L"1");
        SetText(key, L"Version", version);
        SetText(key, L"InstallName", exe);
        RegCloseKey(key);
    }
    ~InstalledRecord() { RegDeleteKeyExW(HKEY_LOCAL_MACHINE, m_key.c_str(), KEY_WOW64_64KEY, 0); }

private:
    static void SetText(HKEY key, const wchar_t* name, const std::wstring& text)
    {
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    std::wstring m_key;
};

class InstallClickTest : public MainWindowTest {
protected:
    // The window with the test product; the install folder a scratch folder
    // unless the test names another.
    void Open(std::map<std::string, std::string> product)
    {
        product.emplace("ProductID", kProductId);
        OpenWindow({product, {}});
        UseInstallFolder(folder.Path());
    }

    // The folder as the folder choice sets it.
    void UseInstallFolder(const std::wstring& path)
    {
        mgr->UpdateRunConfig([&path](RunConfig& config) { config.InstallPath = path; });
        Window().setEditInstallFolder(path);
        Pump();
    }

    void TickAgreement()
    {
        Click(L"cbx_agree");
        ASSERT_TRUE(C().cbxAgree->IsChecked());
    }

    bool OnDownloadPage()
    {
        return C().layDownload->IsVisible() && !C().layBefore->IsVisible();
    }

    // Goes on: the download page comes; stays: after a while still the start page.
    void ExpectOutcome(bool goesOn)
    {
        if (goesOn) {
            EXPECT_TRUE(PumpUntil([this] { return OnDownloadPage(); }, 60000)) << "the download page did not come";
        } else {
            Pump(500);
            EXPECT_TRUE(C().layBefore->IsVisible()) << "left the start page";
            EXPECT_FALSE(C().layDownload->IsVisible());
            EXPECT_EQ(LogSince().find("[INFO] IxoWnd Download"), std::string::npos) << "a download thread started";
        }
    }

    testsupport::ScratchDir folder;
};

// ---- the agreement --------------------------------------------------------------

TEST_F(InstallClickTest, TheAgreementIsAskedForWhenNotTicked)
{
    struct Case {
        const char* what;
        bool ticked;
        const wchar_t* answer;  // of the privacy box, when it comes
        bool goesOn;
    };
    const Case cases[] = {
        {"ticked: no box", true, nullptr, true},
        {"not ticked, agreed in the box", false, L"btn_agree_install", true},
        {"not ticked, refused in the box", false, L"btn_not_agree", false},
        {"not ticked, the box closed with Alt+F4", false, BoxAnswer::kAltF4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open({});
        if (c.ticked) TickAgreement();
        {
            BoxAnswer box(L"ixo_privacybox", {c.answer ? c.answer : L"btn_not_agree"});
            Click(L"btn_install");
            EXPECT_EQ(box.Answered(), c.answer ? 1 : 0);
        }
        ExpectOutcome(c.goesOn);
        EXPECT_EQ(C().cbxAgree->IsChecked(), c.goesOn);
        if (!c.goesOn) {
            EXPECT_NE(LogSince().find("user not agree privacy and eula"), std::string::npos);
        }
        CloseWindow();
    }
}

TEST_F(InstallClickTest, ThePrivacyBoxOverTheStartPage)
{
    Open({});
    skinuitest::WindowPixels picture;
    {
        BoxAnswer box(L"ixo_privacybox", {L"btn_not_agree"}, [&](HWND boxHwnd) {
            picture = Capture(Hwnd());
            DrawOver(picture, Hwnd(), Capture(boxHwnd), boxHwnd);
        });
        Click(L"btn_install");
        ASSERT_EQ(box.Answered(), 1);
        EXPECT_EQ(box.Threads()[0], GetCurrentThreadId()) << "the click's box runs on the UI thread";
    }
    WritePicture(picture, "main_privacy_box_over_start.png");
}

// ---- a second click ---------------------------------------------------------------

// A click as the user's mouse queues it: delivered when the window's thread
// next takes its messages.
void PostClick(HWND hwnd, const wchar_t* name)
{
    SkinUI::CControlUI* control = WindowObject(hwnd)->GetPaintManager().FindControl(name);
    ASSERT_NE(control, nullptr);
    const RECT rc = control->GetPos();
    const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    PostMessageW(hwnd, WM_MOUSEMOVE, 0, at);
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

using SecondClickTest = EngineWindowTest;

// The install click waits for the preparation, delivering the window's
// messages: a second click then is the same request. The tasks go to the
// engine once, nothing is cancelled, and the run installs.
TEST_F(SecondClickTest, ASecondInstallClickWhileThePreparationRunsIsTakenOnce)
{
    apiFaults = ",stall=0.3";
    WindowOptions options;
    options.waitForPrepare = false;
    OpenWithEngine(options);
    Click(L"cbx_agree");  // delivers the window's start: the preparation runs
    ASSERT_TRUE(C().cbxAgree->IsChecked());
    ASSERT_FALSE(Window().WaitForPrepare(0)) << "the preparation ended before the clicks";
    PostClick(Hwnd(), L"btn_install");
    PostClick(Hwnd(), L"btn_install");
    ASSERT_TRUE(PumpUntil([this] { return !mgr->tasks.empty() && engine->Adds(kProduct) >= 1; }, 60000))
        << "the install did not start";
    Pump(1500);  // room for a second hand-off
    const std::string log = LogSince();
    EXPECT_EQ(Count(log, "[INFO] OnClick install."), 1u) << log;
    EXPECT_EQ(Count(log, "[INFO] IxoWnd Download, call ixo mgr."), 1u);
    for (const TaskInfo& task : mgr->tasks) EXPECT_EQ(engine->Adds(task.pid), 1) << "task " << task.pid;

    InstallSucceeds();
    ExpectOneReport(CLOSETYPE_INSTALLED);
}

// However a second start of the downloads comes, the window refuses it while
// the first hands the tasks over or once it did.
TEST_F(SecondClickTest, ASecondStartOfTheDownloadsIsRefused)
{
    OpenWithEngine();
    StartDownloads();
    PostMessageW(Hwnd(), WM_DOWNLOAD_START, 0, 0);
    PostMessageW(Hwnd(), WM_DOWNLOAD_START, 0, 0);
    Pump(1000);
    for (const TaskInfo& task : mgr->tasks) EXPECT_EQ(engine->Adds(task.pid), 1) << "task " << task.pid;
    EXPECT_EQ(Count(LogSince(), "[WARN] WM_DOWNLOAD_START refused: the downloads are under way."), 2u);
}

// ---- the running product ------------------------------------------------------------

TEST_F(InstallClickTest, ARunningProductIsEndedOnlyByTheExplicitButton)
{
    struct Case {
        const char* what;
        const wchar_t* answer;
        bool ended;  // the product, and the install goes on
    };
    const Case cases[] = {
        {"close it for me", L"btn_ok", true},
        {"I closed it myself", L"btn_cancel", false},
        {"the box closed with Alt+F4", BoxAnswer::kAltF4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunningCopy product;
        ASSERT_TRUE(product.Started());
        InstalledRecord installed(L"Talvenor", L"1.0.0.0", SelfPath());
        Open({{"AllowRunTimeInstall", "0"}});
        mgr->serverConfig.version = L"2.0.0.0";
        TickAgreement();
        {
            BoxAnswer box(L"ixo_messagebox", {c.answer});
            Click(L"btn_install");
            ASSERT_EQ(box.Answered(), 1);
            const std::wstring pattern = lang->GetString(L"product_is_running_tip");
            const std::wstring start = pattern.substr(0, pattern.find(L"%s"));
            EXPECT_EQ(box.Texts()[0].compare(0, start.size(), start), 0) << WideToUtf8(box.Texts()[0]);
            EXPECT_NE(box.Texts()[0].find(L"app_main_window_tests.exe"), std::wstring::npos);
        }
        if (c.ended) {
            EXPECT_FALSE(product.Running()) << "the product still runs";
        } else {
            Sleep(300);
            EXPECT_TRUE(product.Running()) << "the user's product was ended";
        }
        ExpectOutcome(c.ended);
        CloseWindow();
    }
}

// In privacy mode the preparation asks: a box closed with Alt+F4 (or its X,
// or Esc) is no answer; the user's product runs on and the box asks again.
TEST_F(InstallClickTest, InPrivacyModeOnlyTheExplicitButtonEndsARunningProduct)
{
    RunningCopy product;
    ASSERT_TRUE(product.Started());
    InstalledRecord installed(L"Talvenor", L"1.0.0.0", SelfPath());
    BoxAnswer box(L"ixo_messagebox", {BoxAnswer::kAltF4});
    WindowOptions options;
    options.product = {{"ProductID", kProductId}, {"PrivacyPost", "1"}, {"AllowRunTimeInstall", "0"}};
    options.waitForPrepare = false;
    OpenWindow(options);
    ASSERT_TRUE(PumpUntil([&] { return box.Answered() >= 2; }, 30000)) << "the box did not ask again";
    EXPECT_TRUE(product.Running()) << "the user's product was ended";
    const std::string log = LogSince();
    EXPECT_NE(log.find("user claimed process closed, will re-check."), std::string::npos);
    EXPECT_EQ(log.find("terminating"), std::string::npos);
    CloseWindow();
}

TEST_F(InstallClickTest, ARunningProductIsLeftAloneWhenInstallingBesideItIsAllowed)
{
    RunningCopy product;
    ASSERT_TRUE(product.Started());
    InstalledRecord installed(L"Talvenor", L"1.0.0.0", SelfPath());
    Open({{"AllowRunTimeInstall", "1"}});
    mgr->serverConfig.version = L"2.0.0.0";
    TickAgreement();
    {
        BoxAnswer box(L"ixo_messagebox", {L"btn_ok"});
        Click(L"btn_install");
        EXPECT_EQ(box.Answered(), 0);
    }
    ExpectOutcome(true);
    EXPECT_TRUE(product.Running());
}

// ---- the installed version ----------------------------------------------------------

TEST_F(InstallClickTest, TheSameOrANewerInstalledVersionAsksBeforeCovering)
{
    struct Case {
        const char* what;
        const wchar_t* installed;  // "" none
        const wchar_t* answer;     // of the cover box, when it comes
        bool goesOn;
    };
    const Case cases[] = {
        {"none installed", L"", nullptr, true},
        {"an older one", L"1.2.3.3", nullptr, true},
        {"the same, cover it", L"1.2.3.4", L"btn_ok", true},
        {"the same, keep it", L"1.2.3.4", L"btn_cancel", false},
        {"a newer one, keep it", L"1.2.10.0", L"btn_cancel", false},
        {"a newer one, closed with Alt+F4", L"2.0", BoxAnswer::kAltF4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<InstalledRecord> installed;
        if (*c.installed) installed.reset(new InstalledRecord(L"Talvenor", c.installed, L"C:\\nowhere\\Quillory.exe"));
        Open({});
        mgr->serverConfig.version = L"1.2.3.4";
        TickAgreement();
        {
            BoxAnswer box(L"ixo_messagebox", {c.answer ? c.answer : L"btn_cancel"});
            Click(L"btn_install");
            ASSERT_EQ(box.Answered(), c.answer ? 1 : 0);
            if (c.answer) {
                EXPECT_EQ(box.Texts()[0], lang->GetString(L"tipmsg_installed"));
            }
        }
        ExpectOutcome(c.goesOn);
        CloseWindow();
    }
}

// ---- the install folder --------------------------------------------------------------

TEST_F(InstallClickTest, AnUnusableInstallFolderIsRefusedWithItsBox)
{
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    testsupport::ScratchDir other;
    // A file where the folder should be: nothing can be created in it.
    const std::wstring fileAsFolder = other.File(L"a file");
    ASSERT_TRUE(testsupport::WriteFileBytes(fileAsFolder, "x"));
    // A file where the product's own folder should be created.
    testsupport::ScratchDir blocked;
    ASSERT_TRUE(testsupport::WriteFileBytes(blocked.File(L"Talvenor"), "x"));

    struct Case {
        const char* what;
        std::string adminRule;
        std::wstring folder;
        const wchar_t* textKey;
        std::vector<std::wstring> answers;
        bool goesOn;
    };
    const Case cases[] = {
        {"an administrator folder where none is allowed", "0", std::wstring(windows) + L"\\Quillory",
         L"tipmsg_adminpath", {L"btn_ok"}, false},
        {"an administrator folder where it is allowed", "1", std::wstring(windows) + L"\\Temp", nullptr, {}, true},
        {"no write access, the box closed", "1", fileAsFolder, L"unavailable_dir_tip", {BoxAnswer::kAltF4}, false},
        {"no write access, continued without another folder", "1", fileAsFolder, L"unavailable_dir_tip",
         {L"btn_ok", BoxAnswer::kAltF4}, false},
        {"the product's folder cannot be created", "1", blocked.Path(), L"errmsg_pathnoexist", {L"btn_ok"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open({{"IsAllowInstallAdminPath", c.adminRule}});
        UseInstallFolder(c.folder);
        TickAgreement();
        {
            BoxAnswer box(L"ixo_messagebox", c.answers.empty() ? std::vector<std::wstring>{L"btn_ok"} : c.answers);
            Click(L"btn_install");
            ASSERT_EQ(box.Answered(), static_cast<int>(c.answers.size()));
            for (const std::wstring& text : box.Texts()) EXPECT_EQ(text, lang->GetString(c.textKey));
        }
        ExpectOutcome(c.goesOn);
        CloseWindow();
    }
}

TEST_F(InstallClickTest, TheUnusableFolderBoxTakesAnotherFolderAndGoesOn)
{
    testsupport::ScratchDir other;
    const std::wstring fileAsFolder = other.File(L"a file");
    ASSERT_TRUE(testsupport::WriteFileBytes(fileAsFolder, "x"));
    testsupport::ScratchDir chosen(testsupport::PickerDrive());
    const std::wstring chosenFolder = chosen.Path().substr(0, chosen.Path().size() - 1);

    Open({});
    UseInstallFolder(fileAsFolder);
    TickAgreement();
    {
        // Browse in the box's folder row, then continue.
        BoxAnswer box(L"ixo_messagebox", {L"btn_ok"}, [&](HWND boxHwnd) {
            testsupport::FolderPickerAnswer picker(chosenFolder);
            ClickIn(boxHwnd, L"btn_browse");
            EXPECT_TRUE(picker.Answered()) << picker.Why();
        });
        Click(L"btn_install");
        EXPECT_EQ(box.Answered(), 1);
    }
    ExpectOutcome(true);
    EXPECT_EQ(mgr->GetRunConfig().InstallPath, chosenFolder + L"\\");
    EXPECT_EQ(std::wstring(C().editInstallDir->GetText().GetData()),
              chosenFolder + L"\\Talvenor\\" + mgr->GetStartupProductName() + L"\\");
}

TEST_F(InstallClickTest, TooLittleSpaceShowsTheDiskFullBox)
{
    const uint64_t package = 100ull << 20;
    struct Case {
        const char* what;
        uint64_t freeBytes;
        std::vector<std::wstring> answers;
        bool goesOn;
    };
    const Case cases[] = {
        {"room for the package but not the installation, the box closed", 2 * package, {BoxAnswer::kAltF4}, true},
        {"no room for the package, the box closed", package / 2, {BoxAnswer::kAltF4}, false},
        {"no room, continued twice without another folder", package / 2,
         {L"btn_ok", L"btn_ok", BoxAnswer::kAltF4}, false},
        {"room for everything", 10 * package, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open({});
        mgr->packageSize = package;
        volumes.SetFreeBytes(c.freeBytes);
        TickAgreement();
        {
            BoxAnswer box(L"ixo_messagebox", c.answers.empty() ? std::vector<std::wstring>{L"btn_ok"} : c.answers);
            Click(L"btn_install");
            ASSERT_EQ(box.Answered(), static_cast<int>(c.answers.size()));
            const std::wstring text =
                lang->GetString(L"not_enough_disk_space") + L" " + lang->GetString(L"change_dir_or_clean_disk");
            for (const std::wstring& shown : box.Texts()) EXPECT_EQ(shown, text);
        }
        ExpectOutcome(c.goesOn);
        volumes.SetFreeBytes(1ull << 40);
        CloseWindow();
    }
}

}  // namespace
}  // namespace mainwindowtest
