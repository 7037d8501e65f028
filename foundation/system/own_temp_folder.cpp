#include "foundation/system/own_temp_folder.h"

#include <windows.h>

#include <mutex>
#include <vector>

#include "foundation/system/folder_access.h"
#include "foundation/system/folders.h"
#include "foundation/system/named_lock.h"
#include "foundation/system/own_temp_folder_sweep.h"
#include "foundation/system/paths.h"
#include "foundation/system/plain_file.h"

namespace {

const wchar_t kMakerFolder[] = L"Talvenor\\";
const wchar_t kProgramFolder[] = L"IXO\\";
const wchar_t kFreshPrefix[] = L"IXO";
// A sweep holds the lock only while it judges and empties old folders; when
// it stays busy longer, the folder is made all the same.
const DWORD kMakingLockWaitMs = 2000;

struct Choice {
    std::mutex lock;
    bool made = false;
    std::wstring folder;
    std::string note;
    std::vector<HANDLE> held;
};

Choice& TheChoice() {
    // Never destroyed: threads may still log while the process ends.
    static Choice* choice = new Choice;
    return *choice;
}

void LetGo(std::vector<HANDLE>& held) {
    for (HANDLE handle : held) CloseHandle(handle);
    held.clear();
}

bool Hold(const std::wstring& folder, std::vector<HANDLE>& held, std::string* reason) {
    const HANDLE handle = HoldFolder(folder, reason);
    if (handle == INVALID_HANDLE_VALUE) return false;
    held.push_back(handle);
    return true;
}

// "<temp>\Talvenor\IXO\", every level from the temporary folder down held;
// "" and reason otherwise (held is then left with the temporary folder's).
std::wstring BrandFolder(const std::wstring& temp, std::vector<HANDLE>& held, std::string* reason) {
    std::string why;
    if (!IsFolderPathChangeableOnlyByTrusted(temp, &why)) {
        *reason = "temporary folder " + why;
        return std::wstring();
    }
    const size_t tempLevels = held.size();
    std::wstring folder = temp;
    for (const wchar_t* level : {kMakerFolder, kProgramFolder}) {
        folder += level;
        // A missing level is made private; one that exists is taken as it is
        // only after it is held and judged below.
        CreatePrivateFolderTree(folder);
        if (!Hold(folder, held, &why)) {
            *reason = why;
            break;
        }
    }
    // The temporary folder's own road passed above; the two levels below it
    // are judged now that they are held.
    if (held.size() == tempLevels + 2 && IsFolderPathBelowChangeableOnlyByTrusted(temp, folder, &why)) return folder;
    if (reason->empty()) *reason = why;
    for (size_t index = tempLevels; index < held.size(); ++index) CloseHandle(held[index]);
    held.resize(tempLevels);
    return std::wstring();
}

void Choose(Choice& choice) {
    choice.made = true;
    const std::wstring temp = GetTempDir();
    std::string why;
    if (temp.empty() || !Hold(temp, choice.held, &why)) {
        choice.note = temp.empty() ? "no temporary folder" : "temporary folder " + why;
        return;
    }
    choice.folder = BrandFolder(temp, choice.held, &choice.note);
    if (!choice.folder.empty()) return;
    // The levels above the temporary folder must stay where they are; the
    // temporary folder itself may be open to others, since nobody else can
    // change a folder made here with the private access list.
    if (!IsFolderPathChangeableOnlyByTrusted(GetParentDir(temp.substr(0, temp.size() - 1)), &why)) {
        choice.note += "; above the temporary folder " + why;
        LetGo(choice.held);
        return;
    }
    // The lock keeps another run's sweep of old folders away from this one
    // until it is held.
    std::wstring fresh;
    bool held = false;
    {
        const NamedLock making(kOwnTempFoldersLock, kMakingLockWaitMs);
        fresh = CreateNewPrivateFolder(temp, kFreshPrefix);
        held = !fresh.empty() && Hold(fresh, choice.held, &why);
    }
    if (held && IsChangeableOnlyByTrusted(fresh, &why)) {
        choice.folder = fresh;
        return;
    }
    choice.note += "; own folder " + (fresh.empty() ? std::string("cannot be made") : why);
    LetGo(choice.held);
}

}  // namespace

std::wstring OwnTempFolder() {
    Choice& choice = TheChoice();
    std::lock_guard<std::mutex> guard(choice.lock);
    if (!choice.made) Choose(choice);
    return choice.folder;
}

std::string OwnTempFolderNote() {
    Choice& choice = TheChoice();
    std::lock_guard<std::mutex> guard(choice.lock);
    return choice.note;
}

void ForgetOwnTempFolder() {
    Choice& choice = TheChoice();
    std::lock_guard<std::mutex> guard(choice.lock);
    LetGo(choice.held);
    choice.made = false;
    choice.folder.clear();
    choice.note.clear();
}
