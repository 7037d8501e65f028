/*
 * Reads a plan of key=value lines in UTF-8 into an InstallPlan. Lines before the first [section]
 * header apply to every run, those in a section only when its name matches the run's pid. Values
 * are applied in file order, so a later line replaces an earlier one, except that pages add up.
 * Fields the plan does not name keep what the caller passed in, and unknown keys or lines without
 * an equals sign are skipped.
 */
#include "tools/fake_installer/install_plan.h"

#include <windows.h>

#include <cwchar>
#include <string>

namespace {

std::wstring FromUtf8(const std::string& text) {
    if (text.empty()) return std::wstring();
    int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (count <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], count);
    return wide;
}

// End of file is a successful read of 0 bytes, so the loop ends with ok true; a failed read
// returns false, with the bytes read so far left in the string.
bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
    // A test may put a new plan at the name while this one is read.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    char buffer[4096];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(file, buffer, sizeof(buffer), &got, nullptr) != FALSE) && got > 0) {
        bytes.append(buffer, got);
    }
    CloseHandle(file);
    return ok;
}

// Also takes off the carriage return that a CRLF file leaves at the end of each line.
std::wstring Trimmed(const std::wstring& text) {
    size_t first = text.find_first_not_of(L" \t\r\n");
    if (first == std::wstring::npos) return std::wstring();
    size_t last = text.find_last_not_of(L" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Text that does not start with a number gives 0, and "12abc" gives 12.
int ToInt(const std::wstring& text) { return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10)); }

}  // namespace

bool ReadInstallPlan(const std::wstring& path, const std::wstring& pid, InstallPlan& plan) {
    std::string bytes;
    if (path.empty() || !ReadWholeFile(path, bytes)) return false;
    // A byte order mark left in place would become part of the first line's key, which would then
    // match nothing.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    std::wstring text = FromUtf8(bytes);
    const std::wstring ownSection = pid.empty() ? L"nopid" : pid;
    bool inOwnSection = true;  // the lines before the first header
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = Trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.size() >= 2 && line.front() == L'[' && line.back() == L']') {
            // Spaces inside the brackets do not count: "[ 42 ]" matches pid 42. A section may
            // appear more than once.
            inOwnSection = Trimmed(line.substr(1, line.size() - 2)) == ownSection;
            continue;
        }
        if (!inOwnSection) continue;
        // Only the first equals sign splits the line, so a value may contain others.
        size_t equals = line.find(L'=');
        if (line.empty() || line[0] == L'#' || equals == std::wstring::npos) continue;
        std::wstring key = Trimmed(line.substr(0, equals));
        std::wstring value = Trimmed(line.substr(equals + 1));
        if (key == L"exit") {
            plan.exitCode = ToInt(value);
        } else if (key == L"progress") {
            // A new list replaces the earlier one; "10,,50" gives 10 and 50, and an empty value
            // leaves no progress at all.
            plan.progress.clear();
            size_t at = 0;
            while (at < value.size()) {
                size_t comma = value.find(L',', at);
                if (comma == std::wstring::npos) comma = value.size();
                std::wstring item = Trimmed(value.substr(at, comma - at));
                if (!item.empty()) plan.progress.push_back(ToInt(item));
                at = comma + 1;
            }
        } else if (key == L"page") {
            // Pages from the shared lines stay, and those of the run's own section follow them in
            // file order.
            plan.pages.push_back(value);
        } else if (key == L"subpacks") {
            plan.subPackLogs = ToInt(value);
        } else if (key == L"product") {
            plan.product = value;
        } else if (key == L"brand") {
            plan.brand = value;
        } else if (key == L"version") {
            plan.version = value;
        } else if (key == L"marker") {
            plan.marker = value;
        } else if (key == L"view") {
            plan.view = ToInt(value);
        } else if (key == L"pid") {
            plan.pid = value;
        } else if (key == L"exe") {
            plan.exe = value;
        } else if (key == L"standin") {
            // Any value but 1 turns it off, so a section can undo a shared "standin=1".
            plan.standIn = value == L"1";
        } else if (key == L"hold") {
            plan.hold = value;
        } else if (key == L"load") {
            plan.load = value;
        }
    }
    return true;
}
