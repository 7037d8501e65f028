#pragma once
// ITabKeyOwnerUI: a control that may keep the Tab key for its own text. The
// paint manager asks the focused control of class "RichEdit" before it moves
// the focus on with Tab, without the core knowing the control's type.
namespace SkinUI {

class ITabKeyOwnerUI {
public:
    virtual bool IsWantTab() const = 0;

protected:
    ~ITabKeyOwnerUI() = default;
};

}  // namespace SkinUI
