#pragma once
// The world of one whole installer run: a run folder for a driver (the
// headless run of tools/headless_run, or the real windows of tools/window_run
// with or without their autopilot) with its product configuration and
// settings, the
// packages on the local substitute (copies of the fake product installer, the
// product's padded to the size a test needs), the runtime configuration and
// web-API replies scripted for the run's test id, a recording browser, the
// fake installer's plan and a brand key of its own in the registry. Every
// request of the run carries the test id, so the substitute's journal holds
// exactly the run's requests; the analytics records carry it in
// "downloader_url".
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/local_server.h"
#include "tests/support/test_paths.h"

namespace runtest {

constexpr int kProductPid = 10482;
constexpr int kDependentPid = 10483;
// The companion product, which the fork instance installs (WorldOptions::companion).
constexpr int kCompanionPid = 10819;
// The optional dependent whose package is never served (WorldOptions::failingExtra).
constexpr int kExtraPid = 10484;
// The .NET prerequisite's task (WorldOptions::dotNet).
constexpr int kDotNetPid = 9876;
// The version resource of the fake installer: the version a downloaded package reports.
constexpr const wchar_t* kPackageVersion = L"" IXO_FAKE_INSTALLER_VERSION;

// A running driver; terminated, if still running, when the object goes.
class DriverProcess {
public:
    DriverProcess() = default;
    explicit DriverProcess(HANDLE process) : m_process(process) {}
    ~DriverProcess();
    DriverProcess(DriverProcess&& other) noexcept : m_process(other.m_process) { other.m_process = nullptr; }
    DriverProcess& operator=(DriverProcess&& other) noexcept;

    bool Started() const { return m_process != nullptr; }
    // The exit code once the process ended within ms; -1 when it did not
    // (it is then terminated).
    int Wait(DWORD ms);
    // Ends the process without warning and waits until it is gone.
    void Kill();
    bool Running() const;
    DWORD Id() const { return m_process ? GetProcessId(m_process) : 0; }

private:
    HANDLE m_process = nullptr;
};

struct WorldOptions {
    size_t productPadding = 0;    // bytes appended to the product package
    int productRate = 0;          // bytes per second per connection for the product package; 0: no limit
    // The product package's bodies can be stopped before a file offset
    // (RunWorld::PauseProductAt): how much of it arrives does not depend on
    // how busy the machine is.
    bool pausableProduct = false;
    bool keepPackages = false;    // IsDelInstaller "1": the packages stay after the install
    int dependentExitCode = 3;    // the dependent's installer exits with it, its product recorded
    int productExitCode = 0;      // other than 0: the product's installer fails with it, recording nothing
    bool forkDependent = false;   // the dependent is installed by the fork instance (ForkInstall "1")
    std::string languages = "English,Deutsch";  // the product's Languages (UTF-8)
    bool privacyMode = false;     // PrivacyPost "1": the download starts at once
    // The dependent is the companion product (kCompanionPid, recorded under
    // the maker's key "Talvenor\Talvenor Lumahub"), offered on the start page
    // and installed by the fork instance.
    bool companion = false;
    // The product's installer waits, once started, while the file
    // HoldFile("product-installer") exists.
    bool holdProductInstaller = false;
    // InstallerStorageDirectory; with 2 the run has a second fixed drive, a
    // folder of its own that holds the Windows folder (SystemSaveFolder).
    int storagePolicy = 0;
    // The server asks for a .NET Framework newer than any, so the run
    // installs the prerequisite (a copy of the fake installer, which records
    // "DotNet" with PID kDotNetPid under the brand).
    bool dotNet = false;
    // A second dependent, optional (ForceInstall false), whose package the
    // substitute does not have.
    bool failingExtra = false;
    // The primary web-API host, the only one that answers the member-benefit
    // offer, holds each answer 5 s (the installer gives a web request 10 s),
    // or until RunWorld::ReleaseOffer: the window is up well before it knows
    // the offer, which takes two of these answers.
    bool holdOffer = false;
};

// The program that runs the world and how it is started.
enum class Driver {
    kHeadless,            // tools/headless_run
    kWindows,             // tools/window_run: the installer's real windows
    kWindowsWithoutSkin,  // the same without the skin resource
};

// The driver's program file.
std::wstring DriverProgram(Driver driver);

struct DriverLaunch {
    Driver driver = Driver::kHeadless;
    std::vector<std::wstring> options;    // before the run folder, e.g. L"--autopilot"
    std::vector<std::wstring> arguments;  // after it: the installer's KEY=VALUE arguments
    // The driver's TEMP and TMP (the installer logs below it); empty: this process's.
    std::wstring temp;
};

class RunWorld {
public:
    explicit RunWorld(const WorldOptions& options = WorldOptions());
    ~RunWorld();
    RunWorld(const RunWorld&) = delete;
    RunWorld& operator=(const RunWorld&) = delete;

    // Starts the driver on the run folder.
    DriverProcess Start(const DriverLaunch& launch = DriverLaunch()) const;
    // Writes an autopilot script into the run folder and answers the option
    // that hands it to the window driver.
    std::wstring AutopilotOption(const std::string& script) const;
    // What the autopilot wrote: its log, and the folder of its pictures.
    std::string AutopilotLog() const;
    std::wstring PicturesFolder() const { return RunFolder() + L"pictures\\"; }
    // Moves the autopilot's pictures to <build>/pictures/<name>/ (emptied
    // first), where they stay for people to look at, so that a later start
    // on the same world begins with none; the file names moved.
    std::vector<std::wstring> KeepPictures(const std::string& name) const;

    const std::string& Id() const { return m_id; }
    int DependentPid() const { return m_dependentPid; }
    const std::wstring& Brand() const { return m_brand; }
    const std::wstring& RunFolder() const { return m_run.Path(); }
    // The folder the packages and the run-config file land in.
    std::wstring SaveFolder() const;
    // The save folder on the run's system drive (WorldOptions::storagePolicy 2).
    std::wstring SystemSaveFolder() const;
    std::wstring RunConfigPath() const;
    // The install folder of the product.
    std::wstring ProductFolder() const;
    std::wstring BrowserPath() const;
    // The file that holds the run at a point while it exists: the headless
    // driver's points (tools/headless_run/run_holds.h) and "product-installer"
    // (WorldOptions::holdProductInstaller).
    std::wstring HoldFile(const std::string& point) const;

    const std::string& ProductBytes() const { return m_productBytes; }
    const std::string& DependentBytes() const { return m_dependentBytes; }
    static const wchar_t* ProductFileName() { return L"QuilloryInstall.exe"; }
    static const wchar_t* DependentFileName() { return L"QuilloryHelper.exe"; }
    static const wchar_t* DotNetFileName() { return L"QuilloryNetfx.exe"; }
    // URL paths (without the fault prefix) of the two packages.
    std::string ProductPath() const;
    std::string DependentPath() const;

    // With WorldOptions::pausableProduct: the product package's bodies stop
    // before the file offset from now on, until the pause moves or is
    // lifted. False when the server did not take it.
    bool PauseProductAt(int64_t offset) const;
    bool LiftProductPause() const;
    // With WorldOptions::holdOffer: the primary web-API host answers from
    // now on. False when the server did not take it.
    bool ReleaseOffer() const;

    // The run's requests, oldest first.
    std::vector<testsupport::JournalEntry> Journal() const;
    // The analytics records of the run, each the collector's compact JSON.
    std::vector<std::string> AnalyticsRecords() const;
    // The members of the run's track reports, one map per report.
    std::vector<std::map<std::string, std::string>> TrackReports() const;
    // The members of the run's one track report; a failure of the calling
    // test (and no members) when there is not exactly one.
    std::map<std::string, std::string> OnlyTrackReport() const;

    // Every file below the folder, relative to it, sorted; empty folders are left out.
    static std::vector<std::wstring> FilesBelow(const std::wstring& folder);

private:
    void WritePackages(const WorldOptions& options);
    void WriteRunFolder(const WorldOptions& options);
    void ScriptServer(const WorldOptions& options) const;

    std::string m_id;
    std::wstring m_brand;
    testsupport::ScratchDir m_run;
    std::wstring m_packages;  // served by the substitute: a folder it can see, in the build tree
    std::string m_productBytes;
    std::string m_dependentBytes;
    std::wstring m_appPathsKey;
    int m_dependentPid = kDependentPid;
    bool m_companion = false;
};

// The installed-product record the fake installer wrote (32-bit view).
struct ProductRecord {
    bool found = false;
    DWORD pid = 0;
    std::wstring version, marker, installName, installPath;
};
ProductRecord ReadProductRecord(const std::wstring& brand, const std::wstring& product);

// A member of an analytics record, strings without their quotes.
std::string Field(const std::string& record, const std::string& key);
// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);
bool Exists(const std::wstring& path);

// Whether the request is the bandwidth probe, which reads the package's
// first MiBs on a connection of its own.
bool IsProbe(const testsupport::JournalEntry& entry);

// The "bytes=a-b" of a request; false for a request without a Range header.
bool ParseRange(const testsupport::JournalEntry& entry, int64_t& first, int64_t& last);

// The missing ranges a resume trailer at the end of a ".~P2S" file names for
// a package of total bytes; false when the file holds no whole trailer. The
// file is opened for a moment, shared for deletion: under Wine a delete that
// the program asks for meanwhile waits for the last handle to the file, and
// a file the program then opens again under that name goes when the
// program's own handle goes. A test reads a file only once the program can
// no longer be replacing it.
bool ReadResumeTrailer(const std::wstring& path, int64_t total, std::vector<std::pair<int64_t, int64_t>>& missing);

}  // namespace runtest
