#pragma once
// A folder held open, and the files in it reached through that handle. The
// elevated program keeps packages, their temporary files and the run-config
// file in the save folder, on a road that the user's unelevated programs may
// rename or link. A name is read once, when the folder is held and judged;
// after that every file there is created and opened relative to the held
// folder (a link at the file's name is opened as itself, never followed),
// judged by its handle's final path over the whole road, and deleted or
// renamed through its own handle, the new name taken relative to the held
// folder. A level above swapped for a link after the judgement leads nowhere:
// the handle still names the folder that was judged.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class HeldFolder {
public:
    // Holds every level of folder (a path on a drive) from the drive's root
    // down, each without delete sharing and judged by IsHandleAtPath, so that
    // none can be renamed away and replaced while it is held. Null, with
    // reason, when a level is missing, is no folder, or lies elsewhere.
    static std::shared_ptr<HeldFolder> Hold(const std::wstring& folder, std::string* reason = nullptr);

    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // The folder with its trailing backslash, as it was held.
    const std::wstring& Path() const { return m_path; }
    HANDLE Handle() const { return m_levels.back(); }

    // Opens the file name (no folder part) in the held folder as CreateFileW
    // would with disposition, without following a link at the name; kept only
    // when it is a plain file of one name whose final path is Path() + name.
    // An existing file is judged before CREATE_ALWAYS or TRUNCATE_EXISTING
    // empties it; a refused file that this call made is deleted through its
    // handle. INVALID_HANDLE_VALUE, the last error set, otherwise.
    HANDLE Open(const std::wstring& name, DWORD access, DWORD share, DWORD disposition,
                std::string* reason = nullptr) const;

    // Deletes the plain file name through its own handle. True when it was
    // deleted or nothing was at the name.
    bool Delete(const std::wstring& name, std::string* reason = nullptr) const;

    // Gives the plain file from the name to, both in the held folder, through
    // from's own handle. With replace, a file at to is replaced only when it
    // is a plain file of that one name; a link, a folder or a file of other
    // names keeps its place and false is returned.
    bool Move(const std::wstring& from, const std::wstring& to, bool replace, std::string* reason = nullptr) const;

private:
    HeldFolder(std::wstring path, std::vector<HANDLE> levels);

    std::wstring m_path;
    std::vector<HANDLE> m_levels;
};

// Keeps the folder held for the rest of the process (until
// ForgetHeldFolders): the calls below reach files there through it.
void KeepHeldFolder(const std::shared_ptr<HeldFolder>& folder);

// The kept folder of that path; otherwise the folder held now, for as long
// as the caller keeps it. Null when it cannot be held.
std::shared_ptr<HeldFolder> HeldFolderFor(const std::wstring& folder, std::string* reason = nullptr);

// For tests: lets every kept folder go.
void ForgetHeldFolders();

// The folder and file name of a path, by HeldFolderFor; the calls of
// HeldFolder on the name. They fail (ERROR_CANT_ACCESS_FILE) when the folder
// cannot be held.
HANDLE OpenHeldFile(const std::wstring& path, DWORD access, DWORD share, DWORD disposition,
                    std::string* reason = nullptr);
bool DeleteHeldFile(const std::wstring& path, std::string* reason = nullptr);
// from and to must lie in one folder.
bool MoveHeldFile(const std::wstring& from, const std::wstring& to, bool replace, std::string* reason = nullptr);

// For tests: called with the folder, the file name and the kind of call just
// before the system is asked to open, create or rename (to name) a file in a
// held folder, after the folder was judged: the moment a level could be
// swapped for a link.
enum class HeldFolderCall { kOpen, kCreate, kRename };
using HeldFolderCallHook = void (*)(const std::wstring& folder, const std::wstring& name, HeldFolderCall call);
void SetHeldFolderCallHook(HeldFolderCallHook hook);
