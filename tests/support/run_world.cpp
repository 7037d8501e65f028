/*
 * Sets up one complete installer run against the local test server, starts it and reads back its
 * traces. RunWorld's constructor writes the packages and the run folder and scripts the server;
 * Start launches a driver on that folder as a process of its own, which a DriverProcess owns.
 * Afterwards the journal functions tell what the server saw, and the free functions at the end
 * take records and files apart. The id made for each test ties this together: it stands in the
 * addresses, the registry key and the pause and hold names.
 */
#include "tests/support/run_world.h"

#include <gtest/gtest.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "foundation/hash/md5.h"
#include "foundation/system/folders.h"
#include "foundation/system/registry.h"
#include "foundation/system/text_convert.h"
#include "installer/running_processes.h"
#include "tests/services/support/web_services.h"
#include "tests/support/desktop_shell.h"
#include "tests/support/scoped_environment.h"

using testsupport::Escape;
using testsupport::JournalEntry;
using testsupport::LocalServer;

namespace runtest {

namespace {

const wchar_t kPlanVariable[] = L"IXO_FAKE_INSTALLER_PLAN";
// Each world keeps its own App Paths below this key, and the settings file hands that place to the
// driver.
const wchar_t kAppPathsRoot[] = L"SOFTWARE\\IxoTests\\HeadlessRun\\";
const wchar_t kCompanionKey[] = L"Talvenor Lumahub";

std::wstring FolderArgument(const std::wstring& folder)
{
    // A backslash before the closing quote would escape it.
    return folder.size() > 3 && folder.back() == L'\\' ? folder.substr(0, folder.size() - 1) : folder;
}

std::wstring Wide(const std::string& text)
{
    return Utf8ToWide(text);
}

std::string Narrow(const std::wstring& text)
{
    return WideToUtf8(text);
}

// Bytes that no range mix-up keeps in place: a shifted or repeated piece
// shows in the package's MD5.
void AppendPadding(std::string& bytes, size_t count)
{
    // The seed is fixed, so the same count gives the same bytes, and with them the same MD5, in
    // every run.
    uint32_t state = 0x9E3779B9u;
    const size_t start = bytes.size();
    bytes.resize(start + count);
    for (size_t i = 0; i < count; ++i) {
        // Unsigned arithmetic wraps at 32 bits, which this generator relies on. The top byte is
        // taken because the low bits of such a generator repeat after short periods.
        state = state * 1664525u + 1013904223u;
        bytes[start + i] = static_cast<char>(state >> 24);
    }
}

void DeleteRegistryTree(const std::wstring& parent, const std::wstring& name)
{
    // 64-bit and 32-bit programs see separate views of HKEY_LOCAL_MACHINE\Software, and a run may
    // have written to either. A view without the parent key is passed over.
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        RegKey key;
        if (key.Open(HKEY_LOCAL_MACHINE, parent, KEY_ALL_ACCESS | view)) RegDeleteTreeW(key.Get(), name.c_str());
    }
}

// Walks the tree depth first. folder is the path searched and must end in a backslash; prefix is
// the same place relative to the start, so a file b.txt in a subfolder a is recorded as "a\b.txt".
// Empty folders leave no trace in the list.
void ListFiles(const std::wstring& folder, const std::wstring& prefix, std::vector<std::wstring>& files)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ListFiles(folder + name + L"\\", prefix + name + L"\\", files);
        else
            files.push_back(prefix + name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

}  // namespace

DriverProcess::~DriverProcess()
{
    // A driver that never started, or whose handle was moved away, is null here and needs nothing.
    // One that still runs is ended, so that it does not outlive its test.
    if (!m_process) return;
    if (Running()) Kill();
    CloseHandle(m_process);
}

// Takes over the other object's handle and leaves null there, so that a single object closes it. A
// driver held until now is killed if it still runs; assigning an object to itself changes nothing.
DriverProcess& DriverProcess::operator=(DriverProcess&& other) noexcept
{
    if (this != &other) {
        this->~DriverProcess();
        m_process = other.m_process;
        other.m_process = nullptr;
    }
    return *this;
}

// Gives the driver's exit code, or -1 when there is no process or the time runs out, which also
// fails the test and kills the driver. The handle stays open, so a later call can ask again.
int DriverProcess::Wait(DWORD ms)
{
    if (!m_process) return -1;
    if (WaitForSingleObject(m_process, ms) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "the driver did not end within " << ms << " ms";
        Kill();
        return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(m_process, &code);
    return static_cast<int>(code);
}

void DriverProcess::Kill()
{
    if (!m_process) return;
    // 255 is the exit code that a later Wait reports for a killed driver.
    TerminateProcess(m_process, 255);
    // What the driver leaves is read right after: its end is what counts,
    // not the request to end it.
    if (WaitForSingleObject(m_process, 120000) != WAIT_OBJECT_0)
        ADD_FAILURE() << "the killed driver did not end within 120 s";
}

bool DriverProcess::Running() const
{
    // A timeout of zero asks without waiting: a process handle is signalled once the process has
    // ended, so WAIT_TIMEOUT means it still runs.
    return m_process && WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT;
}

RunWorld::RunWorld(const WorldOptions& options)
    : m_id(testsupport::TestId("run")),
      m_brand(L"IxoRun" + Wide(testsupport::UniqueToken("b"))),
      m_packages(testsupport::WinePath(std::string(IXO_BINARY_DIR) + "/headless-run/" + m_id) + L"\\"),
      m_appPathsKey(kAppPathsRoot + Wide(m_id) + L"\\App Paths\\"),
      m_dependentPid(options.companion ? kCompanionPid : kDependentPid),
      m_companion(options.companion)
{
    // Makes the missing parent folders too, which CreateDirectoryW would not.
    SHCreateDirectoryExW(nullptr, FolderArgument(m_packages).c_str(), nullptr);
    // The packages come first, because ScriptServer hashes and measures the bytes loaded here. A
    // failed ASSERT leaves only the step it stands in, so the steps after it still run.
    WritePackages(options);
    WriteRunFolder(options);
    ScriptServer(options);
}

RunWorld::~RunWorld()
{
    // A failed test may leave an installer or the product running: ended
    // here, it holds neither the run's files nor the test's output open.
    for (const std::wstring& folder : {SaveFolder(), SystemSaveFolder(), ProductFolder()}) {
        std::vector<DWORD> ids;
        if (GetRunningProcesses(folder, ids)) TerminateAllRunningProcesses(ids);
    }
    // Processes started later by this test program would inherit the variable and be pointed at
    // this world's plan.
    SetEnvironmentVariableW(kPlanVariable, nullptr);
    // Done whether or not the test paused or held anything, so that no reply under this id is left
    // waiting at the server. The results do not matter here.
    LiftProductPause();
    ReleaseOffer();
    DeleteRegistryTree(L"Software", m_brand);
    // The companion is installed under a fixed brand instead of m_brand, so removing the brand's
    // tree above does not reach it. Only its own key goes, not the whole brand.
    if (m_companion) DeleteRegistryTree(L"Software\\Talvenor", kCompanionKey);
    DeleteRegistryTree(kAppPathsRoot, Wide(m_id));
    // What the run left in the program's own folder in the temporary
    // folder: the installers' logs and the copies of the track report.
    const std::wstring temp = GetTempDir() + L"Talvenor\\IXO\\";
    for (int pid : {kProductPid, m_dependentPid}) {
        const std::wstring id = std::to_wstring(pid);
        DeleteFileW((temp + L"IXO-" + id + L".log").c_str());
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((temp + L"IXO_" + id + L"_T*.json").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) continue;
        do {
            DeleteFileW((temp + found.cFileName).c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    testsupport::DeleteFolderTree(m_packages);
}

std::wstring RunWorld::SaveFolder() const
{
    return RunFolder() + L"drive\\" + m_brand + L"\\Download\\";
}

std::wstring RunWorld::SystemSaveFolder() const
{
    return RunFolder() + L"system\\" + m_brand + L"\\Download\\";
}

std::wstring RunWorld::RunConfigPath() const
{
    return SaveFolder() + L"IXO_DOWNTASK_" + std::to_wstring(kProductPid) + L".xml";
}

std::wstring RunWorld::ProductFolder() const
{
    // Follows from install_path in the settings and the brand in product.xml; a change to either
    // has to be made here too.
    return RunFolder() + L"Programs\\" + m_brand + L"\\Quillory\\";
}

std::wstring RunWorld::BrowserPath() const
{
    return RunFolder() + L"browsers\\chrome.exe";
}

std::wstring RunWorld::HoldFile(const std::string& point) const
{
    // Only builds the name. For "product-installer" it is the very path that WriteRunFolder puts
    // behind "hold=" in the plan, so both sides mean the same file.
    return RunFolder() + L"hold." + Wide(point);
}

std::string RunWorld::ProductPath() const
{
    // The m_id level is the name under which ScriptServer registers the package folder with the
    // server.
    return "/packages/" + m_id + "/" + Narrow(ProductFileName());
}

std::string RunWorld::DependentPath() const
{
    return "/packages/" + m_id + "/" + Narrow(DependentFileName());
}

bool RunWorld::PauseProductAt(int64_t offset) const
{
    // Has an effect only in a world made with pausableProduct, since that option puts the matching
    // pause name into the product's address.
    return LocalServer::Get().PauseAt(m_id, offset);
}

bool RunWorld::LiftProductPause() const
{
    return LocalServer::Get().LiftPause(m_id);
}

bool RunWorld::ReleaseOffer() const
{
    // The name has to equal the one in the hold fault that WriteRunFolder adds to the primary API
    // address.
    return LocalServer::Get().Control("/_ctl/release?name=" + Escape(m_id + "-offer"));
}

void RunWorld::WritePackages(const WorldOptions& options)
{
    const std::wstring installer = testsupport::WinePath(IXO_FAKE_INSTALLER);
    // One fake installer serves as the image of all the packages. They differ by file name and
    // padding, and the install plan tells each what to do.
    m_dependentBytes = testsupport::ReadFileBytes(installer);
    ASSERT_FALSE(m_dependentBytes.empty()) << "no fake installer at " << IXO_FAKE_INSTALLER;
    m_productBytes = m_dependentBytes;
    // Bytes behind the program image: the package still runs and still
    // reports the installer's version.
    AppendPadding(m_productBytes, options.productPadding);
    // Written after the padding was added, so that the file served and the bytes ScriptServer
    // hashes are the same.
    ASSERT_TRUE(testsupport::WriteFileBytes(m_packages + ProductFileName(), m_productBytes));
    ASSERT_TRUE(testsupport::WriteFileBytes(m_packages + DependentFileName(), m_dependentBytes));
    if (options.dotNet) {
        ASSERT_TRUE(testsupport::WriteFileBytes(m_packages + DotNetFileName(), m_dependentBytes));
    }
}

void RunWorld::WriteRunFolder(const WorldOptions& options)
{
    const LocalServer& server = LocalServer::Get();
    // CreateDirectoryW makes one level and fails on a folder that exists, so the run folder must
    // be there already and must not hold these folders yet.
    ASSERT_TRUE(CreateDirectoryW((RunFolder() + L"drive").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((RunFolder() + L"Programs").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((RunFolder() + L"browsers").c_str(), nullptr));
    // A program that records its launches takes the browser's place. The key made below names it
    // as chrome.exe, and app_paths_key in the settings leads the driver to that key.
    ASSERT_TRUE(CopyFileW(testsupport::WinePath(IXO_LAUNCH_RECORDER).c_str(), BrowserPath().c_str(), FALSE));
    RegKey chrome;
    ASSERT_TRUE(chrome.Create(HKEY_LOCAL_MACHINE, m_appPathsKey + L"chrome.exe", KEY_SET_VALUE | KEY_WOW64_64KEY));
    // A null name writes the key's default value, which is where App Paths keeps a program's full
    // path.
    ASSERT_TRUE(WriteRegStringValue(chrome.Get(), nullptr, BrowserPath()));

    // Only the product package is slowed down; the probe of its bandwidth
    // meets the same limit.
    std::string productFaults = "id=" + m_id;
    if (options.productRate > 0) productFaults += ",rate=" + std::to_string(options.productRate);
    // A paused body waits as long as the test takes (the world lifts the
    // pause when it goes).
    if (options.pausableProduct) productFaults += ",pause=" + m_id + ",holdmax=3600";
    // The faults form one path level before the real path. With productRate 1000 and
    // pausableProduct the address runs
    // /x/id=<m_id>,rate=1000,pause=<m_id>,holdmax=3600/packages/<m_id>/ and then the file name.
    const std::string productUrl = Narrow(server.Url("http", "/x/" + productFaults + ProductPath()));
    const std::string dependentUrl = Narrow(server.Url("http", "/x/id=" + m_id + DependentPath()));
    // WritePackages has no step that writes this file, so the address has nothing behind it: that
    // is what makes the extra item fail.
    const std::string extraUrl = Narrow(server.Url("http", "/x/id=" + m_id + "/packages/" + m_id + "/QuilloryExtra.exe"));
    const std::string https = "https://localhost:" + std::to_string(server.Port("https"));
    const std::string brand = Narrow(m_brand);
    // A companion is forked whatever forkDependent says. ScriptServer repeats this rule in its
    // reply, and the two must agree because they describe the same dependent.
    const std::string fork = options.forkDependent || options.companion ? "<ForkInstall>1</ForkInstall>" : "";
    const std::string dependentItem = "<ProductID>" + std::to_string(m_dependentPid) + "</ProductID>" +
                                      (m_companion ? "<ProductName>Talvenor Lumahub</ProductName><ProductExe>Lumahub.exe</ProductExe>"
                                                   : "<ProductName>QuilloryHelper</ProductName><ProductExe>Helper.exe</ProductExe>");

    // Both download blocks carry the same address, so the run gets the same package whichever it
    // picks. The ids, names and package addresses here must match those in ScriptServer's reply
    // and the sections of the install plan.
    const std::string product =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Product>\n"
        "<ProductBrand>" + brand + "</ProductBrand>\n"
        "<ProductName>Quillory</ProductName>\n<ProductExe>Quillory.exe</ProductExe>\n"
        "<ProductArg>--welcome</ProductArg>\n<PrivacyPost>" + std::string(options.privacyMode ? "1" : "0") +
        "</PrivacyPost>\n"
        "<IsAllowInstallAdminPath>1</IsAllowInstallAdminPath>\n"
        "<ServerHost>" + https + "/x/id=" + m_id + "/</ServerHost>\n"
        "<ProductID>" + std::to_string(kProductPid) + "</ProductID>\n<AppID></AppID>\n<Channel>official</Channel>\n"
        "<DownloadFirstUrl>https://ixo-download.test/first/" + m_id + "</DownloadFirstUrl>\n"
        "<Downurl><OnlyUseLocalUrl>0</OnlyUseLocalUrl><Url_Down>" + productUrl + "</Url_Down></Downurl>\n"
        "<Downurl_x64><OnlyUseLocalUrl>0</OnlyUseLocalUrl><Url_Down>" + productUrl + "</Url_Down></Downurl_x64>\n"
        "<InstallTime>240</InstallTime>\n"
        "<Installurl><OnlyUseLocalUrl>0</OnlyUseLocalUrl>"
        "<Url_Install>https://ixo-web.test/quillory/thank-you</Url_Install></Installurl>\n"
        "<Url_License>https://ixo-web.test/quillory/license</Url_License>\n"
        "<Languages>" + options.languages + "</Languages>\n"
        "<StartupProduct>0</StartupProduct>\n"
        "<Url_Jump>https://ixo-web.test/quillory/welcome</Url_Jump>\n"
        "<SceneCode>headless</SceneCode>\n"
        "<AllowRunTimeInstall>0</AllowRunTimeInstall>\n"
        "<IsDelInstaller>" + std::string(options.keepPackages ? "1" : "0") + "</IsDelInstaller>\n"
        "<InstallerStorageDirectory>" + std::to_string(options.storagePolicy) + "</InstallerStorageDirectory>\n"
        "<Dependent><item>" + dependentItem +
        "<Url_Down>" + dependentUrl + "</Url_Down><Url_Downx64>" + dependentUrl + "</Url_Downx64>"
        "<ForceInstall>true</ForceInstall>" + fork + "</item>" +
        (options.failingExtra ? "<item><ProductID>" + std::to_string(kExtraPid) +
                                    "</ProductID><ProductName>QuilloryExtra</ProductName><ProductExe>Extra.exe"
                                    "</ProductExe><Url_Down>" + extraUrl + "</Url_Down><Url_Downx64>" + extraUrl +
                                    "</Url_Downx64><ForceInstall>false</ForceInstall></item>"
                              : std::string()) +
        "</Dependent>\n"
        "</Product>\n";
    ASSERT_TRUE(testsupport::WriteFileBytes(RunFolder() + L"product.xml", product));

    // Only the primary API address can be held. The fallback carries nothing but the id, so a
    // request that goes there is not kept waiting by this hold.
    const std::string primaryFaults =
        "id=" + m_id + (options.holdOffer ? ",hold=" + m_id + "-offer,holdmax=5" : std::string());
    const std::string settings =
        "# the world of " + m_id + "\n"
        "api_primary=" + testsupport::ApiBase("https_primary", primaryFaults) + "\n"
        "api_fallback=" + testsupport::ApiBase("https_fallback", "id=" + m_id) + "\n"
        "prodweb=" + https + "/x/id=" + m_id + "\n"
        "analytics_host=localhost\n"
        "analytics_port=" + std::to_string(server.Port("analytics")) + "\n"
        "doh1=https://127.0.0.1:" + std::to_string(server.Port("doh1")) + "\n"
        "doh2=https://127.0.0.1:" + std::to_string(server.Port("doh2")) + "\n"
        "ca_file=" + Narrow(testsupport::WinePath(IXO_TEST_CA_DIR "/ca.pem")) + "\n"
        "app_paths_key=" + Narrow(m_appPathsKey) + "\n"
        "drive=" + Narrow(RunFolder()) + "drive\\\n"
        "install_path=" + Narrow(RunFolder()) + "Programs\\\n" +
        (options.storagePolicy == 2 ? "system_drive=" + Narrow(RunFolder()) + "system\\\n" : "");
    // The folder is made under the same condition that puts the system_drive line into the
    // settings; one without the other would leave the run a drive that does not exist.
    if (options.storagePolicy == 2) {
        ASSERT_TRUE(CreateDirectoryW((RunFolder() + L"system").c_str(), nullptr));
    }
    ASSERT_TRUE(testsupport::WriteFileBytes(RunFolder() + L"settings.txt", settings));

    // The product leaves the stand-in that records its start; the dependent's
    // installer records the version it installed and exits with the planned
    // code (by default 3, which the installed-version check then accepts).
    const std::string productPlan =
        options.productExitCode != 0
            ? "exit=" + std::to_string(options.productExitCode) + "\n"
            : "product=Quillory\nbrand=" + brand + "\nversion=" + Narrow(kPackageVersion) +
                  "\nmarker=InstallInfo\nexe=Quillory.exe\nstandin=1\n" +
                  (options.holdProductInstaller ? "hold=" + Narrow(HoldFile("product-installer")) + "\n" : "");
    // Each section is headed by the product id it is for, and the extra runtime package comes
    // under [nopid]. A product with a nonzero exit code, say 5, gets the line "exit=5" and nothing
    // else, so its section names no product to record.
    const std::string plan = "[" + std::to_string(kProductPid) + "]\n" + productPlan + "[" +
                             std::to_string(m_dependentPid) + "]\nexit=" + std::to_string(options.dependentExitCode) +
                             (m_companion ? "\nproduct=Talvenor Lumahub\nbrand=Talvenor\nexe=Lumahub.exe"
                                          : "\nproduct=QuilloryHelper\nbrand=" + brand + "\nexe=Helper.exe") +
                             "\nversion=" + Narrow(kPackageVersion) + "\n" +
                             (options.dotNet ? "[nopid]\nproduct=DotNet\nbrand=" + brand + "\npid=" +
                                                   std::to_string(kDotNetPid) + "\n"
                                             : std::string());
    ASSERT_TRUE(testsupport::WriteFileBytes(RunFolder() + L"install.plan", plan));
    // Start passes no environment block of its own, so the driver inherits this variable. There is
    // one per process: of two worlds alive at once, the plan of the later one would hold.
    SetEnvironmentVariableW(kPlanVariable, (RunFolder() + L"install.plan").c_str());
}

void RunWorld::ScriptServer(const WorldOptions& options) const
{
    const LocalServer& server = LocalServer::Get();
    // Has to come before a run asks for a package: it ties the name m_id to the folder that the
    // /packages/ addresses are served from.
    ASSERT_TRUE(server.Control("/_ctl/packages?name=" + Escape(m_id) + "&dir=" +
                               Escape(Narrow(m_packages))));
    // Taken from memory, not from the files, and therefore dependent on WritePackages having run.
    const std::string productMd5 = GetBufferMd5(m_productBytes.data(), m_productBytes.size());
    const std::string dependentMd5 = GetBufferMd5(m_dependentBytes.data(), m_dependentBytes.size());
    const std::string dependentUrl = Narrow(server.Url("http", "/x/id=" + m_id + DependentPath()));
    // The 32-bit and 64-bit fields carry the same sum because both addresses lead to the same
    // file. The minimum version and the address of the third package appear only with dotNet.
    const std::string runtime =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><vqrp><downloader><runtime>"
        "<name>Quillory</name><version>" + Narrow(kPackageVersion) + "</version>"
        "<process_name>Quillory.exe</process_name>"
        "<md5>" + productMd5 + "</md5><md5_64>" + productMd5 + "</md5_64>"
        "<filesize>" + std::to_string(m_productBytes.size()) + "</filesize>" +
        (options.dotNet ? "<netfx_minver>4.9</netfx_minver><netfxlite_url>" +
                              Narrow(server.Url("http", "/x/id=" + m_id + "/packages/" + m_id + "/" +
                                                            Narrow(DotNetFileName()))) +
                              "</netfxlite_url>"
                        : std::string()) +
        "</runtime><bind><item><ProductID>" + std::to_string(m_dependentPid) + "</ProductID>" +
        (m_companion ? "<ProductName>Talvenor Lumahub</ProductName><ProductExe>Lumahub.exe</ProductExe>"
                     : "<ProductName>QuilloryHelper</ProductName><ProductExe>Helper.exe</ProductExe>") +
        "<Url_Down>" + dependentUrl + "</Url_Down><Url_Downx64>" + dependentUrl + "</Url_Downx64>"
        "<md5>" + dependentMd5 + "</md5><md5_64>" + dependentMd5 + "</md5_64>"
        "<filesize>" + std::to_string(m_dependentBytes.size()) + "</filesize><ForceInstall>true</ForceInstall>" +
        std::string(options.forkDependent || options.companion ? "<ForkInstall>1</ForkInstall>" : "") +
        "</item></bind></downloader></vqrp>";
    // The whole XML travels as one query value; unescaped, a blank or an ampersand in it would cut
    // it short.
    ASSERT_TRUE(server.Control("/_ctl/runtime?id=" + Escape(m_id) + "&body=" + Escape(runtime)));
    // Each product counts as itself alone.
    for (int pid : {kProductPid, m_dependentPid}) {
        ASSERT_TRUE(testsupport::ScriptReply(m_id, "/v5/product/get-relation-pid/" + std::to_string(pid),
                                             "{\"code\":0,\"msg\":\"ok\",\"data\":[" + std::to_string(pid) + "]}"));
    }
}

namespace {

const char* DriverPath(Driver driver)
{
    // Any value but the two window drivers falls to the headless one.
    switch (driver) {
    case Driver::kWindows: return IXO_WINDOW_RUN;
    case Driver::kWindowsWithoutSkin: return IXO_WINDOW_RUN_NOSKIN;
    default: return IXO_HEADLESS_RUN;
    }
}

}  // namespace

DriverProcess RunWorld::Start(const DriverLaunch& launch) const
{
    // The run starts the product and opens its pages through the desktop's
    // shell, which a user's desktop always has. The headless driver makes no
    // window that would start it, and a shell that went away (ended, or its
    // desktop closed between two drivers) would leave every later run
    // without one: the product, rightly, not started.
    std::string shellFailure;
    // A silent shell is noted as a failure but does not stop the launch, so the log also shows how
    // the run itself went.
    if (!testsupport::WaitForDesktopShell(&shellFailure))
        ADD_FAILURE() << "the test prefix's desktop shell never answered, " << shellFailure;
    const std::wstring program = DriverProgram(launch.driver);
    // The order is program, options, run folder, arguments. Options are quoted here, but arguments
    // go in as they are, so a caller must quote one that holds blanks.
    std::wstring commandLine = L"\"" + program + L"\"";
    for (const std::wstring& option : launch.options) commandLine += L" \"" + option + L"\"";
    commandLine += L" \"" + FolderArgument(RunFolder()) + L"\"";
    for (const std::wstring& argument : launch.arguments) commandLine += L" " + argument;
    // Declared outside the if, so that the changed variables last until CreateProcessW has given
    // the child its copy of the environment. They go when Start returns.
    std::unique_ptr<testsupport::ScopedEnvironment> temp;
    std::unique_ptr<testsupport::ScopedEnvironment> tmp;
    if (!launch.temp.empty()) {
        temp.reset(new testsupport::ScopedEnvironment(L"TEMP", launch.temp.c_str()));
        tmp.reset(new testsupport::ScopedEnvironment(L"TMP", launch.temp.c_str()));
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into its command line, so it gets the string's own buffer, not a
    // constant.
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process)) {
        ADD_FAILURE() << "cannot start " << DriverPath(launch.driver) << ", error " << GetLastError();
        // An empty DriverProcess lets the test go on: Wait on it gives -1 and Running gives false.
        return DriverProcess();
    }
    // Closing the thread's handle does not touch the thread. The process handle passes to the
    // returned object, which closes it.
    CloseHandle(process.hThread);
    return DriverProcess(process.hProcess);
}

std::wstring DriverProgram(Driver driver)
{
    return testsupport::WinePath(DriverPath(driver));
}

std::wstring RunWorld::AutopilotOption(const std::string& script) const
{
    const std::wstring path = RunFolder() + L"autopilot.txt";
    // EXPECT, because ASSERT can only stand in a function that returns nothing.
    EXPECT_TRUE(testsupport::WriteFileBytes(path, script));
    return L"--autopilot=" + path;
}

std::string RunWorld::AutopilotLog() const
{
    return testsupport::ReadFileBytes(RunFolder() + L"autopilot.log");
}

std::vector<std::wstring> RunWorld::KeepPictures(const std::string& name) const
{
    const std::wstring folder = testsupport::WinePath(std::string(IXO_BINARY_DIR) + "/pictures/" + name) + L"\\";
    // Emptied first, so that pictures an earlier run kept under this name are not taken for this
    // run's.
    testsupport::DeleteFolderTree(folder);
    SHCreateDirectoryExW(nullptr, FolderArgument(folder).c_str(), nullptr);
    // Sorted names relative to the pictures folder; the result lists them all, even one whose move
    // failed.
    const std::vector<std::wstring> pictures = FilesBelow(PicturesFolder());
    for (const std::wstring& picture : pictures)
        EXPECT_TRUE(MoveFileExW((PicturesFolder() + picture).c_str(), (folder + picture).c_str(),
                                MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING))
            << Narrow(picture);
    return pictures;
}

std::vector<JournalEntry> RunWorld::Journal() const
{
    // Finds the run's requests by the id in their target, which the addresses written into
    // product.xml and the settings carry as "id=".
    return LocalServer::Get().Journal(m_id);
}

std::vector<std::string> RunWorld::AnalyticsRecords() const
{
    std::vector<std::string> records;
    // These requests are asked for by path alone, so records of other runs come back too. The
    // search for m_id in each note keeps only this run's.
    for (const JournalEntry& entry : LocalServer::Get().Journal("/sa", "analytics")) {
        for (const std::string& note : entry.notes) {
            if (note.compare(0, 7, "record ") == 0 && note.find(m_id) != std::string::npos)
                records.push_back(note.substr(7));
        }
    }
    return records;
}

std::vector<std::map<std::string, std::string>> RunWorld::TrackReports() const
{
    std::vector<std::map<std::string, std::string>> reports;
    for (const JournalEntry& entry : Journal()) {
        if (entry.target.find("/rest/v2/downloader/track") == std::string::npos) continue;
        std::map<std::string, std::string> members;
        for (const std::string& note : entry.notes) {
            if (note.compare(0, 7, "member ") != 0) continue;
            // The note member os="10" has its equals sign at 9: the name is the two characters
            // from 7, "os", and the value from 10 on loses its quotes and becomes 10. Only the
            // first equals sign splits, so a value may hold more of them.
            const size_t equals = note.find('=', 7);
            std::string value = note.substr(equals + 1);
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            members[note.substr(7, equals - 7)] = value;
        }
        reports.push_back(members);
    }
    return reports;
}

std::map<std::string, std::string> RunWorld::OnlyTrackReport() const
{
    const auto reports = TrackReports();
    // No report, or more than one, fails the test and gives an empty map, so the caller's lookups
    // still have something to work on.
    if (reports.size() == 1) return reports[0];
    ADD_FAILURE() << "the run sent " << reports.size() << " track reports, not one";
    return std::map<std::string, std::string>();
}

std::vector<std::wstring> RunWorld::FilesBelow(const std::wstring& folder)
{
    std::vector<std::wstring> files;
    ListFiles(folder.back() == L'\\' ? folder : folder + L"\\", L"", files);
    // The system promises no order for a folder's entries; sorted, the list can be compared with a
    // fixed one.
    std::sort(files.begin(), files.end());
    return files;
}

ProductRecord ReadProductRecord(const std::wstring& brand, const std::wstring& product)
{
    ProductRecord record;
    RegKey key;
    // Looks in the 32-bit view alone. Without the key the record comes back as it was constructed.
    if (!key.Open(HKEY_LOCAL_MACHINE, L"Software\\" + brand + L"\\" + product, KEY_READ | KEY_WOW64_32KEY))
        return record;
    // found says that the PID value could be read, not merely that the key exists.
    record.found = ReadRegDwordValue(key.Get(), L"PID", record.pid);
    ReadRegStringValue(key.Get(), L"Version", 255, record.version);
    ReadRegStringValue(key.Get(), L"InstallInfo", 255, record.marker);
    ReadRegStringValue(key.Get(), L"InstallName", 1024, record.installName);
    ReadRegStringValue(key.Get(), L"InstallPath", 1024, record.installPath);
    return record;
}

std::string Field(const std::string& record, const std::string& key)
{
    // The quotes and colon keep "id" from matching inside "pid"; the record must have no blank
    // around the colon. From {"pid":12,"name":"a"} this gives 12 for pid and a for name.
    const std::string name = "\"" + key + "\":";
    const size_t at = record.find(name);
    if (at == std::string::npos) return std::string();
    const size_t start = at + name.size();
    // The value ends at the next quote, so this suits strings without escaped quotes.
    if (record[start] == '"') return record.substr(start + 1, record.find('"', start + 1) - start - 1);
    return record.substr(start, record.find_first_of(",}", start) - start);
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Only lines closed by a line feed are returned: "a\r\nb\nc" gives "a" and "b", and the
    // unfinished "c" is left out.
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool Exists(const std::wstring& path)
{
    // True for folders as well as files. A path whose attributes cannot be read counts as absent.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsProbe(const JournalEntry& entry)
{
    for (const std::string& header : entry.headers) {
        // Compares the whole header line without regard to case, unlike JournalEntry::Header,
        // which wants the exact spelling.
        if (_stricmp(header.c_str(), "connection: close") == 0) return true;
    }
    return false;
}

bool ParseRange(const JournalEntry& entry, int64_t& first, int64_t& last)
{
    const std::string range = entry.Header("Range");
    if (range.compare(0, 6, "bytes=") != 0) return false;
    const size_t dash = range.find('-', 6);
    if (dash == std::string::npos) return false;
    first = std::stoll(range.substr(6, dash - 6));
    // -1 stands for an open end: "bytes=100-199" gives 100 and 199, "bytes=100-" gives 100 and -1.
    // The outputs stay untouched when there is no byte range.
    last = dash + 1 < range.size() ? std::stoll(range.substr(dash + 1)) : -1;
    return true;
}

// Expects total bytes of package, then pairs of 64-bit offsets, then a 64-bit count of the pairs.
// Use missing only when the result is true, since a bad pair ends the reading halfway.
bool ReadResumeTrailer(const std::wstring& path, int64_t total, std::vector<std::pair<int64_t, int64_t>>& missing)
{
    missing.clear();
    // Only the tail is read: the file is as large as the package.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size = {};
    std::string tail;
    // A file no longer than total has no trailer. The limit of 1 MiB keeps a file that does not
    // fit total from being read into memory.
    if (GetFileSizeEx(file, &size) && size.QuadPart > total && size.QuadPart - total <= (1 << 20)) {
        tail.resize(static_cast<size_t>(size.QuadPart - total));
        LARGE_INTEGER at;
        at.QuadPart = total;
        DWORD read = 0;
        if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN) ||
            !ReadFile(file, &tail[0], static_cast<DWORD>(tail.size()), &read, nullptr) || read != tail.size())
            tail.clear();
    }
    CloseHandle(file);
    const int64_t length = static_cast<int64_t>(tail.size());
    // The shortest trailer is one pair of 16 bytes and the count of 8.
    if (length < 8 + 16) return false;
    int64_t count = 0;
    // Copied, not cast, because the bytes need not be aligned for a 64-bit integer.
    memcpy(&count, tail.data() + length - 8, 8);
    // The count must account for the whole tail: two pairs need 2 * 16 + 8 = 40 bytes, no more and
    // no fewer.
    if (count < 1 || 16 * count + 8 != length) return false;
    for (int64_t k = 0; k < count; ++k) {
        int64_t pair[2];
        memcpy(pair, tail.data() + 16 * k, 16);
        // Both ends belong to the range, so first may equal last, and last must stay below total.
        if (pair[0] < 0 || pair[0] > pair[1] || pair[1] >= total) return false;
        missing.emplace_back(pair[0], pair[1]);
    }
    // Ordered by first offset, so that the order in which the pairs were written makes no
    // difference to a comparison.
    std::sort(missing.begin(), missing.end());
    return true;
}

}  // namespace runtest
