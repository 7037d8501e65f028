#include "tools/fake_installer/install_switches.h"

#include <cwctype>

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

bool SameNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towupper(a[i]) != std::towupper(b[i])) return false;
    }
    return true;
}

// A value at pos: quoted up to the closing quote (or the end), else up to the
// next blank. pos ends after the value.
std::wstring ReadValue(const std::wstring& text, size_t& pos) {
    if (pos < text.size() && text[pos] == L'"') {
        size_t close = text.find(L'"', pos + 1);
        if (close == std::wstring::npos) close = text.size();
        std::wstring value = text.substr(pos + 1, close - pos - 1);
        pos = close < text.size() ? close + 1 : close;
        return value;
    }
    size_t start = pos;
    while (pos < text.size() && !IsBlank(text[pos])) ++pos;
    return text.substr(start, pos - start);
}

}  // namespace

std::wstring SkipProgramName(const std::wstring& commandLine) {
    size_t pos = 0;
    while (pos < commandLine.size() && IsBlank(commandLine[pos])) ++pos;
    if (pos < commandLine.size() && commandLine[pos] == L'"') {
        size_t close = commandLine.find(L'"', pos + 1);
        pos = close == std::wstring::npos ? commandLine.size() : close + 1;
    } else {
        while (pos < commandLine.size() && !IsBlank(commandLine[pos])) ++pos;
    }
    return commandLine.substr(pos);
}

std::vector<InstallSwitch> SplitInstallSwitches(const std::wstring& text) {
    std::vector<InstallSwitch> switches;
    size_t pos = 0;
    while (pos < text.size()) {
        if (IsBlank(text[pos])) {
            ++pos;
            continue;
        }
        if (text[pos] != L'/') {
            ReadValue(text, pos);  // a stray word (or quoted text): not a switch
            continue;
        }
        size_t start = ++pos;
        while (pos < text.size() && !IsBlank(text[pos]) && text[pos] != L'=' && text[pos] != L':') ++pos;
        InstallSwitch item;
        item.name = text.substr(start, pos - start);
        if (pos < text.size() && text[pos] == L'=') {
            ++pos;
            item.value = ReadValue(text, pos);
        } else if (pos < text.size() && text[pos] == L':') {
            // "/installpath:"dir"" and the dependent form "/installpath: "dir""
            ++pos;
            while (pos < text.size() && IsBlank(text[pos])) ++pos;
            if (pos < text.size() && text[pos] != L'/') item.value = ReadValue(text, pos);
        }
        if (!item.name.empty()) switches.push_back(item);
    }
    return switches;
}

bool FindSwitch(const std::vector<InstallSwitch>& switches, const std::wstring& name, std::wstring& value) {
    for (const InstallSwitch& item : switches) {
        if (SameNoCase(item.name, name)) {
            value = item.value;
            return true;
        }
    }
    return false;
}
