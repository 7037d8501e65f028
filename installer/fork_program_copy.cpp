/*
 * Starts a second instance of the running program from a private copy. The held program file's
 * bytes go into a new folder through a handle that stays open, and the process is created from
 * that copy. On success a detached thread takes over the process handle, the copy's handle and the
 * folder, and cleans up.
 */
#include "installer/fork_program_copy.h"

#include <windows.h>

#include <thread>
#include <utility>

#include "foundation/log/simple_log.h"
#include "foundation/system/exe_path.h"
#include "foundation/system/own_program_file.h"
#include "foundation/system/process_launch.h"
#include "foundation/system/text_convert.h"
#include "installer/admin_run_folder.h"

namespace {

void SetReason(std::string* reason, const std::string& text)
{
    if (reason) *reason = text;
}

}  // namespace

std::wstring ForkCopyParent() { return AdminRunFolderParent(); }

bool StartForkFromProgramCopy(const std::wstring& parent, const std::wstring& arguments,
                              const std::wstring& workingFolder, std::string* reason)
{
    if (parent.empty()) {
        SetReason(reason, "no folder for the copy");
        return false;
    }
    std::string bytes;
    std::string why;
    if (!ReadHeldProgramFile(&bytes, &why)) {
        SetReason(reason, "the program's own file is not held or was replaced: " + why);
        return false;
    }
    AdminRunFolder folder;
    if (!folder.Create(parent, kForkCopyPrefix, &why)) {
        SetReason(reason, "no folder for the copy: " + why);
        return false;
    }
    // The copy keeps the program's file name, which the program reads.
    std::wstring name = GetExeFileName();
    if (name.empty()) name = L"setup.exe";
    const std::wstring program = folder.Path() + name;
    const HANDLE copy = folder.WriteHeldFile(name, bytes, &why);
    if (copy == INVALID_HANDLE_VALUE) {
        SetReason(reason, "the copy cannot be made: " + why);
        return false;
    }

    const std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO, "[INFO] Fork install dependent: \n %s", UnicodeToAnsi(commandLine).c_str());
    PROCESS_INFORMATION process = {};
    if (!CreateHiddenProcess(program, commandLine, workingFolder, &process)) {
        // The error is read before CloseHandle, which may change it.
        SetReason(reason, "create process failed, err=[" + std::to_string(GetLastError()) + "]");
        CloseHandle(copy);
        return false;
    }
    // Closing this handle does not stop the fork; the wait below needs only the process handle.
    CloseHandle(process.hThread);
    // The copy and its folder go when the fork ends.
    const HANDLE ended = process.hProcess;
    // The folder is moved into the thread because the local object ends with this function, while
    // the copy must last as long as the fork.
    std::thread([ended, copy, held = std::move(folder)]() mutable {
        WaitForSingleObject(ended, INFINITE);
        CloseHandle(ended);
        // Closed before Remove: this handle does not share deletion, so the file could not be
        // deleted while it is open.
        CloseHandle(copy);
        held.Remove();
    }).detach();
    return true;
}
