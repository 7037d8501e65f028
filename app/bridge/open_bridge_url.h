#pragma once
// Opening an address that the banner page asks for in the user's browser.
#include <string>

// Only a web address is opened: "http://" or "https://" (lower case), a host
// that does not start with a slash, and no blanks, quotes or control
// characters anywhere, so that the page can neither reach files, shares or
// programs through the shell nor add arguments to the browser. The address
// gets the cache-breaking time parameter and is opened as every page is
// (OpenPageAsDesktopUser: the desktop's shell opens it with its handler).
// True when it was opened; false, with nothing opened, when the address is
// refused.
bool OpenBridgeUrl(const std::wstring& url);
