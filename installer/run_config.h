#pragma once
// The state a run leaves for the next start of the program, kept in the
// run-config file "IXO_DOWNTASK_<ProductID>.xml" in the save folder: whether a
// download was under way, the user's choices and the temporary package path.
#include <string>

struct RunConfig {
    std::wstring Status = L"0";
    std::wstring JoinExp;
    std::wstring SelectLang;
    std::wstring InstallPath;
    std::wstring AgreeExtInstall = L"1";
    std::wstring TmpPackagePath;
};
