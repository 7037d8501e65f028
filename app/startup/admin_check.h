#pragma once
// Whether the user runs the program as a member of the Administrators group
// (S-1-5-32-544, checked on the current thread's token). A failed check
// counts as no membership. Tests put their own answer in its place.

bool IsUserAdministrator();

using AdminCheckFn = bool (*)();
// Replaces the check for every later call; null restores the real one.
void SetAdminCheckFn(AdminCheckFn fn);
