#pragma once
// CListLabelElementUI: a list row showing one line of text in the colours,
// font and style of its owner's list information (the items of a combo).
// It selects itself on a press (Ctrl toggles it in a multiple selection),
// reports "itemclick" on release and follows the mouse for its hot look.
#include "uiframework/controls/list_element.h"

namespace SkinUI {

class CListLabelElementUI : public CListElementUI {
public:
    CListLabelElementUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void HandleEvent(TControlEvent& event) override;
    SIZE GetDesiredSize(SIZE available) override;
    bool PaintContent(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) override;

    void DrawItemText(HDC hDC, const RECT& rcItem) override;

protected:
    // The height of one text line of the list's font with the list's padding.
    int GetListLineHeight() const;
};

}  // namespace SkinUI
