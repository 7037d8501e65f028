#include "installer/install_switches.h"

#include <cstdint>
#include <cwchar>

#include "foundation/log/simple_log.h"
#include "foundation/system/own_temp_folder.h"
#include "foundation/system/plain_file.h"
#include "foundation/system/text_convert.h"
#include "installer/ixo_mgr.h"
#include "services/track/track_records.h"

namespace {

constexpr int kCompanionPid = 10819;

// A path between double quotes, read back whole by the usual argument rules
// (CommandLineToArgvW): a backslash right before the closing quote would
// escape it and swallow the rest of the line, so a folder is named without
// its final backslash (a drive root as "C:\.").
std::wstring Quoted(const std::wstring& path)
{
    std::wstring text = path;
    while (text.size() > 3 && text.back() == L'\\') text.pop_back();
    if (!text.empty() && text.back() == L'\\') text += L'.';
    return L"\"" + text + L"\"";
}

std::wstring WithBackslash(const std::wstring& folder)
{
    if (folder.empty() || folder.back() == L'\\') return folder;
    return folder + L"\\";
}

bool IsRefusedCharacter(wchar_t c)
{
    if (c <= 0x20 || c == 0x7F || (c >= 0x80 && c <= 0xA0)) return true;  // controls and blanks
    if (c == L'"' || c == L'\'') return true;
    // The blanks and quotation marks of the wider character set.
    if (c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
        c == 0x205F || c == 0x3000 || c == 0xFEFF)
        return true;
    if ((c >= 0x2018 && c <= 0x201F) || c == 0x00AB || c == 0x00BB) return true;
    return false;
}

// Names tried for one installer's log before it goes without one.
const int kInstallerLogNames = 10;

// Where the installer, elevated, writes its log, and where the reports read
// it: "IXO-<pid>.log" in the program's own folder, made there afresh as an
// empty plain file of ours (an earlier run's log at the name, and its
// sub-package logs, go first), so that the installer writes through no link
// and the reports send nothing an earlier run left. When something that is
// not a plain file of ours holds the name, "IXO-<pid>-<n>.log" for the
// first n that can be made. "" without such a folder or name: the installer
// then gets no log switch. The log and its sub-package logs are made before
// the installer starts and held (into held) until the run ends: the installer
// writes them by name, elevated, and the folder is the user's.
std::wstring InstallerLogPath(int pid, std::vector<ScopedFileHandle>& held)
{
    const std::wstring folder = OwnTempFolder();
    if (folder.empty()) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_WARN, "[WARN] BuildInstallPara, no installer log: %s.", OwnTempFolderNote().c_str());
        return std::wstring();
    }
    for (int n = 0; n < kInstallerLogNames; ++n) {
        const std::wstring stem = folder + L"IXO-" + std::to_wstring(pid) + (n ? L"-" + std::to_wstring(n) : L"");
        const std::wstring path = stem + L".log";
        std::string reason;
        std::vector<ScopedFileHandle> made;
        for (int subPack = 0; subPack <= 3; ++subPack) {
            const std::wstring name = subPack ? stem + L".SubPack" + std::to_wstring(subPack) + L".log" : path;
            if (!DeletePlainFile(name, &reason)) break;
            ScopedFileHandle file(
                OpenPlainFile(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_NEW, 0, &reason));
            if (!file.Valid()) break;
            made.push_back(std::move(file));
        }
        if (made.size() == 4) {
            for (ScopedFileHandle& file : made) held.push_back(std::move(file));
            return path;
        }
        if (g_simpleLog)
            g_simpleLog->Write(LOG_WARN, "[WARN] BuildInstallPara, installer log name taken, path=[%s], reason=[%s].",
                               UnicodeToAnsi(path).c_str(), reason.c_str());
    }
    return std::wstring();
}

// The log switch for the path; none without a path.
std::wstring LogSwitch(const std::wstring& path) { return path.empty() ? std::wstring() : L" /LOG=" + Quoted(path); }

}  // namespace

bool IsAcceptableClipboardParam(const std::wstring& text)
{
    if (text.empty() || text.size() > kMaxClipboardParamLength) return false;
    for (wchar_t c : text)
        if (IsRefusedCharacter(c)) return false;
    return true;
}

std::wstring InstallerWindowText(HWND window)
{
    wchar_t text[32];
    swprintf(text, 32, L"%llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
    return text;
}

void IxoMgr::BuildInstallPara(const std::wstring& languageCode)
{
    // The files of an earlier build of the switches go, and are made afresh.
    heldNamedFiles.clear();
    UpdateRunConfig([](RunConfig& config) { config.InstallPath = WithBackslash(config.InstallPath); });
    const std::wstring installPath = GetRunConfig().InstallPath;
    const std::wstring brandFolder = installPath + productConfig.ProductBrand + L"\\";
    const std::wstring productDir = brandFolder + productConfig.ProductName + L"\\";

    std::wstring startupDir;
    for (const TaskInfo& task : tasks)
        if (task.type == PT_DEPENDENT && task.startup) startupDir = brandFolder + task.productName + L"\\";

    const std::wstring window = InstallerWindowText(mainWindow);
    const bool privacy = productConfig.PrivacyPost == L"1";
    // Refused text is dropped whole: a part of it could still carry a switch.
    const bool clipboardUsable = !clipboardParam.empty() && IsAcceptableClipboardParam(clipboardParam);
    if (!clipboardParam.empty() && !clipboardUsable && g_simpleLog)
        g_simpleLog->Write(LOG_WARN, "[WARN] BuildInstallPara, clipboard param refused, length=[%d].",
                           static_cast<int>(clipboardParam.size()));

    for (TaskInfo& task : tasks) {
        const std::wstring pid = std::to_wstring(task.pid);
        if (task.type == PT_DEPENDENT) {
            if (g_simpleLog)
                g_simpleLog->Write(LOG_INFO, "[INFO] BuildInstallPara dependent startup=[%d].", task.startup ? 1 : 0);
            std::wstring params = L"/VERYSILENT /NOPAGE /LANG=" + languageCode;
            params += LogSwitch(InstallerLogPath(task.pid, heldNamedFiles));
            params += L" /IXOWIN=" + window;
            params += L" /PID=" + pid;
            if (task.startup) {
                task.installDir = startupDir;
                task.exePath = task.installDir + task.productExe;
                params += L" /installpath: " + Quoted(task.installDir);
                params += L" /DIR=" + Quoted(task.installDir);
            }
            if (!task.installArg.empty()) {
                if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] BuildInstallPara dependent arg.");
                SetTrackString("token", task.installArg);
                params += L" /TOKEN_PRODUCTINSTALL_ARG=" + task.installArg;
            }
            if (isForkInstance && task.pid == kCompanionPid) {
                params += L" /NOTRUN";
                params += L" /HOSTINFOPATH=" + Quoted(WriteHostInfoFile());
            }
            task.installParams = params;
        } else if (task.type == PT_PRODUCT) {
            if (g_simpleLog)
                g_simpleLog->Write(LOG_INFO, "[INFO] BuildInstallPara, product startup=[%d].", task.startup ? 1 : 0);
            // Without a startup dependent among the tasks there is no other
            // folder to share: the product goes to its own.
            task.installDir = task.startup || startupDir.empty() ? productDir : startupDir;
            const std::wstring logPath = InstallerLogPath(task.pid, heldNamedFiles);
            SetInstallerLogPath(logPath);
            task.exePath = task.installDir + task.productExe;
            std::wstring params = L"/VERYSILENT /NOPAGE /SUPPRESSMSGBOXES /LANG=" + languageCode;
            params += LogSwitch(logPath);
            params += L" /installpath:" + Quoted(task.installDir);
            params += L" /DIR=" + Quoted(task.installDir);
            params += L" /IXOWIN=" + window;
            params += L" /PID=" + pid;
            if (!task.sceneCode.empty()) params += L" /SCENE_CODE=" + task.sceneCode;
            if (privacy) params += L" /POP_PRIVACY";
            if (!task.installArg.empty()) {
                if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] BuildInstallPara product arg.");
                SetTrackString("token", task.installArg);
                params += L" /TOKEN_PRODUCTINSTALL_ARG=" + task.installArg;
            }
            if (task.pid == kCompanionPid) params += L" /NOTRUN";
            if (clipboardUsable) params += L" " + clipboardParam;
            task.installParams = params;
        } else {
            if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] BuildInstallPara, common.");
            task.installParams = L"/VERYSILENT /NOPAGE ";
            task.installDir.clear();
        }
    }
}
