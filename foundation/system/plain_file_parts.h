#pragma once
// Small pieces that the calls on plain files (plain_file.cpp) and on the
// files of a held folder (held_folder.cpp) judge and report with alike.
#include <windows.h>

#include <string>

namespace plainfile {

// Gives the caller the reason of a refusal, when it asked for one.
inline void SetReason(std::string* reason, const std::string& text) {
    if (reason) *reason = text;
}

// Two paths name the same place when they differ only in letter case, as
// the file system compares names.
inline bool SamePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

// Whether a CreateFileW disposition makes a file when none is at the name.
inline bool CanCreate(DWORD disposition) {
    return disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
}

}  // namespace plainfile
