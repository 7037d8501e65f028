#pragma once
// Reading the installer's configuration documents (the product configuration,
// the server's runtime configuration, the run-config file): each value is the
// text of a child element of the element being read, in any order.
#include <string>

class CXmlDocument;

// The text of the first child element of the current element with that tag,
// searched from the first child each time. False, text unchanged, when there
// is none. The current element stays current.
bool ReadXmlChildText(CXmlDocument& document, const wchar_t* key, std::wstring& text);

// Makes the first child element with that tag current, so that its own
// children can be read; false, position unchanged, when there is none.
// LeaveXmlChildElement goes back to its parent.
bool EnterXmlChildElement(CXmlDocument& document, const wchar_t* key);
void LeaveXmlChildElement(CXmlDocument& document);
