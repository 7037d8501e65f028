/*
 * Answers whether the user is an administrator, through a replaceable function when one is set and
 * otherwise by testing the token against the Administrators SID.
 */
#include "app/startup/admin_check.h"

#include <windows.h>

#include <atomic>

namespace {

std::atomic<AdminCheckFn> g_adminCheck{nullptr};

bool IsAdministratorsMember() {
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                                  0, 0, &administrators)) {
        return false;
    }
    BOOL member = FALSE;
    if (!CheckTokenMembership(nullptr, administrators, &member)) member = FALSE;
    FreeSid(administrators);
    return member != FALSE;
}

}  // namespace

bool IsUserAdministrator() {
    // Loaded once, so a replacement on another thread cannot turn the pointer null between the
    // test and the call.
    const AdminCheckFn fn = g_adminCheck.load();
    return fn ? fn() : IsAdministratorsMember();
}

void SetAdminCheckFn(AdminCheckFn fn) { g_adminCheck.store(fn); }
