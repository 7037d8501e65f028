#pragma once
// The skin attributes of the item look (TListInfo) that every list-like owner
// reads the same way: "itemfont", "itemalign", "itemvalign",
// "itemendellipsis", "itemtextpadding", the item colours and images by state,
// "itemaltbk", "itemlinecolor" and "itemshowhtml". The owner decides what a
// change needs (a repaint, or a layout where the rows' size depends on it).
#include "uiframework/controls/list_info.h"

namespace SkinUI {

enum ListInfoChange {
    ListInfoNotHandled = 0,  // not an item attribute
    ListInfoUnchanged,       // read; nothing that shows changed
    ListInfoRepaint,         // the rows look different
    ListInfoRelayout,        // the rows' size or text measuring changed
};

// The item colours every list-like owner starts with: black text, a light
// blue selection, a paler blue under the mouse, grey text on white when
// disabled, no background and no lines.
void SetDefaultListInfoColors(TListInfo& info);

ListInfoChange ApplyListInfoAttribute(TListInfo& info, const wchar_t* name, const wchar_t* value);

}  // namespace SkinUI
