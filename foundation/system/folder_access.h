#pragma once
// Who may change the folders the installer runs elevated programs from. A
// folder the installer creates for packages is closed to other accounts from
// the start; a folder or file found on disk is trusted only when no other
// account owns it or may write into it, since anyone who can would be able to
// swap a package or plant a library beside it before it runs elevated.
#include <windows.h>

#include <string>

// The private access list in its text form, for the given user: only
// Administrators and SYSTEM may change what it covers; the user, Users and
// the owner (OWNER RIGHTS) may read, list and run; nothing is inherited from
// the parent, and files and folders made inside inherit it. The installer
// runs elevated and writes there as an administrator; the user's unelevated
// programs may not add, change, rename, delete, re-permit or link anything.
// "" without a user.
std::wstring PrivateDescriptorText(PSID user);

// Creates the folder and every missing level above it. Each level created
// here gets the private access list (PrivateDescriptorText for the current
// user). Levels that exist already are left as they are. True when the
// folder exists afterwards.
bool CreatePrivateFolderTree(const std::wstring& folder);

// A new folder parent\prefix-<8 hex digits>\ with the private access list,
// under a name that did not exist before; "" when none could be made.
std::wstring CreateNewPrivateFolder(const std::wstring& parent, const std::wstring& prefix);

// True when only trusted accounts (Administrators, SYSTEM, the current user
// and the system's installer service) can change the folder or file: one of
// them owns it, it has an access list, and no entry of that list lets anyone
// else write, append, delete, change the access list or take ownership; an
// entry that only passes on to new files counts as well. Otherwise false and
// reason says why (the owner's or the account's SID, or the failed call).
bool IsChangeableOnlyByTrusted(const std::wstring& path, std::string* reason);

// The same judgement over a security descriptor that holds its owner and
// access list, with currentUser as the account the program runs as.
bool IsDescriptorChangeableOnlyByTrusted(PSECURITY_DESCRIPTOR descriptor, PSID currentUser, std::string* reason);

// The judgement of a folder above the one that is used (a drive's root, the
// brand folder, the common documents folder): other accounts may add entries
// beside the path, but none may rename, move or delete the folder or anything
// in it, change its access list or take it over. One of the trusted accounts
// owns it, and no entry that applies to the folder itself gives anyone else
// delete, delete-child, access-list or ownership rights. Entries that only
// pass on to new files and folders do not count: the folders of the path
// exist already.
bool IsAncestorDescriptorKeptByTrusted(PSECURITY_DESCRIPTOR descriptor, PSID currentUser, std::string* reason);

// The whole road to a folder that elevated programs run from, from the
// drive's root down: every level is a real folder (no junction, symbolic link
// or mount point that could be re-pointed later), each level above the folder
// passes IsAncestorDescriptorKeptByTrusted and the folder itself
// IsChangeableOnlyByTrusted. Only paths on a drive ("C:\...") pass. Otherwise
// false, and reason names the level and why.
bool IsFolderPathChangeableOnlyByTrusted(const std::wstring& folder, std::string* reason);

// The road to a folder that others may add entries to but only trusted
// accounts keep (the Windows folder's Temp): every level, the folder too, is
// a real folder that passes IsAncestorDescriptorKeptByTrusted. Otherwise
// false, and reason names the level and why.
bool IsFolderRoadKeptByTrusted(const std::wstring& folder, std::string* reason);

// Whether the current user counts among the trusted accounts of the two
// judgements below.
enum class CurrentUserTrust { Trusted, NotTrusted };

// IsFolderPathChangeableOnlyByTrusted and IsChangeableOnlyByTrusted with the
// current user trusted or not. An elevated program that starts a program
// itself judges with NotTrusted: the user's unelevated programs may change
// whatever the user may, and what they changed would then run with
// administrator rights.
bool IsFolderPathChangeableOnlyByTrusted(const std::wstring& folder, CurrentUserTrust trust, std::string* reason);
bool IsChangeableOnlyByTrusted(const std::wstring& path, CurrentUserTrust trust, std::string* reason);

// The levels of folder below judged, a folder whose whole road passed
// IsFolderPathChangeableOnlyByTrusted already (and so passes as a level
// above): each a real folder, kept by trusted accounts, the last changeable
// only by them. False for a folder that does not lie below judged.
bool IsFolderPathBelowChangeableOnlyByTrusted(const std::wstring& judged, const std::wstring& folder,
                                              std::string* reason);
