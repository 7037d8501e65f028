#pragma once
// What one run of the fake installer does, chosen by the test that starts it.
// The plan is a UTF-8 text of KEY=VALUE lines, read from the file beside the
// program (program path + ".plan") or, when there is none, from the file that
// the environment variable IXO_FAKE_INSTALLER_PLAN names:
//
//   exit=3                  exit code (0 when absent)
//   progress=10,50,100      WM_INSTALL_PROGRESS values, posted in order
//   page=install_start      one WM_COPYDATA page event per line, in order
//   subpacks=2              also write <log>.SubPack1.log ... SubPack<n>.log
//   product=Quillory        write the installed-product record under this subkey
//   brand=Talvenor          the brand key ("Software\" + brand), Talvenor by default
//   version=12.1.2.3456     the record's "Version"
//   marker=InstallDate      InstallDate (default), InstallInfo or none
//   view=32                 registry view of the record: 32 (default) or 64
//   pid=10                  the record's "PID" (the /PID= switch by default)
//   exe=Quillory.exe        the record's "InstallName" is the /DIR= folder + this
//   standin=1               also leave a stand-in product program at the
//                           /DIR= folder + exe (see standin_product.h)
//   hold=C:\run\hold.txt     once its switches are logged, wait while this
//                           file exists (at most two minutes), so that a test
//                           can act while the install is under way
//   load=version.dll        at start, load this library by its bare name with
//                           the default search (the program's own folder
//                           first), as many real installers do
//
// One plan serves every installer of a run: lines after a header "[<pid>]"
// apply only to the run whose /PID= switch is that id, and lines after
// "[nopid]" only to a run without /PID= (the .NET installer gets none).
// Lines before the first header apply to every run; a later line wins.
#include <string>
#include <vector>

struct InstallPlan {
    int exitCode = 0;
    std::vector<int> progress;
    std::vector<std::wstring> pages;
    int subPackLogs = 0;
    std::wstring product;  // empty: no registry record
    std::wstring brand = L"Talvenor";
    std::wstring version;
    std::wstring marker = L"InstallDate";
    int view = 32;
    std::wstring pid;
    std::wstring exe = L"Quillory.exe";
    bool standIn = false;
    std::wstring hold;  // empty: no wait
    std::wstring load;  // empty: no library loaded by name
};

// Reads the plan file for the run of that product id ("" when the run has no
// /PID=); false (plan untouched) when it cannot be read. Unknown keys are ignored.
bool ReadInstallPlan(const std::wstring& path, const std::wstring& pid, InstallPlan& plan);
