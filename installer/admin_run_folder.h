#pragma once
// A folder made for one run of a program that runs elevated (the fork's copy
// of the program, a package's installer, the .NET check program): a new
// folder of a random name under the Windows folder's Temp whose access list
// lets only Administrators and SYSTEM change it (Users read and run, nothing
// inherited). The road to the Windows folder's Temp is judged before
// anything is made there; the folder is held without delete sharing from its
// creation until it is removed with everything in it, and the files the run
// needs are written into it new and held while they are used.
//
// Runs that were ended before their folder went leave it behind: making a
// folder sweeps earlier ones of its kind that nobody holds, and touches only
// folders that carry the very owner and list of the folder just made. On
// Windows only an administrator can make such a folder. Under Wine no access
// list is stored (every folder the user makes reads back as the user's, with
// a list from its permission bits), so a folder the user's programs made can
// carry the same: the sweep holds by construction there, since it never
// follows a link, never touches a file of more than one name, and changes
// and deletes only through handles of the entries' own.
#include <windows.h>

#include <string>

// The names the folders start with, followed by 16 hex digits: the fork's
// copies and the installers' runs.
extern const wchar_t kForkCopyPrefix[];
extern const wchar_t kPackageRunPrefix[];

// The folder the run folders are made in: the Windows folder's Temp, ending
// with "\"; "" when the Windows folder is unknown.
std::wstring AdminRunFolderParent();

class AdminRunFolder {
public:
    AdminRunFolder() = default;
    // Removes the folder (Remove) when it is still held.
    ~AdminRunFolder();
    AdminRunFolder(AdminRunFolder&& other) noexcept;
    AdminRunFolder& operator=(AdminRunFolder&&) = delete;
    AdminRunFolder(const AdminRunFolder&) = delete;
    AdminRunFolder& operator=(const AdminRunFolder&) = delete;

    // Judges the road to parent (every level kept by trusted accounts, none a
    // link), makes a new folder prefix + 16 random hex digits there with the
    // access list above, holds it, judges it, and sweeps the leftovers of
    // prefix. False with reason when no folder is held; nothing is left then.
    bool Create(const std::wstring& parent, const wchar_t* prefix, std::string* reason);

    // With a trailing backslash; "" before Create.
    const std::wstring& Path() const { return m_path; }

    // Writes bytes to a new file of that name in the folder and holds it
    // for reading, sharing reading only, once it was read back through that
    // handle and holds exactly bytes. INVALID_HANDLE_VALUE and reason
    // otherwise.
    HANDLE WriteHeldFile(const std::wstring& name, const std::string& bytes, std::string* reason);

    // Copies the whole of source (read through the handle from its start,
    // by offset) to a new file of that name in the folder and holds the copy
    // as WriteHeldFile does. md5 is the copy's digest read back through the
    // held handle, which must equal the digest of the bytes read from
    // source. INVALID_HANDLE_VALUE and reason otherwise.
    HANDLE CopyHeldFile(const std::wstring& name, HANDLE source, std::string* md5, std::string* reason);

    // Removes everything in the folder and the folder, trying again for a
    // few seconds while a program that ran from it lets go of its image; what
    // stays is swept by a later run.
    void Remove();

private:
    std::wstring m_path;
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

// Whether two descriptors hold the same owner and the same access list
// (protection, and every entry's kind, flags, rights and account, in order).
// The sweep's test of a folder against the run's own.
bool SameOwnerAndList(PSECURITY_DESCRIPTOR folder, PSECURITY_DESCRIPTOR reference);

// The run folders' access list in the form Windows reads, with
// Administrators as the owner; the list alone is used where the token cannot
// make Administrators the owner.
extern const wchar_t kAdminRunFolderDescriptor[];
