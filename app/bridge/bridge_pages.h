#pragma once
// Which documents get the page bridge. The bridge lets page script make the
// elevated program open addresses, so it is offered only to documents whose
// address is https on the host of a page the program itself shows there (the
// configured banner or licence page); a page they link to, are redirected to
// or frame, on another host or over plain http, gets no external object.
// UI thread only.
#include <string>

// Adds the host of the page the program shows in a bridge control; a page
// that is not https adds nothing.
void AllowBridgePage(const std::wstring& pageUrl);

// Forgets every page (for tests).
void ClearBridgePages();

// True when the address is https and its host (letter case aside, without
// port or user part) is the host of an allowed page.
bool IsBridgeDocument(const std::wstring& address);

// The host of an https address in lower case; "" for any other address.
std::wstring HttpsHostOf(const std::wstring& address);
