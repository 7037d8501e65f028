#pragma once
// CListTextExtElementUI: a row of the extended list. One text per column,
// drawn in the column under the header (with links when the list shows
// html), an optional background colour per cell, and a check box when a
// column is checkable ("listitemchecked" when it is toggled). A click on a
// cell of an editable or comboable column, once the list has the focus,
// opens the list's editor over the cell. Owned by the list's body; UI
// thread only.
#include "uiframework/controls/list_cell_check.h"
#include "uiframework/controls/list_info.h"
#include "uiframework/controls/list_label_element.h"
#include "uiframework/controls/list_row_links.h"
#include "uiframework/core/base/ui_ptr_array.h"

namespace SkinUI {

class CListUI;

class CListTextExtElementUI : public CListLabelElementUI {
public:

    CListTextExtElementUI();
    ~CListTextExtElementUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetInputFlags() override;
    void HandleEvent(TControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    SIZE GetDesiredSize(SIZE available) override;
    bool PaintContent(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) override;

    void SetOwner(CControlUI* owner) override;
    void DrawItemText(HDC hDC, const RECT& rcItem) override;

    // A column's text: nothing without a list or for a column outside its
    // columns; null when never set.
    void SetColumnText(int column, const wchar_t* text);
    const wchar_t* GetColumnText(int column) const;
    // A cell's own background colour (0 clears it); columns 0 to 31.
    void SetCellBkColor(int column, DWORD color);
    DWORD GetCellBkColor(int column) const;

    // The check without a notification.
    void SetCheck(bool checked) { SetCellCheck(this, m_check, checked); }
    bool GetCheck() const { return m_check.checked; }
    RECT GetCheckBoxRect() const { return GetCellCheckRect(this, m_check); }

    // The first column whose cell holds the point, -1 for none.
    int HitColumn(POINT pt) const;
    // The cell one pixel inside its column and the row, relative to the
    // list's top-left.
    RECT GetCellRect(int column) const;

private:
    // The first checkable column, -1 for none.
    int FirstCheckableColumn() const;
    void OpenCellEditor(POINT pt);

    TRowLinks m_links;
    CListUI* m_pOwnerList;
    CUIPtrArray m_aTexts;  // owned CUIString*, null for a column never set
    TCellCheck m_check;
    struct TCellBk {
        bool set;
        DWORD color;
    } m_cellBk[TListInfo::kMaxColumns];
    // The focus came to the row from outside its list with the press that
    // follows: that press only focuses, it opens no editor.
    bool m_bFocusFromOutside;
    bool m_bPressOpensEditor;
};

}  // namespace SkinUI
