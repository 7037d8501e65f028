#pragma once
// The parts of a skin document that configure the window instead of making
// controls: the root's global elements (Image, Font, Default, Style, Import)
// and the attributes of a <Window> root. The dialog builder hands them to
// the window's paint manager here.
#include "uiframework/core/markup/skin_xml.h"

namespace SkinUI {

class CPaintManagerUI;

// True for the element names that are global elements (ignoring case).
bool IsSkinGlobalElement(const wchar_t* elementName);

// Applies one global element to the manager; other elements are ignored.
void ApplySkinGlobalElement(CSkinXmlNode& node, CPaintManagerUI* manager);

// Applies one attribute of the <Window> root; unknown names are ignored.
void ApplyWindowAttribute(CPaintManagerUI* manager, const wchar_t* name, const wchar_t* value);

}  // namespace SkinUI
