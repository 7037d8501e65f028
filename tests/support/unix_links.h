#pragma once
// Links on Wine's file system, as another user would plant them: Wine keeps
// no junctions of its own, but shows a Unix symbolic link as a folder or file
// with the reparse-point attribute and follows it like a junction. The links
// are made by the build machine's own ln and sh, started through Wine.
#include <string>

namespace testsupport {

// The Unix path of a Windows path; "" when Wine cannot name one.
std::string UnixPath(const std::wstring& windowsPath);

// Makes (or replaces, in one step) link as a symbolic link to target; true
// when ln succeeded.
bool MakeUnixLink(const std::wstring& target, const std::wstring& link);

// Removes link and moves folder to its name, as a program that turns a link
// back into a real folder would; true when done.
bool MoveFolderOverUnixLink(const std::wstring& folder, const std::wstring& link);

// Moves folder to movedTo and puts at its name a link to target, as another
// program would swap a level of a road between a check and a use; true when
// done. Wine lets a Unix process do so while the folder is held open.
bool SwapFolderForUnixLink(const std::wstring& folder, const std::wstring& movedTo, const std::wstring& target);

// Removes the link itself (never what it points at), so that a scratch
// folder holding it can go without its removal following the link; true
// when the link is gone.
bool RemoveUnixLink(const std::wstring& link);

// Writes value at offset of file as another Unix process would, past
// Windows sharing: a file held open without write sharing changes too. True
// when dd ended.
bool OverwriteByteAsUnix(const std::wstring& file, long long offset, char value);

// A process that re-points link between two targets, each time in one step
// (a new link renamed over the old one), until the object goes out of scope.
class LinkFlipper {
public:
    LinkFlipper(const std::wstring& first, const std::wstring& second, const std::wstring& link);
    ~LinkFlipper();
    LinkFlipper(const LinkFlipper&) = delete;
    LinkFlipper& operator=(const LinkFlipper&) = delete;

    // Whether the loop is running (it announces itself by a file).
    bool Started() const;

private:
    std::wstring m_stop;
    std::wstring m_started;
    bool m_launched = false;
};

}  // namespace testsupport
