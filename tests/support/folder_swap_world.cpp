/*
 * Builds two parallel folder trees whose files share names but not bytes, and can replace one
 * level of the first tree by a link into the second. Tests read the second tree through Foreign
 * before and after a swap, to compare. The destructor unlinks before the scratch member goes.
 */
#include "tests/support/folder_swap_world.h"

#include <windows.h>

#include "tests/support/unix_links.h"

namespace testsupport {

namespace {

std::wstring WithoutBackslash(const std::wstring& folder) { return folder.substr(0, folder.size() - 1); }

}  // namespace

FolderSwapWorld::FolderSwapWorld(const std::vector<std::wstring>& names) {
    // Parents stand before their children, because CreateDirectoryW makes one level only.
    for (const std::wstring& folder : {road, save, foreign, foreignSave}) CreateDirectoryW(folder.c_str(), nullptr);
    for (const std::wstring& name : names) {
        WriteFileBytes(save + name, "own bytes");
        WriteFileBytes(foreignSave + name, "foreign bytes");
    }
}

FolderSwapWorld::~FolderSwapWorld() {
    // The links go first, so that removing the scratch folder never follows
    // one.
    for (const std::wstring& level : {save, road}) {
        const std::wstring name = WithoutBackslash(level);
        const DWORD attributes = GetFileAttributesW(name.c_str());
        // With road swapped, save resolves through the link to an ordinary folder, so only road
        // itself is unlinked.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            RemoveUnixLink(name);
    }
}

std::map<std::wstring, std::string> FolderSwapWorld::Foreign() const {
    std::map<std::wstring, std::string> files;
    for (const std::wstring& name : FileNamesIn(foreignSave)) files[name] = ReadFileBytes(foreignSave + name);
    return files;
}

bool FolderSwapWorld::SwapForLink(bool above) const {
    const std::wstring name = WithoutBackslash(above ? road : save);
    return SwapFolderForUnixLink(name, name + L"-moved", above ? foreign : foreignSave);
}

}  // namespace testsupport
