#pragma once
// The size a native-backed text field (edit, hot key) asks for: its fixed
// size when it has a fixed height, else its fixed width and one line of its
// font with room above and below: 6 pixels, or the text padding above and
// below when that is more, so the line is never cut by the padding.
#include <windows.h>

namespace SkinUI {

class CControlUI;
class CPaintManagerUI;

SIZE FieldDesiredSize(const CControlUI& field, bool hasFixedHeight, CPaintManagerUI* manager, int font,
                      const RECT& textPadding);

}  // namespace SkinUI
