#pragma once
// The state image of a native-backed text field (edit, hot key): the state
// word follows focus and enablement, and the image of the first state that
// holds (disabled, focused, hot) is drawn, else the normal image.
#include <windows.h>

#include "uiframework/core/base/ui_string.h"

namespace SkinUI {

class CControlUI;

struct FieldStateImages {
    const CUIString& normal;
    const CUIString& hot;
    const CUIString& focused;
    const CUIString& disabled;
};

void PaintFieldStateImage(CControlUI& field, HDC hDC, UINT& state, const FieldStateImages& images);

}  // namespace SkinUI
