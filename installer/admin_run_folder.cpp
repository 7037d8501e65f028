#include "installer/admin_run_folder.h"

#include <windows.h>
#include <aclapi.h>
#include <ntsecapi.h>
#include <sddl.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "foundation/hash/hex_text.h"
#include "foundation/hash/md5.h"
#include "foundation/system/folder_access.h"
#include "foundation/system/plain_file.h"

const wchar_t kForkCopyPrefix[] = L"IxoFork-";
const wchar_t kPackageRunPrefix[] = L"IxoRun-";

// Administrators and SYSTEM may do anything, Users may read and run, and
// the owner (Administrators, as the program runs elevated) keeps no rights
// of its own beyond reading; nothing is inherited from the parent, and what
// is made inside inherits the list.
const wchar_t kAdminRunFolderDescriptor[] =
    L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)(A;OICI;0x1200a9;;;OW)";

namespace {

// The same for a token that cannot make Administrators the owner: the owner
// right entry keeps the owner from rewriting the list.
const wchar_t kAdminOnly[] = L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)(A;OICI;0x1200a9;;;OW)";

// How long the removal of a folder waits for an ended process to let go of
// its image.
const int kRemoveAttempts = 100;
const DWORD kRemovePauseMs = 50;
const DWORD kChunk = 1u << 20;

// Keeps this process's sweep away from a folder another of its threads is
// just making (the folder is held from right after its creation on).
std::mutex g_createLock;

void SetReason(std::string* reason, const std::string& text)
{
    if (reason) *reason = text;
}

std::string ErrorText(const char* what)
{
    return std::string(what) + ", err=[" + std::to_string(GetLastError()) + "]";
}

std::wstring RandomName(const wchar_t* prefix)
{
    unsigned int random[2] = {};
    if (!RtlGenRandom(random, sizeof(random))) return std::wstring();
    wchar_t text[64];
    swprintf(text, 64, L"%ls%08x%08x", prefix, random[0], random[1]);
    return text;
}

// A new folder of a fresh random name under parent with the access list
// above, created in one step; "" when none could be made.
std::wstring CreateAdminOnlyFolder(const std::wstring& parent, const wchar_t* prefix, std::string* reason)
{
    for (const wchar_t* text : {kAdminRunFolderDescriptor, kAdminOnly}) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(text, SDDL_REVISION_1, &descriptor, nullptr)) {
            SetReason(reason, ErrorText("the run folder's access list cannot be built"));
            continue;
        }
        SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor, FALSE};
        std::wstring created;
        DWORD error = ERROR_SUCCESS;
        for (int attempt = 0; attempt < 8 && created.empty(); ++attempt) {
            const std::wstring name = RandomName(prefix);
            if (name.empty()) {
                error = ERROR_GEN_FAILURE;
                break;
            }
            // Never a folder that is there already, whoever made it.
            if (CreateDirectoryW((parent + name).c_str(), &attributes)) {
                created = parent + name + L"\\";
                break;
            }
            error = GetLastError();
            if (error != ERROR_ALREADY_EXISTS) break;
        }
        LocalFree(descriptor);
        if (!created.empty()) return created;
        SetLastError(error);
        SetReason(reason, ErrorText("no run folder could be made"));
        // Only a refused owner is worth the second list.
        if (error != ERROR_INVALID_OWNER) break;
    }
    return std::wstring();
}

// Marks a held file or folder for deletion as its handle closes; true when
// it was.
bool DeleteByHandle(HANDLE handle)
{
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof(disposition)) != FALSE;
}

// A real folder at exactly path (no link on its road or at its name),
// opened for listing, reading its list and deletion, without delete
// sharing: while it is open nobody renames or removes it. Opening it fails
// while another handle without delete sharing is open on it.
HANDLE HoldRunFolder(const std::wstring& path)
{
    ScopedFileHandle handle(CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | READ_CONTROL | DELETE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle.Valid()) return INVALID_HANDLE_VALUE;
    BY_HANDLE_FILE_INFORMATION information = {};
    if (!GetFileInformationByHandle(handle.Get(), &information) ||
        !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsHandleAtPath(handle.Get(), path)) {
        SetLastError(ERROR_BAD_PATHNAME);
        return INVALID_HANDLE_VALUE;
    }
    return handle.Release();
}

// The entries of a held folder, read through its handle (a listing by name
// would have to share the deletion the handle keeps for itself).
std::vector<std::wstring> ListHeldFolder(HANDLE folder)
{
    std::vector<std::wstring> names;
    std::vector<LONGLONG> buffer(8192);  // aligned for the entries
    FILE_INFO_BY_HANDLE_CLASS query = FileIdBothDirectoryRestartInfo;
    while (GetFileInformationByHandleEx(folder, query, buffer.data(),
                                        static_cast<DWORD>(buffer.size() * sizeof(LONGLONG)))) {
        query = FileIdBothDirectoryInfo;
        const BYTE* at = reinterpret_cast<const BYTE*>(buffer.data());
        for (;;) {
            const FILE_ID_BOTH_DIR_INFO* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
            const std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..") names.push_back(name);
            if (entry->NextEntryOffset == 0) break;
            at += entry->NextEntryOffset;
        }
    }
    return names;
}

// Removes the read-only mark through the entry's own handle.
bool ClearReadOnly(HANDLE entry, DWORD attributes)
{
    FILE_BASIC_INFO basic = {};
    basic.FileAttributes = attributes & ~FILE_ATTRIBUTE_READONLY;
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(entry, FileBasicInfo, &basic, sizeof(basic)) != FALSE;
}

// Deletes what a held folder holds, each entry through a handle of its own
// that was opened without following a link and lies at the entry's path: a
// link (to a file or a folder) and a file of more than one name are left
// alone, and so is whatever they lead to. Real folders go after their
// contents. True when the folder is empty afterwards.
bool RemoveFolderContents(HANDLE held, const std::wstring& folder)
{
    bool empty = true;
    for (const std::wstring& name : ListHeldFolder(held)) {
        const std::wstring path = folder + name;
        ScopedFileHandle entry(CreateFileW(path.c_str(), DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES |
                                                             FILE_WRITE_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                           nullptr));
        BY_HANDLE_FILE_INFORMATION information = {};
        // IsHandleAtPath refuses links, files of more than one name and
        // entries that lie elsewhere (a file link under Wine opens its target).
        if (!entry.Valid() || !GetFileInformationByHandle(entry.Get(), &information) ||
            !IsHandleAtPath(entry.Get(), path)) {
            empty = false;
            continue;
        }
        const DWORD attributes = information.dwFileAttributes;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!RemoveFolderContents(entry.Get(), path + L"\\") || !DeleteByHandle(entry.Get())) empty = false;
            continue;
        }
        if ((attributes & FILE_ATTRIBUTE_READONLY) && !ClearReadOnly(entry.Get(), attributes)) {
            empty = false;
            continue;
        }
        if (!DeleteByHandle(entry.Get())) empty = false;
    }
    return empty;
}

// The owner and access list of an open object; null when unreadable. Freed
// with LocalFree.
PSECURITY_DESCRIPTOR OwnerAndList(HANDLE object)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(object, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return nullptr;
    return descriptor;
}

// Removes the earlier folders of prefix under parent that nobody holds and
// that carry the owner and list of own, the folder just made.
void RemoveLeftovers(const std::wstring& parent, const wchar_t* prefix, HANDLE own)
{
    PSECURITY_DESCRIPTOR reference = OwnerAndList(own);
    if (!reference) return;
    WIN32_FIND_DATAW entry = {};
    const HANDLE find = FindFirstFileW((parent + prefix + L"*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        const size_t nameLength = wcslen(prefix) + 16;
        do {
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
                (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || wcslen(entry.cFileName) != nameLength)
                continue;
            const std::wstring folder = parent + entry.cFileName + L"\\";
            // A folder in use (this run's own among them) is held.
            ScopedFileHandle held(HoldRunFolder(folder));
            if (!held.Valid()) continue;
            PSECURITY_DESCRIPTOR descriptor = OwnerAndList(held.Get());
            const bool ours = descriptor && SameOwnerAndList(descriptor, reference);
            if (descriptor) LocalFree(descriptor);
            // A running fork holds its own file: that file stays, and so does
            // the folder.
            if (ours && RemoveFolderContents(held.Get(), folder)) DeleteByHandle(held.Get());
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    LocalFree(reference);
}

// Opens the new file for writing, never one that is there already.
HANDLE CreateNewFile(const std::wstring& path, std::string* reason)
{
    std::string why;
    const HANDLE file = OpenPlainFile(path, GENERIC_WRITE, 0, CREATE_NEW, 0, &why);
    if (file == INVALID_HANDLE_VALUE) SetReason(reason, "the file cannot be created: " + why);
    return file;
}

bool WriteAll(HANDLE file, const char* bytes, size_t size)
{
    for (size_t done = 0; done < size;) {
        const DWORD want = static_cast<DWORD>(size - done < kChunk ? size - done : kChunk);
        DWORD wrote = 0;
        if (!WriteFile(file, bytes + done, want, &wrote, nullptr) || wrote != want) return false;
        done += wrote;
    }
    return true;
}

// The file, opened for reading without write or delete sharing, never
// through a link.
HANDLE HoldForReading(const std::wstring& path, std::string* reason)
{
    std::string why;
    const HANDLE file = OpenPlainFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0, &why);
    if (file == INVALID_HANDLE_VALUE) SetReason(reason, "the file cannot be held: " + why);
    return file;
}

}  // namespace

bool SameOwnerAndList(PSECURITY_DESCRIPTOR folder, PSECURITY_DESCRIPTOR reference)
{
    PSID owners[2] = {};
    PACL lists[2] = {};
    SECURITY_DESCRIPTOR_CONTROL controls[2] = {};
    const PSECURITY_DESCRIPTOR descriptors[2] = {folder, reference};
    for (int i = 0; i < 2; ++i) {
        BOOL defaulted = FALSE;
        BOOL present = FALSE;
        DWORD revision = 0;
        if (!GetSecurityDescriptorOwner(descriptors[i], &owners[i], &defaulted) || !owners[i] ||
            !GetSecurityDescriptorDacl(descriptors[i], &present, &lists[i], &defaulted) || !present || !lists[i] ||
            !GetSecurityDescriptorControl(descriptors[i], &controls[i], &revision))
            return false;
    }
    if (!EqualSid(owners[0], owners[1]) || (controls[0] & SE_DACL_PROTECTED) != (controls[1] & SE_DACL_PROTECTED) ||
        lists[0]->AceCount != lists[1]->AceCount)
        return false;
    for (WORD index = 0; index < lists[0]->AceCount; ++index) {
        void* entries[2] = {};
        if (!GetAce(lists[0], index, &entries[0]) || !GetAce(lists[1], index, &entries[1])) return false;
        const ACE_HEADER* headers[2] = {static_cast<ACE_HEADER*>(entries[0]), static_cast<ACE_HEADER*>(entries[1])};
        // Allowing and denying entries are all the run folders' list holds.
        if (headers[0]->AceType != headers[1]->AceType || headers[0]->AceFlags != headers[1]->AceFlags ||
            (headers[0]->AceType != ACCESS_ALLOWED_ACE_TYPE && headers[0]->AceType != ACCESS_DENIED_ACE_TYPE))
            return false;
        const ACCESS_ALLOWED_ACE* aces[2] = {static_cast<ACCESS_ALLOWED_ACE*>(entries[0]),
                                             static_cast<ACCESS_ALLOWED_ACE*>(entries[1])};
        if (aces[0]->Mask != aces[1]->Mask ||
            !EqualSid(const_cast<DWORD*>(&aces[0]->SidStart), const_cast<DWORD*>(&aces[1]->SidStart)))
            return false;
    }
    return true;
}

std::wstring AdminRunFolderParent()
{
    wchar_t windows[MAX_PATH] = {};
    const UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::wstring();
    std::wstring parent(windows, length);
    if (parent.back() != L'\\') parent += L'\\';
    return parent + L"Temp\\";
}

AdminRunFolder::~AdminRunFolder() { Remove(); }

AdminRunFolder::AdminRunFolder(AdminRunFolder&& other) noexcept : m_path(other.m_path), m_handle(other.m_handle)
{
    other.m_handle = INVALID_HANDLE_VALUE;
}

bool AdminRunFolder::Create(const std::wstring& parent, const wchar_t* prefix, std::string* reason)
{
    if (parent.empty()) {
        SetReason(reason, "no folder for the run folders");
        return false;
    }
    std::string why;
    // Judged before anything is made there: a link on the road would lead
    // the folder, and its removal, elsewhere.
    if (!IsFolderRoadKeptByTrusted(parent, &why)) {
        SetReason(reason, "the run folders' parent is open to others: " + why);
        return false;
    }
    std::lock_guard<std::mutex> guard(g_createLock);
    const std::wstring path = CreateAdminOnlyFolder(parent, prefix, reason);
    if (path.empty()) return false;
    m_handle = HoldRunFolder(path);
    if (m_handle == INVALID_HANDLE_VALUE) {
        SetReason(reason, ErrorText("the run folder cannot be held"));
        RemoveDirectoryW(path.c_str());
        return false;
    }
    m_path = path;
    // Held, the folder stays where it is judged.
    if (!IsFolderPathBelowChangeableOnlyByTrusted(parent, m_path, &why)) {
        SetReason(reason, "the run folder is open to others: " + why);
        Remove();
        return false;
    }
    RemoveLeftovers(parent, prefix, m_handle);
    return true;
}

HANDLE AdminRunFolder::WriteHeldFile(const std::wstring& name, const std::string& bytes, std::string* reason)
{
    const std::wstring path = m_path + name;
    {
        ScopedFileHandle file(CreateNewFile(path, reason));
        if (!file.Valid()) return INVALID_HANDLE_VALUE;
        if (!WriteAll(file.Get(), bytes.data(), bytes.size())) {
            SetReason(reason, ErrorText("the file cannot be written"));
            return INVALID_HANDLE_VALUE;
        }
    }
    ScopedFileHandle held(HoldForReading(path, reason));
    if (!held.Valid()) return INVALID_HANDLE_VALUE;
    // One byte more than written shows a file that grew.
    std::vector<char> chunk(kChunk);
    size_t done = 0;
    bool same = true;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(held.Get(), chunk.data(), kChunk, &got, nullptr)) {
            same = false;
            break;
        }
        if (got == 0) break;
        same = got <= bytes.size() - done && memcmp(chunk.data(), bytes.data() + done, got) == 0;
        done += got;
        if (!same) break;
    }
    if (!same || done != bytes.size()) {
        SetReason(reason, "the file does not hold the bytes written");
        return INVALID_HANDLE_VALUE;
    }
    return held.Release();
}

HANDLE AdminRunFolder::CopyHeldFile(const std::wstring& name, HANDLE source, std::string* md5, std::string* reason)
{
    const std::wstring path = m_path + name;
    std::string written;
    {
        ScopedFileHandle file(CreateNewFile(path, reason));
        if (!file.Valid()) return INVALID_HANDLE_VALUE;
        Md5Context context;
        std::vector<char> chunk(kChunk);
        // Each read names its offset: the handle's position is nobody's promise.
        for (ULONGLONG offset = 0;;) {
            OVERLAPPED at = {};
            at.Offset = static_cast<DWORD>(offset);
            at.OffsetHigh = static_cast<DWORD>(offset >> 32);
            DWORD got = 0;
            if (!ReadFile(source, chunk.data(), kChunk, &got, &at)) {
                if (GetLastError() == ERROR_HANDLE_EOF) break;
                SetReason(reason, ErrorText("the source cannot be read"));
                return INVALID_HANDLE_VALUE;
            }
            if (got == 0) break;
            Md5Update(&context, chunk.data(), got);
            if (!WriteAll(file.Get(), chunk.data(), got)) {
                SetReason(reason, ErrorText("the file cannot be written"));
                return INVALID_HANDLE_VALUE;
            }
            offset += got;
        }
        uint8_t digest[16];
        Md5Final(digest, &context);
        written = ToLowerHexText(digest, sizeof(digest));
    }
    ScopedFileHandle held(HoldForReading(path, reason));
    if (!held.Valid()) return INVALID_HANDLE_VALUE;
    const std::string read = GetHandleMd5(held.Get());
    if (read.empty() || read != written) {
        SetReason(reason, "the copy does not hold the bytes read");
        return INVALID_HANDLE_VALUE;
    }
    if (md5) *md5 = read;
    return held.Release();
}

void AdminRunFolder::Remove()
{
    if (m_handle == INVALID_HANDLE_VALUE) return;
    for (int attempt = 0; attempt < kRemoveAttempts; ++attempt) {
        if (RemoveFolderContents(m_handle, m_path)) break;
        Sleep(kRemovePauseMs);
    }
    DeleteByHandle(m_handle);
    CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
}
