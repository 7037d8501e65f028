/*
 * Sets up and tears down the installer's central object, reads the program's own version and keeps
 * the per-task MD5 marks and failure counts. The constructor settles the folders and machine flags
 * before it creates the download manager and registers itself as its callback. The marks and
 * counts share one lock, as download threads reach them concurrently.
 */
#include "installer/ixo_mgr.h"

#include <cstdio>

#include "download/downloader_manager.h"
#include "foundation/system/folders.h"
#include "foundation/system/wow64.h"
#include "installer/machine_arch.h"

std::unique_ptr<ns_FYR::IDownloaderManager> CreateEngineDownloadManager()
{
    return std::make_unique<ns_FYR::DownloaderManager>();
}

std::wstring GetIxoVersion(bool fourParts)
{
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(16) /* RT_VERSION */);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    void* data = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = found ? SizeofResource(module, found) : 0;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoSize = 0;
    if (data && size > 0) {
        // VerQueryValueW may write into the block it reads: give it a copy.
        std::vector<BYTE> copy(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
        if (VerQueryValueW(copy.data(), L"\\", reinterpret_cast<void**>(&info), &infoSize) && info &&
            infoSize >= sizeof(VS_FIXEDFILEINFO)) {
            wchar_t text[64];
            const int major = HIWORD(info->dwFileVersionMS);
            const int minor = LOWORD(info->dwFileVersionMS);
            const int build = HIWORD(info->dwFileVersionLS);
            const int revision = LOWORD(info->dwFileVersionLS);
            if (fourParts)
                swprintf(text, 64, L"%d.%d.%d.%d", major, minor, build, revision);
            else
                swprintf(text, 64, L"%d.%d.%d", major, minor, build);
            // info points into copy, so the text must be built before copy goes out of scope.
            return text;
        }
    }
    return L"4.5.14";
}

IxoMgr::IxoMgr(DownloadManagerFactory factory)
{
    GetProgramFilesDirs(programFilesX86, programFilesNative);
    isWow64 = IsWow64();
    isArm64 = IsArm64Machine();
    defaultInstallDir = isWow64 ? programFilesNative : programFilesX86;

    if (factory) downloadManager = factory();
    if (downloadManager) downloadManager->SetCallBack(this);
}

IxoMgr::~IxoMgr()
{
    if (downloadManager) {
        for (const TaskInfo& task : tasks) downloadManager->RemoveTask(task.pid);
        // Reset here rather than left to member destruction: the lock and maps are declared after
        // the manager and would be destroyed before it, while it still holds this object as its
        // callback.
        downloadManager.reset();
    }
}

void IxoMgr::SetMd5Matched(int pid)
{
    std::lock_guard<std::mutex> guard(m_taskMapsLock);
    // Presence of the key is the mark; the stored 1 is not read.
    md5Matched[pid] = 1;
}

bool IxoMgr::IsMd5Matched(int pid) const
{
    std::lock_guard<std::mutex> guard(m_taskMapsLock);
    return md5Matched.count(pid) != 0;
}

void IxoMgr::ClearMd5Matched(int pid)
{
    std::lock_guard<std::mutex> guard(m_taskMapsLock);
    md5Matched.erase(pid);
}

int IxoMgr::CountErrorReport(int key)
{
    std::lock_guard<std::mutex> guard(m_taskMapsLock);
    return ++errorReportCounts[key];
}

int IxoMgr::GetErrorReportCount(int key) const
{
    std::lock_guard<std::mutex> guard(m_taskMapsLock);
    // find adds no entry for an unknown key, which operator[] would do.
    auto it = errorReportCounts.find(key);
    return it == errorReportCounts.end() ? 0 : it->second;
}
