#pragma once
// The size a native-backed text field (edit, hot key) asks for: its fixed
// size when it has a fixed height, else its fixed width and one line of its
// font with room above and below.
#include <windows.h>

namespace SkinUI {

class CControlUI;
class CPaintManagerUI;

SIZE FieldDesiredSize(const CControlUI& field, bool hasFixedHeight, CPaintManagerUI* manager, int font);

}  // namespace SkinUI
