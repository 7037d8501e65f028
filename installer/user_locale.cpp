/*
 * Answers the user's locale id from a replaceable function pointer, or from Windows while that is
 * null.
 */
#include "installer/user_locale.h"

#include <windows.h>

#include <atomic>

namespace {

std::atomic<UserLcidSource> g_userLcidSource{nullptr};

} // namespace

uint32_t GetUserLcid()
{
    // Loaded once, so check and call use the same pointer.
    const UserLcidSource source = g_userLcidSource.load();
    return source != nullptr ? source() : static_cast<uint32_t>(GetUserDefaultLCID());
}

void SetUserLcidSource(UserLcidSource source)
{
    g_userLcidSource.store(source);
}
