/*
 * Hands the open to OpenHeldFile and returns its result; attributes is not forwarded.
 */
#include "download/no_link_file.h"

#include "foundation/system/held_folder.h"

HANDLE CreateFileNoLink(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD /*attributes*/)
{
    return OpenHeldFile(path, access, share, disposition);
}
