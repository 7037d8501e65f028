#pragma once
// A save folder and a foreign folder for tests that swap a level of the save
// folder's road for a link between a check and a use: road\save\ is the save
// folder, foreign\save\ beside it holds files of the same names, which
// nothing may touch. Links left at either level are removed (never followed)
// when the world goes.
#include <map>
#include <string>
#include <vector>

#include "tests/support/test_paths.h"

namespace testsupport {

class FolderSwapWorld {
public:
    // names: the files made in both folders ("own bytes" in the save folder,
    // "foreign bytes" in the foreign one).
    explicit FolderSwapWorld(const std::vector<std::wstring>& names);
    ~FolderSwapWorld();
    FolderSwapWorld(const FolderSwapWorld&) = delete;
    FolderSwapWorld& operator=(const FolderSwapWorld&) = delete;

    // The foreign folder's files by name with their bytes, to compare before
    // and after.
    std::map<std::wstring, std::string> Foreign() const;

    // Moves the save folder (or, with above, the road) aside and puts at its
    // name a link to its foreign counterpart; true when done.
    bool SwapForLink(bool above) const;

    ScratchDir scratch;
    const std::wstring road = scratch.File(L"road\\");
    const std::wstring save = road + L"save\\";
    const std::wstring foreign = scratch.File(L"foreign\\");
    const std::wstring foreignSave = foreign + L"save\\";
};

}  // namespace testsupport
