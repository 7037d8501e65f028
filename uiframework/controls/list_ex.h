#pragma once
// CListExUI: a list whose cells can be edited in place and whose header
// columns can carry a check box. A click on a cell of an editable column
// opens a single-line rich edit over the cell, of a comboable column a combo
// box (filled by the program's IListComboFiller); leaving the edit, or
// choosing in the combo, writes the cell. Checking a header column's box
// checks every row; the header box follows the rows' checks. The list
// listens to its window's notifications from the time it is initialised.
// The editors are children of the list; UI thread only.
#include "uiframework/controls/list.h"
#include "uiframework/core/paint/listener_interfaces.h"

namespace SkinUI {

class CComboBoxUI;
class CRichEditUI;
class CListTextExtElementUI;

// Fills the in-place combo for a cell before it opens. Not owned by the list.
class IListComboFiller {
public:
    virtual void FillCombo(CComboBoxUI* combo, int row, int column) = 0;

protected:
    ~IListComboFiller() = default;
};

class CListExUI : public CListUI, public INotifyUI {
public:
    CListExUI();
    ~CListExUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void OnInit() override;
    void HandleEvent(TControlEvent& event) override;
    // Removing the row being edited closes its editor without writing.
    bool Remove(CControlUI* control) override;
    bool RemoveAt(int index) override;
    void RemoveAll() override;

    bool IsColumnEditable(int column) override;
    CRichEditUI* GetInPlaceEdit() override;
    bool IsColumnComboable(int column) override;
    CComboBoxUI* GetInPlaceCombo() override;
    virtual bool IsColumnCheckable(int column);
    virtual IListComboFiller* GetComboFiller() const;
    virtual void SetComboFiller(IListComboFiller* filler);

    void Notify(TNotifyMsg& msg) override;

    // Opens the editor of the column over the cell rectangle (relative to
    // the list's top-left) with the cell's text; a column without one
    // closes the editors.
    void ShowCellEditor(int row, int column, const RECT& rc, const wchar_t* text);
    // Closes the editors without writing.
    void HideCellEditors();
    int GetEditRow() const { return m_nRow; }
    int GetEditColumn() const { return m_nColumn; }

private:
    // Moves an editor onto the rectangle (relative to the list) and shows it.
    static void PlaceEditor(CControlUI* editor, const RECT& rc);
    // The row at the remembered index when it is still an extended-list row.
    CListTextExtElementUI* EditedRow() const;
    // Writes into the remembered cell and forgets it.
    void CommitCell(const CUIString& text);
    void ForgetCell();
    // The header box of the column checked when checked is true and every
    // row is checked, else unchecked.
    void UpdateHeaderCheck(int column, bool checked);

    CRichEditUI* m_pEditUI;
    CComboBoxUI* m_pComboBoxUI;
    int m_nRow;
    int m_nColumn;
    CControlUI* m_pEditedRow;  // the row of the open editor, while it is one of the list's
    IListComboFiller* m_pXCallback;
    CPaintManagerUI* m_pNotifierOf;  // the manager this list listens to
};

}  // namespace SkinUI
