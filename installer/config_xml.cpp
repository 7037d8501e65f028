#include "installer/config_xml.h"

#include "foundation/xml/xml_document.h"

namespace {

// Puts the child position of the current element back before its first child.
// The document keeps no index a caller could save, so the position is rebuilt:
// out to the parent and in again, or for the root element, found anew from the
// document level.
void RewindChildren(CXmlDocument& document)
{
    if (document.OutOfElement()) {
        document.IntoElement();
        return;
    }
    document.SetPosition(0, 0, 0);
    document.FindElement();
}

} // namespace

bool ReadXmlChildText(CXmlDocument& document, const wchar_t* key, std::wstring& text)
{
    RewindChildren(document);
    if (!document.FindChildElement(key)) return false;
    document.IntoElement();
    text = document.GetData();
    document.OutOfElement();
    return true;
}

bool EnterXmlChildElement(CXmlDocument& document, const wchar_t* key)
{
    RewindChildren(document);
    if (!document.FindChildElement(key)) return false;
    document.IntoElement();
    return true;
}

void LeaveXmlChildElement(CXmlDocument& document)
{
    document.OutOfElement();
}
