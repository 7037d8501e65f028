#pragma once
// Opening web pages: in the user's preferred installed browser when one is
// registered (Chrome, Firefox, Safari, then Opera), else through the shell's
// handler for web addresses. The installer runs elevated; a browser it
// started would show every page with administrator rights, and a browser's
// registration may name a program that the user's unelevated programs can
// change. So every page opens as the desktop's user, through the desktop's
// shell.
#include <windows.h>

#include <string>

// Opens the URL; true when the shell reported success. A URL holding a quote
// or a control character is refused (false, nothing opened): it is server
// text that must reach the browser as one argument. With track, the track
// values "installpageopentime" and "installpageopencode" record the call.
bool OpenUrlInBrowser(const std::wstring& url, bool track);

// Opens the web address url as the desktop's user, shown as show: with a
// browser, the desktop's shell starts it with the address as one quoted
// argument (StartAsDesktopUser, in the system folder); with browser "", the
// desktop's shell opens the address with its handler. Where no desktop shell
// answers, the browser is started by the installer itself only under
// StartAsDesktopUser's judgement of its folders (run elevated: by
// CreateProcessW, never through an association), and the address is handed
// to the installer's own shell call only when the installer does not run
// elevated (the handler that would run cannot be judged). The shell's
// convention: above 32 when opened; SE_ERR_ACCESSDENIED when refused (also
// for a url that is not an http or https address IsSafeBrowserUrl accepts); a
// smaller number when the desktop's shell could not open it.
int OpenPageAsDesktopUser(const std::wstring& url, const std::wstring& browser, int show);

// The URL may be handed to a browser as one quoted argument.
bool IsSafeBrowserUrl(const std::wstring& url);

// The preferred browser's executable; "" when none is installed.
std::wstring GetPriorityBrowserPath();

// The default value of HKLM "SOFTWARE\Microsoft\Windows\CurrentVersion\App
// Paths\<exe>", from the program's own registry view and, when missing there
// or naming no existing file, from the 64-bit view; "" unless it names an
// existing file.
std::wstring GetAppPathFromRegistry(const std::wstring& exeName);

// For tests: the key under HKLM (ending in a backslash) that holds the App
// Paths entries; "" restores the system's. Wine keeps the system's key in one
// place for both registry views, so the choice between the views can only be
// seen under a key that the views keep apart.
void SetAppPathsKey(const std::wstring& key);

// The quoted program of Opera's open command, "Applications\opera.exe\shell
// \open\command": in an elevated run from the machine's classes alone
// (HKEY_LOCAL_MACHINE "Software\Classes"), never from the classes view that
// merges the user's own, which the user's unelevated programs write;
// otherwise from that view (HKEY_CLASSES_ROOT). "" unless it names an
// existing file.
std::wstring GetOperaPath();

// For tests: the key read in place of the classes view (HKEY_CLASSES_ROOT);
// null restores it. Windows shows an elevated program the user's own classes
// merged over the machine's there; Wine's view holds the machine's alone, so
// a test stands for that view with a key of the user's classes.
void SetClassesView(HKEY key);
