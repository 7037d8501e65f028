#include "foundation/system/desktop_shell_start.h"

#include <gtest/gtest.h>

#include <string>

// Only a web address is handed to the desktop's shell for its handler
// (OpenAddressThroughDesktopShell refuses anything else): any other text
// would be opened as a file, a share or a program. The opening itself is not
// called here: it would reach the real desktop shell.
TEST(DesktopShellStart, OnlyHttpAndHttpsAddressesAreOpenedAsWebAddresses) {
    const struct {
        const wchar_t* text;
        bool address;
    } cases[] = {
        {L"https://pages.test/privacy", true},
        {L"HTTP://pages.test/", true},
        {L"http://", false},
        {L"https://", false},
        {L"", false},
        {L"C:\\Windows\\System32\\calc.exe", false},
        {L"\\\\server\\share\\run.exe", false},
        {L"file:///C:/Windows/win.ini", false},
        {L"ftp://pages.test/", false},
        {L" https://pages.test/", false},
        {L"httpx://pages.test/", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsDesktopShellWebAddress(c.text), c.address) << std::string(c.text, c.text + wcslen(c.text));
    }
}
