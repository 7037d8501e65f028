#include "installer/package_run_copy.h"

#include <atomic>

#include "foundation/hash/md5.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/appcompat.h"
#include "foundation/system/plain_file.h"
#include "foundation/system/process_launch.h"
#include "foundation/system/system_programs.h"
#include "foundation/system/text_convert.h"
#include "installer/admin_run_folder.h"

namespace {

std::atomic<PackageCopyHook> g_copyHook{nullptr};

// The last level of the package's path.
std::wstring FileNameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

void SetPackageCopyHook(PackageCopyHook hook) { g_copyHook.store(hook); }

int RunPackageCopy(HANDLE package, const TaskInfo& task, bool& changed)
{
    changed = false;
    AdminRunFolder folder;
    std::string why;
    if (!folder.Create(AdminRunFolderParent(), kPackageRunPrefix, &why)) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_ERROR, "[ERROR] IxoMgr InstallTask, no run folder for the package! pid=[%d], %s.",
                               task.pid, why.c_str());
        return -1;
    }
    const std::wstring name = FileNameOf(task.filePath);
    std::string md5;
    ScopedFileHandle copy(folder.CopyHeldFile(name, package, &md5, &why));
    if (!copy.Valid()) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_ERROR, "[ERROR] IxoMgr InstallTask, package not copied to its run folder! "
                                          "pid=[%d], %s.",
                               task.pid, why.c_str());
        return -1;
    }
    // The engine checks no digest for an expected text this short.
    const std::string expected = WideToUtf8(task.md5List);
    if (expected.size() >= 4 && !Md5ListHolds(expected, md5)) {
        changed = true;
        if (g_simpleLog)
            g_simpleLog->Write(LOG_ERROR,
                               "[ERROR] IxoMgr InstallTask, package no longer matches its md5! pid=[%d], md5=[%s].",
                               task.pid, md5.c_str());
        return -1;
    }
    const std::wstring program = folder.Path() + name;
    if (!task.compatLayer.empty()) SetAppCompatLayer(task.compatLayer, program);
    if (const PackageCopyHook hook = g_copyHook.load()) hook(program);
    // Held already: RunExe need not hold it again. The working folder is the
    // system folder: the run folder, held without delete sharing, cannot be
    // a process's current folder.
    const int result = RunExe(program, task.installParams, SystemFolder(), true);
    // The path is never used again.
    if (!task.compatLayer.empty()) RemoveAppCompatLayer(program);
    copy.Reset();
    folder.Remove();
    return result;
}
