#pragma once
// The state word of the stateful controls (button, option, edit,
// rich edit, combo, scroll bar...):
// one bit per state. State images and colours are chosen in the order
// disabled, pushed, hot, focused, normal.
#include <windows.h>

namespace SkinUI {

enum ControlStateBits : UINT {
    StateFocused = 0x01,
    StateSelected = 0x02,
    StateDisabled = 0x04,
    StateHot = 0x08,
    StatePushed = 0x10,
    StateCaptured = 0x40,
};

}  // namespace SkinUI
