#pragma once
// The registry record that an installed product leaves for the installer's
// detection: HKEY_LOCAL_MACHINE "Software\<brand>\<product>" with the DWORD
// "PID", the install marker ("InstallDate" or "InstallInfo"), and the strings
// "Version", "InstallName" and "InstallPath".
#include <string>

struct ProductRecord {
    std::wstring brand;
    std::wstring subkey;
    int view = 32;             // 32 or 64: the registry view written
    unsigned long pid = 0;
    std::wstring marker;       // value name of the install marker; "none" or empty writes none
    std::wstring version;
    std::wstring installName;  // the product's executable path
    std::wstring installPath;  // the install folder
};

// Creates or updates the record; false with a description in error when a
// key or value cannot be written.
bool WriteProductRecord(const ProductRecord& record, std::wstring& error);
