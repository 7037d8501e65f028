/*
 * Replaces a path's access list with one that grants full control to everyone and the system
 * account, inherited by what is made inside.
 */
#include "tests/support/open_access.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

namespace testsupport {

bool OpenToEveryone(const std::wstring& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;OICI;FA;;;WD)(A;OICI;FA;;;SY)", SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return false;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    std::wstring name = path;
    // A drive root such as "C:\" keeps its backslash.
    if (name.size() > 3 && name.back() == L'\\') name.pop_back();
    const DWORD error =
        SetNamedSecurityInfoW(&name[0], SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl, nullptr);
    // dacl points into descriptor, so this waits until the list is set.
    LocalFree(descriptor);
    return error == ERROR_SUCCESS;
}

}  // namespace testsupport
