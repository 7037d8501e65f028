#pragma once
// A temporary folder of the test's own, on the prefix's drive (TMP and TEMP
// name it), in which the program chooses its own folder anew
// (own_temp_folder.h), and beside it a folder of somebody else's holding a
// file the program must never touch. The levels and names where another
// user would plant links are planted with the machine's own ln. Only for
// test programs that link the foundation.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/system/own_temp_folder.h"
#include "tests/support/open_access.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_paths.h"
#include "tests/support/unix_links.h"

namespace testsupport {

// What stands in the temporary folder before the program starts.
enum class TempRoad { Sound, LinkAtMaker, LinkAtProgram, OpenTemporaryFolder };

inline const char* TempRoadName(TempRoad road) {
    switch (road) {
    case TempRoad::Sound: return "sound";
    case TempRoad::LinkAtMaker: return "link at Talvenor";
    case TempRoad::LinkAtProgram: return "link at IXO";
    case TempRoad::OpenTemporaryFolder: return "open temporary folder";
    }
    return "";
}

class OwnTempWorld {
public:
    ScratchDir scratch;
    const std::wstring temp = scratch.File(L"Temp\\");
    const std::wstring elsewhere = scratch.File(L"elsewhere\\");
    const std::wstring secret = elsewhere + L"secret.txt";

    explicit OwnTempWorld(TempRoad road = TempRoad::Sound) {
        CreateDirectoryW(temp.c_str(), nullptr);
        CreateDirectoryW(elsewhere.c_str(), nullptr);
        WriteFileBytes(secret, "secret");
        switch (road) {
        case TempRoad::Sound: break;
        case TempRoad::LinkAtMaker: planted = MakeUnixLink(elsewhere, temp + L"Talvenor"); break;
        case TempRoad::LinkAtProgram:
            planted = CreateDirectoryW((temp + L"Talvenor").c_str(), nullptr) &&
                      MakeUnixLink(elsewhere, temp + L"Talvenor\\IXO");
            break;
        case TempRoad::OpenTemporaryFolder: planted = OpenToEveryone(temp); break;
        }
        ForgetOwnTempFolder();
        before = Elsewhere();
    }
    ~OwnTempWorld() { ForgetOwnTempFolder(); }
    OwnTempWorld(const OwnTempWorld&) = delete;
    OwnTempWorld& operator=(const OwnTempWorld&) = delete;

    // The program's own folder, as the code under test finds it.
    std::wstring Own() const { return OwnTempFolder(); }

    // A link at the name in the program's own folder to the foreign file.
    bool LinkInOwnFolder(const std::wstring& name) const { return MakeUnixLink(secret, Own() + name); }

    // Every file of the foreign folder and its bytes.
    std::map<std::wstring, std::string> Elsewhere() const {
        std::map<std::wstring, std::string> files;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((elsewhere + L"*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return files;
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") files[name] = ReadFileBytes(elsewhere + name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return files;
    }
    // Nothing outside the program's own folder was made, changed, renamed or
    // deleted: the foreign folder is as it was, and the temporary folder
    // holds nothing but the levels of the program's folder.
    bool NothingOutsideChanged(std::string* what = nullptr) const {
        if (Elsewhere() != before) {
            if (what) *what = "the foreign folder changed";
            return false;
        }
        const std::wstring own = Own();
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((temp + L"*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return true;
        bool clean = true;
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L".." || name == L"Talvenor") continue;
            if (own == temp + name + L"\\") continue;
            clean = false;
            if (what) *what = "made in the temporary folder: " + std::string(name.begin(), name.end());
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return clean;
    }

    bool planted = true;  // false when the road could not be planted
    std::map<std::wstring, std::string> before;

private:
    ScopedEnvironment m_tmp{L"TMP", temp.c_str()};
    ScopedEnvironment m_temp{L"TEMP", temp.c_str()};
};

// While it lives, TMP and TEMP name a folder that does not exist: the
// program has no folder of its own.
class NoOwnTempFolder {
public:
    NoOwnTempFolder() { ForgetOwnTempFolder(); }
    ~NoOwnTempFolder() { ForgetOwnTempFolder(); }
    NoOwnTempFolder(const NoOwnTempFolder&) = delete;
    NoOwnTempFolder& operator=(const NoOwnTempFolder&) = delete;

private:
    ScratchDir m_scratch;

public:
    const std::wstring missing = m_scratch.File(L"no-such-folder\\");

private:
    ScopedEnvironment m_tmp{L"TMP", missing.c_str()};
    ScopedEnvironment m_temp{L"TEMP", missing.c_str()};
};

// The roads every file of the program's own folder is tried on.
const TempRoad kTempRoads[] = {TempRoad::Sound, TempRoad::LinkAtMaker, TempRoad::LinkAtProgram,
                               TempRoad::OpenTemporaryFolder};

}  // namespace testsupport
