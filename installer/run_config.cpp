#include <cwchar>

#include "foundation/log/simple_log.h"
#include "foundation/system/folder_access.h"
#include "foundation/system/held_folder.h"
#include "foundation/system/paths.h"
#include "foundation/system/text_convert.h"
#include "foundation/xml/xml_document.h"
#include "installer/config_xml.h"
#include "installer/ixo_mgr.h"
#include "installer/run_config_checks.h"

namespace {

// The file holds six short values; anything larger was not written by us.
const int64_t kMaxRunConfigBytes = 64 * 1024;

const int kReplaceAttempts = 50;
const DWORD kReplaceRetryMs = 10;

const wchar_t kDeclaration[] = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

void LogDropped(const char* key, const std::wstring& value)
{
    if (g_simpleLog)
        g_simpleLog->Write(LOG_WARN, "[WARN] ReadRunConfig, drop %s=[%s].", key, UnicodeToAnsi(value).c_str());
}

// A resume installs into, and starts the product from, the folder the file
// names: only a file that no other account can change, in a folder no other
// account can change, is taken. Logs why not.
bool IsRunConfigProtected(const std::wstring& path)
{
    std::string reason;
    const std::wstring folder = GetParentDir(path);
    const bool folderProtected = !folder.empty() && IsChangeableOnlyByTrusted(folder, &reason);
    if (folderProtected && IsChangeableOnlyByTrusted(path, &reason)) return true;
    if (g_simpleLog)
        g_simpleLog->Write(LOG_WARN, "[WARN] ReadRunConfig, file=[%s] not used: other users can change %s, %s.",
                           UnicodeToAnsi(path).c_str(), folderProtected ? "it" : "its folder", reason.c_str());
    return false;
}

// The file's text, or false when it is missing, not a plain file, too large,
// open to other accounts or unreadable.
bool ReadRunConfigText(const std::wstring& path, std::wstring& text)
{
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes)) return false;
    const int64_t size = (static_cast<int64_t>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow;
    if ((attributes.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        size > kMaxRunConfigBytes) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_WARN, "[WARN] ReadRunConfig, refuse file=[%s], size=[%lld], attributes=[%lu].",
                               UnicodeToAnsi(path).c_str(), static_cast<long long>(size),
                               static_cast<unsigned long>(attributes.dwFileAttributes));
        return false;
    }
    if (!IsRunConfigProtected(path)) return false;
    if (!CXmlDocument::ReadTextFile(path.c_str(), text)) return false;
    if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
    return true;
}

// Writes the bytes to a new file beside path and puts it in path's place, so
// that the file on disk is always either the old or the new one, whole. The
// new file is created exclusively: a name another user prepared is never
// written through.
bool ReplaceFileWith(const std::wstring& path, const std::string& bytes)
{
    static volatile LONG counter = 0;
    const std::wstring temporary = path + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                   std::to_wstring(InterlockedIncrement(&counter)) + L".tmp";
    // In the held save folder, relative to its handle and judged by the new
    // file's final path; replaced and removed through handles too.
    HANDLE file = OpenHeldFile(temporary, GENERIC_WRITE, 0, CREATE_NEW);
    if (file == INVALID_HANDLE_VALUE) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_ERROR, "[ERROR] WriteRunConfig, create file=[%s] failed! err=[%lu].",
                               UnicodeToAnsi(temporary).c_str(), GetLastError());
        return false;
    }
    DWORD written = 0;
    const bool complete = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                          written == bytes.size() && FlushFileBuffers(file);
    const DWORD writeError = GetLastError();
    CloseHandle(file);
    if (!complete) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_ERROR, "[ERROR] WriteRunConfig, write file=[%s] failed! err=[%lu].",
                               UnicodeToAnsi(temporary).c_str(), writeError);
        DeleteHeldFile(temporary);
        return false;
    }
    // A reader that has the old file open (a scanner, the next instance)
    // blocks the replacement for a moment: try again briefly before giving up.
    DWORD moveError = ERROR_SUCCESS;
    for (int attempt = 0; attempt < kReplaceAttempts; ++attempt) {
        if (MoveHeldFile(temporary, path, true)) {
            moveError = ERROR_SUCCESS;
            break;
        }
        moveError = GetLastError();
        if (moveError != ERROR_ACCESS_DENIED && moveError != ERROR_SHARING_VIOLATION) break;
        Sleep(kReplaceRetryMs);
    }
    if (moveError != ERROR_SUCCESS) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_ERROR, "[ERROR] WriteRunConfig, replace file=[%s] failed! err=[%lu].",
                               UnicodeToAnsi(path).c_str(), moveError);
        DeleteHeldFile(temporary);
        return false;
    }
    return true;
}

std::string RunConfigBytes(const RunConfig& config)
{
    CXmlDocument document(kDeclaration);
    document.AddElement(L"config");
    document.IntoElement();
    document.AddElement(L"Status", config.Status.c_str());
    document.AddElement(L"JoinExp", config.JoinExp.c_str());
    document.AddElement(L"SelectLang", config.SelectLang.c_str());
    document.AddElement(L"InstallPath", config.InstallPath.c_str());
    document.AddElement(L"AgreeExtInstall", config.AgreeExtInstall.c_str());
    document.AddElement(L"TmpPackagePath", config.TmpPackagePath.c_str());
    return WideToUtf8(document.GetDocument());
}

} // namespace

void IxoMgr::ReadRunConfig()
{
    if (!runConfigPath.empty()) {
        if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] ReadRunConfig");
        std::wstring text;
        CXmlDocument document;
        if (ReadRunConfigText(runConfigPath, text)) {
            // A torn or foreign file gives nothing rather than half its values.
            if (!document.SetDocument(text.c_str())) {
                if (g_simpleLog)
                    g_simpleLog->Write(LOG_WARN, "[WARN] ReadRunConfig, parse failed: %s",
                                       UnicodeToAnsi(document.GetResult()).c_str());
            } else if (document.FindElement(L"config")) {
                std::lock_guard<std::mutex> guard(m_runConfigLock);
                RunConfig& config = runConfig;
                ReadXmlChildText(document, L"Status", config.Status);
                ReadXmlChildText(document, L"JoinExp", config.JoinExp);
                ReadXmlChildText(document, L"SelectLang", config.SelectLang);
                std::wstring path;
                if (ReadXmlChildText(document, L"InstallPath", path)) {
                    if (path.empty() || IsInstallPathAllowed(path))
                        config.InstallPath = path;
                    else
                        LogDropped("InstallPath", path);
                }
                if (!config.InstallPath.empty() && config.InstallPath.back() != L'\\') config.InstallPath += L'\\';
                ReadXmlChildText(document, L"AgreeExtInstall", config.AgreeExtInstall);
                if (ReadXmlChildText(document, L"TmpPackagePath", path)) {
                    // Checked against the folder the run finally saves in
                    // once that is decided (BuildProductAndDepentTask).
                    if (path.empty() || IsTempPackagePathShaped(path))
                        config.TmpPackagePath = path;
                    else
                        LogDropped("TmpPackagePath", path);
                }
            }
        }
    }
    std::lock_guard<std::mutex> guard(m_runConfigLock);
    resume = std::wcstol(runConfig.Status.c_str(), nullptr, 10) != 0;
}

void IxoMgr::WriteRunConfig()
{
    if (isForkInstance || runConfigPath.empty()) return;
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] WriteRunConfig");
    // Two threads may write at once (the engine's and the window's download
    // thread): one at a time, each with a whole copy of the record.
    std::lock_guard<std::mutex> fileGuard(m_runConfigFileLock);
    const RunConfig config = GetRunConfig();
    ReplaceFileWith(runConfigPath, RunConfigBytes(config));
}

void IxoMgr::DeleteRunConfig()
{
    resume = false;
    if (isForkInstance || runConfigPath.empty()) return;
    DeleteHeldFile(runConfigPath);
}

void IxoMgr::SetSelectLang(const std::wstring& code)
{
    UpdateRunConfig([&code](RunConfig& config) { config.SelectLang = code; });
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] set select lang=[%s].", UnicodeToAnsi(code).c_str());
}

void IxoMgr::UpdateRunConfig(const std::function<void(RunConfig&)>& change)
{
    std::lock_guard<std::mutex> guard(m_runConfigLock);
    change(runConfig);
}

RunConfig IxoMgr::GetRunConfig() const
{
    std::lock_guard<std::mutex> guard(m_runConfigLock);
    return runConfig;
}
