#include "foundation/system/folder_access.h"

#include <aclapi.h>
#include <ntsecapi.h>
#include <sddl.h>

#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace {

// The system's installer service (NT SERVICE\TrustedInstaller) owns much of
// the Windows folder.
const wchar_t kTrustedInstallerSid[] = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// Rights that let an account put, replace or remove a file, or give itself
// those rights. Reading, running and setting attributes or extended
// attributes do not count.
const ACCESS_MASK kChangeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD | DELETE | WRITE_DAC |
                                  WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// The user the program runs as: the token's user SID, kept in its buffer.
class CurrentUser {
public:
    CurrentUser() {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        if (size > 0) {
            m_buffer.resize(size);
            if (!GetTokenInformation(token, TokenUser, m_buffer.data(), size, &size)) m_buffer.clear();
        }
        CloseHandle(token);
    }
    PSID Sid() const {
        return m_buffer.empty() ? nullptr : reinterpret_cast<const TOKEN_USER*>(m_buffer.data())->User.Sid;
    }

private:
    std::vector<BYTE> m_buffer;
};

std::string SidText(PSID sid) {
    LPSTR text = nullptr;
    if (!sid || !ConvertSidToStringSidA(sid, &text)) return "?";
    std::string result = text;
    LocalFree(text);
    return result;
}

bool IsWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) {
    return IsWellKnownSid(sid, type) != FALSE;
}

bool IsTrustedInstaller(PSID sid) {
    PSID trusted = nullptr;
    if (!ConvertStringSidToSidW(kTrustedInstallerSid, &trusted)) return false;
    const bool equal = EqualSid(sid, trusted) != FALSE;
    LocalFree(trusted);
    return equal;
}

// An account that may own or change the folders of elevated programs.
bool IsTrustedAccount(PSID sid, PSID currentUser) {
    return IsWellKnown(sid, WinBuiltinAdministratorsSid) || IsWellKnown(sid, WinLocalSystemSid) ||
           (currentUser && EqualSid(sid, currentUser)) || IsTrustedInstaller(sid);
}

// An access entry's account that stands for a trusted one: the creator of a
// new file (who is this program when it creates one) and the owner, who is
// checked on its own.
bool IsTrustedEntryAccount(PSID sid, PSID currentUser) {
    return IsTrustedAccount(sid, currentUser) || IsWellKnown(sid, WinCreatorOwnerSid) ||
           IsWellKnown(sid, WinCreatorOwnerRightsSid);
}

void SetReason(std::string* reason, const std::string& text) {
    if (reason) *reason = text;
}

// Reading, listing, running and synchronising: no right to add, change,
// rename, delete, re-permit or link anything.
const wchar_t kReadAndRun[] = L"0x1200a9";

}  // namespace

std::wstring PrivateDescriptorText(PSID user) {
    LPWSTR userText = nullptr;
    if (!user || !ConvertSidToStringSidW(user, &userText)) return std::wstring();
    // The user's unelevated programs run with the user's rights, so the user
    // reads only; the elevated program writes through Administrators. The
    // owner rights entry stands in for the owner's implicit right to rewrite
    // the list, which would otherwise give everything back to an owner.
    std::wstring text = std::wstring(L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;") + kReadAndRun + L";;;" +
                        userText + L")(A;OICI;" + kReadAndRun + L";;;BU)(A;OICI;" + kReadAndRun + L";;;OW)";
    LocalFree(userText);
    return text;
}

namespace {

std::wstring WithoutTrailingBackslash(std::wstring path) {
    // "C:\" keeps its backslash: "C:" would name the drive's current folder.
    while (path.size() > 3 && path.back() == L'\\') path.pop_back();
    return path;
}

// The path in the ANSI code page, as the program log writes paths.
std::string WideToNarrow(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string narrow(size > 0 ? size : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &narrow[0], size, nullptr,
                            nullptr);
    return narrow;
}

bool FolderExists(const std::wstring& folder) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

namespace {

// Whether only trusted accounts hold any of `rights` on the object: its owner
// (who may always rewrite the access list) and every allowing entry. Entries
// that only pass on to new objects count when `countInheritOnly` is set (for
// a folder whose files are judged with it). `what` names an entry's rights
// in the reason ("writable", "changeable").
bool OnlyTrustedHold(PSECURITY_DESCRIPTOR descriptor, PSID currentUser, ACCESS_MASK rights, bool countInheritOnly,
                     const char* what, std::string* reason) {
    PSID owner = nullptr;
    BOOL ownerDefaulted = FALSE;
    if (!descriptor || !GetSecurityDescriptorOwner(descriptor, &owner, &ownerDefaulted) || !owner) {
        SetReason(reason, "no owner");
        return false;
    }
    if (!IsTrustedAccount(owner, currentUser)) {
        SetReason(reason, "owner=[" + SidText(owner) + "]");
        return false;
    }
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present || !dacl) {
        SetReason(reason, "no access list: everyone may change it");
        return false;
    }
    for (DWORD index = 0; index < dacl->AceCount; ++index) {
        void* entry = nullptr;
        if (!GetAce(dacl, index, &entry)) {
            SetReason(reason, "unreadable access entry");
            return false;
        }
        const ACE_HEADER* header = static_cast<const ACE_HEADER*>(entry);
        if (!countInheritOnly && (header->AceFlags & INHERIT_ONLY_ACE)) continue;
        // Denying entries only take rights away.
        if (header->AceType == ACCESS_DENIED_ACE_TYPE || header->AceType == ACCESS_DENIED_CALLBACK_ACE_TYPE ||
            header->AceType == SYSTEM_AUDIT_ACE_TYPE || header->AceType == SYSTEM_ALARM_ACE_TYPE)
            continue;
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_ALLOWED_CALLBACK_ACE_TYPE) {
            SetReason(reason, "access entry of type " + std::to_string(header->AceType));
            return false;
        }
        // Both allowing types begin with the header, the mask and the SID.
        const ACCESS_ALLOWED_ACE* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        if ((allowed->Mask & rights) && !IsTrustedEntryAccount(sid, currentUser)) {
            char mask[16];
            snprintf(mask, sizeof mask, "0x%lx", static_cast<unsigned long>(allowed->Mask));
            SetReason(reason, std::string(what) + " by=[" + SidText(sid) + "], rights=[" + mask + "]");
            return false;
        }
    }
    return true;
}

// Rights on a folder of the road that would let an account replace the next
// level: renaming or deleting the folder itself or an entry in it, rewriting
// its access list, taking it over.
const ACCESS_MASK kAncestorRights = DELETE | FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER | GENERIC_ALL;

// A drive root cannot be renamed or deleted: only the rights over what it
// holds count there.
const ACCESS_MASK kRootRights = FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER | GENERIC_ALL;

}  // namespace

bool IsDescriptorChangeableOnlyByTrusted(PSECURITY_DESCRIPTOR descriptor, PSID currentUser, std::string* reason) {
    return OnlyTrustedHold(descriptor, currentUser, kChangeRights, true, "writable", reason);
}

namespace {

bool IsAncestorDescriptorKept(PSECURITY_DESCRIPTOR descriptor, PSID currentUser, ACCESS_MASK rights,
                              std::string* reason) {
    // Creator entries that apply to the folder itself stand for nobody.
    return OnlyTrustedHold(descriptor, currentUser, rights, false, "changeable", reason);
}

// Reads the owner and access list of one level and judges it.
bool JudgeLevel(const std::wstring& level, bool last, bool root, PSID currentUser, std::string* reason) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD error = GetNamedSecurityInfoW(level.c_str(), SE_FILE_OBJECT,
                                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                                              nullptr, nullptr, nullptr, &descriptor);
    if (error != ERROR_SUCCESS) {
        SetReason(reason, "security unreadable, err=[" + std::to_string(error) + "]");
        return false;
    }
    const bool kept = last ? IsDescriptorChangeableOnlyByTrusted(descriptor, currentUser, reason)
                           : IsAncestorDescriptorKept(descriptor, currentUser, root ? kRootRights : kAncestorRights,
                                                      reason);
    LocalFree(descriptor);
    return kept;
}

// "C:\", "C:\a", "C:\a\b" for "C:\a\b\"; empty for a path not on a drive.
std::vector<std::wstring> RoadLevels(const std::wstring& folder) {
    std::vector<std::wstring> levels;
    if (folder.size() < 3 || folder[1] != L':' || folder[2] != L'\\' || !iswalpha(folder[0])) return levels;
    levels.push_back(folder.substr(0, 3));
    for (size_t at = 3; at < folder.size();) {
        size_t end = folder.find(L'\\', at);
        if (end == std::wstring::npos) end = folder.size();
        const std::wstring name = folder.substr(at, end - at);
        // "." and ".." would let the text name a folder off the road judged.
        if (name == L"." || name == L"..") return std::vector<std::wstring>();
        if (!name.empty()) levels.push_back(folder.substr(0, end));
        at = end + 1;
    }
    return levels;
}

}  // namespace

bool IsAncestorDescriptorKeptByTrusted(PSECURITY_DESCRIPTOR descriptor, PSID currentUser, std::string* reason) {
    return IsAncestorDescriptorKept(descriptor, currentUser, kAncestorRights, reason);
}

bool IsFolderPathChangeableOnlyByTrusted(const std::wstring& folder, std::string* reason) {
    return IsFolderPathChangeableOnlyByTrusted(folder, CurrentUserTrust::Trusted, reason);
}

namespace {

// Judges the levels of the folder's road from index `from` on (every level
// above them passed already); with lastKept the folder itself is judged as
// the levels above are (others may add entries to it).
bool JudgeRoadFrom(const std::wstring& folder, size_t from, CurrentUserTrust trust, std::string* reason,
                   bool lastKept = false) {
    const std::vector<std::wstring> levels = RoadLevels(folder);
    if (levels.empty()) {
        SetReason(reason, "not a folder on a drive");
        return false;
    }
    const CurrentUser user;
    const PSID trustedUser = trust == CurrentUserTrust::Trusted ? user.Sid() : nullptr;
    for (size_t index = from; index < levels.size(); ++index) {
        const std::wstring& level = levels[index];
        const bool root = index == 0;
        const bool last = index + 1 == levels.size() && !lastKept;
        const DWORD attributes = GetFileAttributesW(level.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            SetReason(reason, "no folder at=[" + WideToNarrow(level) + "]");
            return false;
        }
        // A junction, symbolic link or mount point may be re-pointed between
        // the check and the use.
        if (!root && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            SetReason(reason, "link at=[" + WideToNarrow(level) + "]");
            return false;
        }
        std::string why;
        if (!JudgeLevel(level, last, root, trustedUser, &why)) {
            SetReason(reason, last ? why : "parent=[" + WideToNarrow(level) + "] " + why);
            return false;
        }
    }
    return true;
}

}  // namespace

bool IsFolderPathChangeableOnlyByTrusted(const std::wstring& folder, CurrentUserTrust trust, std::string* reason) {
    return JudgeRoadFrom(folder, 0, trust, reason);
}

bool IsFolderRoadKeptByTrusted(const std::wstring& folder, std::string* reason) {
    return JudgeRoadFrom(folder, 0, CurrentUserTrust::Trusted, reason, true);
}

bool IsFolderPathBelowChangeableOnlyByTrusted(const std::wstring& judged, const std::wstring& folder,
                                              std::string* reason) {
    const std::vector<std::wstring> above = RoadLevels(judged);
    std::wstring start = WithoutTrailingBackslash(judged);
    if (start.back() != L'\\') start += L'\\';
    if (above.empty() || _wcsnicmp(folder.c_str(), start.c_str(), start.size()) != 0) {
        SetReason(reason, "not below the judged folder");
        return false;
    }
    return JudgeRoadFrom(folder, above.size(), CurrentUserTrust::Trusted, reason);
}

bool IsChangeableOnlyByTrusted(const std::wstring& path, std::string* reason) {
    return IsChangeableOnlyByTrusted(path, CurrentUserTrust::Trusted, reason);
}

namespace {

// Makes the private access list for the current user and hands it to make;
// false when it cannot be built.
template <typename Make>
bool WithPrivateAttributes(Make make) {
    const CurrentUser user;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const std::wstring text = PrivateDescriptorText(user.Sid());
    if (text.empty() ||
        !ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor, FALSE};
    const bool result = make(&attributes);
    LocalFree(descriptor);
    return result;
}

}  // namespace

bool CreatePrivateFolderTree(const std::wstring& folder) {
    const std::wstring target = WithoutTrailingBackslash(folder);
    if (target.empty()) return false;
    // The missing levels, deepest first.
    std::vector<std::wstring> missing;
    for (std::wstring level = target; !level.empty() && !FolderExists(level);) {
        missing.push_back(level);
        const size_t slash = level.find_last_of(L'\\');
        if (slash == std::wstring::npos || slash < 2) break;
        level = WithoutTrailingBackslash(level.substr(0, slash + 1));
        if (level.size() <= 3) break;  // a drive root is never created
    }
    if (missing.empty()) return true;
    // Each level is made with its access list in one step: there is no moment
    // at which it exists open to others.
    WithPrivateAttributes([&missing](SECURITY_ATTRIBUTES* attributes) {
        for (auto level = missing.rbegin(); level != missing.rend(); ++level)
            CreateDirectoryW(level->c_str(), attributes);
        return true;
    });
    return FolderExists(target);
}

std::wstring CreateNewPrivateFolder(const std::wstring& parent, const std::wstring& prefix) {
    if (parent.empty()) return std::wstring();
    const std::wstring base = parent.back() == L'\\' ? parent : parent + L"\\";
    std::wstring created;
    WithPrivateAttributes([&](SECURITY_ATTRIBUTES* attributes) {
        for (int attempt = 0; attempt < 16 && created.empty(); ++attempt) {
            // From the system's random source: a name that another program
            // cannot foresee and prepare.
            unsigned long random = 0;
            if (!RtlGenRandom(&random, sizeof(random))) break;
            wchar_t suffix[32];
            swprintf(suffix, 32, L"-%08lx", random & 0xfffffffful);
            const std::wstring folder = base + prefix + suffix;
            // Never a folder that is there already, whoever made it.
            if (CreateDirectoryW(folder.c_str(), attributes)) created = folder + L"\\";
            else if (GetLastError() != ERROR_ALREADY_EXISTS) break;
        }
        return !created.empty();
    });
    return created;
}

bool IsChangeableOnlyByTrusted(const std::wstring& path, CurrentUserTrust trust, std::string* reason) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const std::wstring name = WithoutTrailingBackslash(path);
    const DWORD error = GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT,
                                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                                              nullptr, nullptr, nullptr, &descriptor);
    if (error != ERROR_SUCCESS) {
        SetReason(reason, "security unreadable, err=[" + std::to_string(error) + "]");
        return false;
    }
    // Without the current user trusted, the user's own entries and ownership
    // count as another account's.
    const CurrentUser user;
    const bool trusted = IsDescriptorChangeableOnlyByTrusted(
        descriptor, trust == CurrentUserTrust::Trusted ? user.Sid() : nullptr, reason);
    LocalFree(descriptor);
    return trusted;
}

