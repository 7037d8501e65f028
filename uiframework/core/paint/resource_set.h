#pragma once
// TResourceSet: the fonts, images, control-class default attributes, styles
// and parsed image descriptions of one window (its paint manager owns it), or
// of the whole process (the shared set). The maps hold pointers the paint
// manager allocates and frees.
#include <windows.h>

#include "uiframework/core/base/string_ptr_map.h"
#include "uiframework/core/paint/font_data.h"
#include "uiframework/core/paint/font_index.h"

namespace SkinUI {

struct TResourceSet {
    // ARGB default colours.
    DWORD disabledColor = 0;
    DWORD fontColor = 0;
    DWORD linkFontColor = 0;
    DWORD linkHoverFontColor = 0;
    DWORD selectedBkColor = 0;
    TFontData defaultFont;
    CStdStringPtrMap fonts{83};       // decimal font id -> TFontData*
    CFontIndex fontIndex;             // the fonts by attributes and by handle
    CStdStringPtrMap images{83};      // image name -> TImageData*
    CStdStringPtrMap attributes{83};  // control class name -> CUIString* attribute list
    CStdStringPtrMap styles{83};      // style name -> CUIString* attribute list
    CStdStringPtrMap imageDescs{83};  // description + modifier -> TImageDesc* (own set only)
    // Names GetOrLoadImage could not load (own set only; values unused): a
    // paint asks for its images every time, and a failed load may have read
    // and decoded much before it failed.
    CStdStringPtrMap failedImages{83};
};

}  // namespace SkinUI
