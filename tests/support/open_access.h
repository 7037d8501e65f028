#pragma once
// Opens a file or folder to every account, as a folder that another user made
// for all, or a file planted for all, would be. Under Wine the access list
// becomes the file's permission bits and reads back as an entry for everyone.
#include <string>

namespace testsupport {

// Gives everyone full control of the path (a trailing backslash is allowed);
// false when the access list could not be set.
bool OpenToEveryone(const std::wstring& path);

}  // namespace testsupport
