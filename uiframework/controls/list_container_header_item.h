#pragma once
// CListContainerHeaderItemUI: a column of the extended list's header. Like
// the list's header item it shows a text over state images and resizes its
// column by its separator; it also says whether the column's cells can be
// edited, chosen from a combo or checked, and a checkable column shows a
// check box that checks every row ("listheaditemchecked"). It reports a
// press as "listheaderclick". Owned by the header; UI thread only.
#include "uiframework/controls/list_cell_check.h"
#include "uiframework/controls/list_header_column.h"
#include "uiframework/core/controls/horizontal_layout.h"

namespace SkinUI {

class CListContainerHeaderItemUI : public CHorizontalLayoutUI {
public:
    CListContainerHeaderItemUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetInputFlags() override;
    void SetEnabled(bool enable = true) override;
    void HandleEvent(TControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    SIZE GetDesiredSize(SIZE available) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

    RECT GetThumbRect() const { return GetColumnThumbRect(this, m_column, false); }
    RECT GetCheckBoxRect() const { return GetCellCheckRect(this, m_check); }
    bool IsEditable() const { return m_bEditable; }
    void SetEditable(bool editable) { m_bEditable = editable; }
    bool IsComboable() const { return m_bComboable; }
    void SetComboable(bool comboable) { m_bComboable = comboable; }
    bool IsCheckable() const { return m_bCheckable; }
    void SetCheckable(bool checkable) { m_bCheckable = checkable; }
    // Sets the check without a notification.
    void SetCheck(bool checked) { SetCellCheck(this, m_check, checked); }
    bool GetCheck() const { return m_check.checked; }
    int GetCheckBoxWidth() const { return m_check.width; }
    int GetCheckBoxHeight() const { return m_check.height; }

private:
    THeaderColumn m_column;
    bool m_bEditable;
    bool m_bComboable;
    bool m_bCheckable;
    TCellCheck m_check;
};

}  // namespace SkinUI
