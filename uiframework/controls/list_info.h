#pragma once
// TListInfo: the look of the rows of one list, combo, tree or menu. The owner
// holds the record and fills its defaults; every item reads it through
// IListOwnerUI::GetListInfo each time it paints. A colour of 0 means "not
// set" wherever a row background is chosen; text colours are used as they
// stand.
#include <windows.h>

#include "uiframework/core/base/ui_string.h"

namespace SkinUI {

struct TListInfo {
    enum { kMaxColumns = 32 };

    int columnCount = 0;                 // 0 to kMaxColumns, set by a list from its header
    RECT columns[kMaxColumns] = {};      // left and right edges of the header items, window coordinates
    int font = -1;                       // -1: the window's default font
    UINT textStyle = DT_VCENTER | DT_SINGLELINE;
    RECT textPadding = {0, 0, 0, 0};     // unscaled
    DWORD textColor = 0;
    DWORD bkColor = 0;
    CUIString bkImage;
    bool alternateBk = false;            // only even rows get the background colour and own image
    DWORD selectedTextColor = 0;
    DWORD selectedBkColor = 0;
    CUIString selectedImage;
    DWORD hotTextColor = 0;
    DWORD hotBkColor = 0;
    CUIString hotImage;
    DWORD disabledTextColor = 0;
    DWORD disabledBkColor = 0;
    CUIString disabledImage;
    DWORD lineColor = 0;                 // 0: no lines
    bool showRowLine = false;
    bool showColumnLine = false;
    bool showHtml = false;
    bool multiExpandable = false;
    bool rightButtonSelects = false;
};

}  // namespace SkinUI
