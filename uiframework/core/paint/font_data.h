#pragma once
// TFontData: one font of a resource set: the GDI font, what it was asked for
// (face, unscaled pixel size, style flags) and its metrics, measured the first
// time someone asks for them (tmHeight 0 means not measured yet).
#include <windows.h>

#include "uiframework/core/base/ui_string.h"

namespace SkinUI {

struct TFontData {
    HFONT font = nullptr;
    CUIString faceName;
    int size = 0;  // the requested pixel height before DPI scaling
    bool bold = false;
    bool underline = false;
    bool italic = false;
    TEXTMETRICW metrics = {};
};

}  // namespace SkinUI
