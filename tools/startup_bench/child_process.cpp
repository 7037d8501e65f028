/*
 * Builds Windows command lines and starts child processes, if wanted with a temp folder of their
 * own. JoinCommandLine quotes words so that the usual argument parsing gives the same words back;
 * StartChild takes such a line and replaces the environment only when a temp folder is named.
 * After a successful start the caller owns the process and thread handles and has to close both.
 */
#include "tools/startup_bench/child_process.h"

#include <cstdio>
#include <cwctype>

namespace startupbench {

namespace {

std::wstring QuoteWord(const std::wstring& word)
{
    if (!word.empty() && word.find_first_of(L" \t\"") == std::wstring::npos) return word;
    std::wstring quoted = L"\"";
    // Backslashes are held back until the next character shows whether they need doubling: a\"b
    // becomes "a\\\"b", while those in a\b c stay single.
    size_t backslashes = 0;
    for (const wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    // The closing quote follows, so a final backslash must be doubled or it would escape that
    // quote.
    quoted.append(backslashes * 2, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

bool IsTempVariable(const wchar_t* entry)
{
    const wchar_t* names[] = {L"TEMP=", L"TMP="};
    for (const wchar_t* name : names) {
        const wchar_t* a = entry;
        const wchar_t* b = name;
        while (*b && std::towupper(*a) == *b) ++a, ++b;
        // The names include the equals sign, so Temp= matches but TEMPLATE= does not.
        if (!*b) return true;
    }
    return false;
}

// This process's environment with TEMP and TMP replaced, as a block.
std::wstring EnvironmentWithTemp(const std::wstring& tempFolder)
{
    std::wstring block;
    wchar_t* strings = GetEnvironmentStringsW();
    for (const wchar_t* entry = strings; entry && *entry; entry += wcslen(entry) + 1) {
        if (IsTempVariable(entry)) continue;
        block.append(entry).push_back(L'\0');
    }
    if (strings) FreeEnvironmentStringsW(strings);
    block.append(L"TEMP=" + tempFolder).push_back(L'\0');
    block.append(L"TMP=" + tempFolder).push_back(L'\0');
    // An empty string ends the block, hence a second zero.
    block.push_back(L'\0');
    return block;
}

}  // namespace

std::wstring JoinCommandLine(const std::vector<std::wstring>& words)
{
    std::wstring line;
    for (const std::wstring& word : words) {
        if (!line.empty()) line.push_back(L' ');
        line += QuoteWord(word);
    }
    return line;
}

bool StartChild(const std::wstring& commandLine, const std::wstring& tempFolder, PROCESS_INFORMATION& process)
{
    std::wstring line = commandLine;  // CreateProcessW may write into it
    std::wstring environment;
    if (!tempFolder.empty()) environment = EnvironmentWithTemp(tempFolder);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    process = PROCESS_INFORMATION{};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                        environment.empty() ? nullptr : &environment[0], nullptr, &startup, &process)) {
        std::fprintf(stderr, "startup_probe: cannot start %ls (error %lu)\n", commandLine.c_str(), GetLastError());
        return false;
    }
    return true;
}

}  // namespace startupbench
