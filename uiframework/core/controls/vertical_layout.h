#pragma once
// CVerticalLayoutUI: stacks its children from top to bottom (see
// CStackLayoutUI). The separator strip lies at the bottom edge for a positive
// "sepheight" and at the top edge for a negative one, and drags the height.
#include "uiframework/core/controls/stack_layout.h"

namespace SkinUI {

class CVerticalLayoutUI : public CStackLayoutUI {
public:
    CVerticalLayoutUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;

    int GetSepHeight() const { return GetSepSize(); }  // scaled
    void SetSepHeight(int height) { SetSepSize(height); }
};

}  // namespace SkinUI
