#pragma once
// The background of one list row, drawn the same way for drawn rows and for
// rows of other controls: the state colour, the state image, the row's own
// or the list's background image, and the row and column lines, all from the
// owner's TListInfo.
#include <windows.h>

namespace SkinUI {

class CControlUI;
struct TListItemState;

void DrawListItemBackground(HDC hDC, CControlUI* item, const TListItemState& state, const RECT& rcItem);

}  // namespace SkinUI
