/*
 * Passes the settings of a skin document to the paint manager. ApplySkinGlobalElement picks a
 * reader by element name; the readers collect the attributes first and call the manager after
 * their loop, so the order of attributes within an element does not matter. ApplyWindowAttribute
 * instead acts on one attribute at a time, so there the document's order does count.
 * IsSkinGlobalElement lets the control builder leave the global elements out.
 */
#include "uiframework/core/markup/skin_globals.h"

#include <cwchar>
#include <cstdlib>

#include "uiframework/core/base/number_list.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {
namespace {

bool IsName(const wchar_t* name, const wchar_t* expected) { return ::_wcsicmp(name, expected) == 0; }

// Only "true", in any letter case, switches something on; "1" and "yes" count as false.
bool IsTrue(const wchar_t* value) { return value != nullptr && ::_wcsicmp(value, L"true") == 0; }

// Keeps the low 8 bits of the number: "255" gives 255, "300" gives 44, and text that is no number
// gives 0.
BYTE ReadByte(const wchar_t* value) { return static_cast<BYTE>(::_wtoi(value)); }

void ApplyImage(CSkinXmlNode& node, CPaintManagerUI* manager) {
    const wchar_t* name = nullptr;
    const wchar_t* type = nullptr;
    DWORD mask = 0;
    bool shared = false;
    const int count = node.GetAttributeCount();
    for (int i = 0; i < count; ++i) {
        const wchar_t* attribute = node.GetAttributeName(i);
        const wchar_t* value = node.GetAttributeValue(i);
        if (IsName(attribute, L"name")) {
            name = value;
        } else if (IsName(attribute, L"restype")) {
            type = value;
        } else if (IsName(attribute, L"mask")) {
            mask = ReadColorValue(value);
        } else if (IsName(attribute, L"shared")) {
            shared = IsTrue(value);
        }
    }
    // An image without a name is dropped, as the name is what it is added under. The type stays
    // null when the element has no restype.
    if (name != nullptr) manager->AddImage(name, type, mask, false, shared);
}

void ApplyFont(CSkinXmlNode& node, CPaintManagerUI* manager) {
    // -1 marks a missing id. Since 0 is a valid id, the check below is for 0 or more, and text
    // that is no number reads as id 0.
    int id = -1;
    const wchar_t* face = nullptr;
    int size = 12;
    bool bold = false, underline = false, italic = false, isDefault = false, shared = false;
    const int count = node.GetAttributeCount();
    for (int i = 0; i < count; ++i) {
        const wchar_t* attribute = node.GetAttributeName(i);
        const wchar_t* value = node.GetAttributeValue(i);
        if (IsName(attribute, L"id")) {
            id = ::_wtoi(value);
        } else if (IsName(attribute, L"name")) {
            face = value;
        } else if (IsName(attribute, L"size")) {
            size = ::_wtoi(value);
        } else if (IsName(attribute, L"bold")) {
            bold = IsTrue(value);
        } else if (IsName(attribute, L"underline")) {
            underline = IsTrue(value);
        } else if (IsName(attribute, L"italic")) {
            italic = IsTrue(value);
        } else if (IsName(attribute, L"default")) {
            isDefault = IsTrue(value);
        } else if (IsName(attribute, L"shared")) {
            shared = IsTrue(value);
        }
    }
    if (id >= 0) manager->AddFont(id, face, size, bold, underline, italic, shared);
    // Independent of the id: a font with an id and default="true" is both added and made the
    // default, one with neither has no effect. A missing name reaches the manager as a null face.
    if (isDefault) manager->SetDefaultFont(face, size, bold, underline, italic, shared);
}

// Default and Style share their shape: a name, an attribute list, shared.
void ApplyNamedList(CSkinXmlNode& node, CPaintManagerUI* manager, bool isStyle) {
    const wchar_t* name = nullptr;
    const wchar_t* list = nullptr;
    bool shared = false;
    const int count = node.GetAttributeCount();
    for (int i = 0; i < count; ++i) {
        const wchar_t* attribute = node.GetAttributeName(i);
        const wchar_t* value = node.GetAttributeValue(i);
        if (IsName(attribute, L"name")) {
            name = value;
        } else if (IsName(attribute, L"value")) {
            list = value;
        } else if (IsName(attribute, L"shared")) {
            shared = IsTrue(value);
        }
    }
    // The name is required but the list is not: a missing value is passed on as an empty list,
    // never as null.
    if (name == nullptr) return;
    if (isStyle) {
        manager->AddStyle(name, list != nullptr ? list : L"", shared);
    } else {
        manager->AddDefaultAttributes(name, list != nullptr ? list : L"", shared);
    }
}

void ApplyImport(CSkinXmlNode& node, CPaintManagerUI* manager) {
    const wchar_t* fontFile = nullptr;
    const int count = node.GetAttributeCount();
    for (int i = 0; i < count; ++i) {
        // The loop runs on after a match, so the last fontfile attribute counts.
        if (IsName(node.GetAttributeName(i), L"fontfile")) fontFile = node.GetAttributeValue(i);
    }
    if (fontFile != nullptr) manager->LoadFontFile(fontFile);
}

}  // namespace

// These names must match the ones ApplySkinGlobalElement handles. A name only in this list would
// be neither applied nor built; a name only over there would be applied and then also looked up as
// a control class. Letter case is ignored in both places.
bool IsSkinGlobalElement(const wchar_t* elementName) {
    if (elementName == nullptr) return false;
    for (const wchar_t* name : {L"Image", L"Font", L"Default", L"Style", L"Import"}) {
        if (IsName(elementName, name)) return true;
    }
    return false;
}

// An element with another name is left alone without a message, so the caller can pass all
// children of the root without sorting them first.
void ApplySkinGlobalElement(CSkinXmlNode& node, CPaintManagerUI* manager) {
    const wchar_t* element = node.GetName();
    if (manager == nullptr || element == nullptr) return;
    if (IsName(element, L"Image")) {
        ApplyImage(node, manager);
    } else if (IsName(element, L"Font")) {
        ApplyFont(node, manager);
    } else if (IsName(element, L"Default")) {
        ApplyNamedList(node, manager, false);
    } else if (IsName(element, L"Style")) {
        ApplyNamedList(node, manager, true);
    } else if (IsName(element, L"Import")) {
        ApplyImport(node, manager);
    }
}

// Takes the first branch that matches and ignores an unknown name silently. The values are
// converted here, so the manager and its shadow receive numbers, sizes, rectangles and colours,
// and text only for image names.
void ApplyWindowAttribute(CPaintManagerUI* manager, const wchar_t* name, const wchar_t* value) {
    if (manager == nullptr || name == nullptr || value == nullptr) return;
    // The layered switches are matched exactly as written in lower case;
    // every other name ignores case.
    if (::wcscmp(name, L"layeredopacity") == 0) {
        // Reached only by the exact spelling: "LayeredOpacity" fits no branch, the ones further
        // down included, and has no effect.
        manager->SetLayeredOpacity(ReadByte(value));
    } else if (::wcscmp(name, L"layered") == 0 || ::wcscmp(name, L"bktrans") == 0) {
        // Both names drive the same switch, so when a window has both, the one that comes later in
        // the document decides.
        manager->SetLayered(IsTrue(value));
    } else if (::wcscmp(name, L"layeredimage") == 0) {
        // Naming an image turns layering on by itself; a layered="false" after it in the document
        // turns it off again.
        manager->SetLayered(true);
        manager->SetLayeredImage(value);
    } else if (::wcscmp(name, L"noactivate") == 0) {
        manager->SetNoActivate(IsTrue(value));
    } else if (IsName(name, L"size")) {
        const SIZE size = ReadSizeList(value);
        CDpiScaler* scaler = manager->GetDpiScaler();
        // The initial size goes through the DPI scaler here, while roundcorner, mininfo and
        // maxinfo are handed to the manager as they were read.
        manager->SetInitSize(scaler->Scale(size.cx), scaler->Scale(size.cy));
    } else if (IsName(name, L"sizebox")) {
        manager->SetSizeBox(ReadRectList(value));
    } else if (IsName(name, L"caption")) {
        manager->SetCaptionRect(ReadRectList(value));
    } else if (IsName(name, L"roundcorner")) {
        const SIZE size = ReadSizeList(value);
        manager->SetRoundCorner(size.cx, size.cy);
    } else if (IsName(name, L"mininfo")) {
        const SIZE size = ReadSizeList(value);
        manager->SetMinInfo(size.cx, size.cy);
    } else if (IsName(name, L"maxinfo")) {
        const SIZE size = ReadSizeList(value);
        manager->SetMaxInfo(size.cx, size.cy);
    } else if (IsName(name, L"showdirty")) {
        manager->SetShowUpdateRect(IsTrue(value));
    } else if (IsName(name, L"opacity") || IsName(name, L"alpha")) {
        // Two names for one setting, separate from the layeredopacity above, which has its own
        // setter.
        manager->SetOpacity(ReadByte(value));
    } else if (IsName(name, L"disabledfontcolor")) {
        manager->SetDefaultDisabledColor(ReadColorValue(value));
    } else if (IsName(name, L"defaultfontcolor")) {
        manager->SetDefaultFontColor(ReadColorValue(value));
    } else if (IsName(name, L"linkfontcolor")) {
        manager->SetDefaultLinkFontColor(ReadColorValue(value));
    } else if (IsName(name, L"linkhoverfontcolor")) {
        manager->SetDefaultLinkHoverFontColor(ReadColorValue(value));
    } else if (IsName(name, L"selectedcolor")) {
        manager->SetDefaultSelectedBkColor(ReadColorValue(value));
    } else if (IsName(name, L"shadowsize")) {
        manager->GetShadow()->SetSize(::_wtoi(value));
    } else if (IsName(name, L"shadowsharpness")) {
        // A negative text becomes a value the shadow refuses.
        manager->GetShadow()->SetSharpness(static_cast<unsigned int>(::_wtoi(value)));
    } else if (IsName(name, L"shadowdarkness")) {
        // The cast turns a negative number into a very large one: "-1" arrives as 4294967295.
        manager->GetShadow()->SetDarkness(static_cast<unsigned int>(::_wtoi(value)));
    } else if (IsName(name, L"shadowposition")) {
        const SIZE offset = ReadSizeList(value);
        manager->GetShadow()->SetPosition(offset.cx, offset.cy);
    } else if (IsName(name, L"shadowcolor")) {
        manager->GetShadow()->SetColor(ReadColorValue(value));
    } else if (IsName(name, L"shadowcorner")) {
        const RECT corner = ReadRectList(value);
        // The four numbers of the list are handed on in the order left, top, right, bottom.
        manager->GetShadow()->SetShadowCorner(corner.left, corner.top, corner.right, corner.bottom);
    } else if (IsName(name, L"shadowimage")) {
        manager->GetShadow()->SetImage(value);
    } else if (IsName(name, L"showshadow")) {
        manager->GetShadow()->ShowShadow(IsTrue(value));
    } else if (IsName(name, L"gdiplustext")) {
        manager->SetUseGdiplusText(IsTrue(value));
    } else if (IsName(name, L"textrenderinghint")) {
        manager->SetTextRenderingHint(::_wtoi(value));
    } else if (IsName(name, L"tooltiphovertime")) {
        manager->SetHoverTime(::_wtoi(value));
    }
}

}  // namespace SkinUI
