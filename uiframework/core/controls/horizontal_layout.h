#pragma once
// CHorizontalLayoutUI: places its children from left to right (see
// CStackLayoutUI). The separator strip lies at the right edge for a positive
// "sepwidth" and at the left edge for a negative one, and drags the width.
#include "uiframework/core/controls/stack_layout.h"

namespace SkinUI {

class CHorizontalLayoutUI : public CStackLayoutUI {
public:
    CHorizontalLayoutUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;

    int GetSepWidth() const { return GetSepSize(); }  // scaled
    void SetSepWidth(int width) { SetSepSize(width); }
};

}  // namespace SkinUI
