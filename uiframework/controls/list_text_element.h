#pragma once
// CListTextElementUI: a list row with one text per column of its list's
// header, each drawn in its column (from the row's own texts or the list's
// text callback). With html texts the links of the cells become clickable
// ("link" with the link's number); at most kMaxLinks per row, the first ones
// met in column order.
#include "uiframework/controls/list_label_element.h"
#include "uiframework/controls/list_row_links.h"
#include "uiframework/core/base/ui_ptr_array.h"

namespace SkinUI {

class CListTextElementUI : public CListLabelElementUI {
public:
    enum { kMaxLinks = TRowLinks::kMaxLinks };

    CListTextElementUI();
    ~CListTextElementUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetInputFlags() override;
    void HandleEvent(TControlEvent& event) override;
    SIZE GetDesiredSize(SIZE available) override;

    void DrawItemText(HDC hDC, const RECT& rcItem) override;

    // The row's own text and colour of a column (used without a callback).
    // A colour of 0 takes the list's text colour. Columns outside the
    // owner's header (at most 32; without an owner, outside 32) are
    // ignored; empty for a column never set.
    CUIString GetColumnText(int column) const;
    void SetColumnText(int column, const wchar_t* text);
    DWORD GetColumnTextColor(int column) const;
    void SetColumnTextColor(int column, DWORD color);

    // The links the last paint found (tests and owners).
    int GetLinkCount() const { return m_links.count; }
    RECT GetLinkRect(int index) const;

private:
    bool IsColumnInRange(int column) const;

    TRowLinks m_links;
    CUIPtrArray m_aTexts;       // owned CUIString*, null for a column never set
    CUIPtrArray m_aTextColors;  // ARGB values stored as pointers
};

}  // namespace SkinUI
