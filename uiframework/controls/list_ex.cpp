/*
 * Lends one edit and one combo box to whichever cell is being edited. ShowCellEditor remembers the
 * row control, its index and the column, then puts the editor over the cell; the editor's
 * notification later reaches Notify, where CommitCell writes the text into the remembered row.
 * Closing without writing works by forgetting the cell first. Check notifications run from the
 * header to the rows and from the rows back to the header. They arrive only after OnInit has
 * registered the list with a manager.
 */
#include "uiframework/controls/list_ex.h"

#include <cwchar>

#include "uiframework/controls/combo_box.h"
#include "uiframework/controls/list_body.h"
#include "uiframework/controls/list_container_header_item.h"
#include "uiframework/controls/list_header.h"
#include "uiframework/controls/list_text_ext_element.h"
#include "uiframework/controls/rich_edit.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

const wchar_t kEditName[] = L"ListEx_Edit";
const wchar_t kComboName[] = L"ListEx_Combo";
const RECT kNowhere = {0, 0, 0, 0};

// Asks the control by interface name, so a row of another kind gives null instead of a bad cast.
// Callers test the result.
CListTextExtElementUI* ExtRowOf(CControlUI* control) {
    return control != nullptr ? static_cast<CListTextExtElementUI*>(control->GetInterface(L"ListTextExElement"))
                              : nullptr;
}

// An editor out of the way: on no rectangle, at no place.
void Park(CControlUI* editor, bool hide) {
    // An editor does not exist until it is first requested, so null is normal here. With hide
    // false the editor is shrunk to nothing but keeps its visible flag.
    if (editor == nullptr) return;
    editor->SetFixedXY({0, 0});
    editor->SetFixedWidth(0);
    editor->SetFixedHeight(0);
    editor->SetPos(kNowhere, false);
    if (hide) editor->SetVisible(false);
}

}  // namespace

CListExUI::CListExUI()
    : m_pEditUI(nullptr),
      m_pComboBoxUI(nullptr),
      m_nRow(-1),
      m_nColumn(-1),
      m_pEditedRow(nullptr),
      m_pXCallback(nullptr),
      m_pNotifierOf(nullptr) {}

CListExUI::~CListExUI() {
    // The manager holds a plain pointer to this list, which would dangle if the list were
    // destroyed while still registered.
    if (m_pNotifierOf != nullptr) m_pNotifierOf->RemoveNotifier(this);
}

const wchar_t* CListExUI::GetClass() const { return L"XListUI"; }

void* CListExUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && ::_wcsicmp(name, L"ListEx") == 0) return static_cast<IListUI*>(this);
    return CListUI::GetInterface(name);
}

void CListExUI::OnInit() {
    CListUI::OnInit();
    // The cells follow their editors' and rows' notifications, which reach
    // the list as one of its window's listeners.
    if (m_pManager != nullptr && m_pNotifierOf != m_pManager) {
        // Moves the registration when the list has come under another manager; the test above
        // keeps a repeated OnInit from registering twice.
        if (m_pNotifierOf != nullptr) m_pNotifierOf->RemoveNotifier(this);
        m_pManager->AddNotifier(this);
        m_pNotifierOf = m_pManager;
    }
}

// ---- columns ---------------------------------------------------------------

namespace {

// Null when the column does not exist or its item is of another class; the three column queries
// then answer false.
CListContainerHeaderItemUI* HeaderItemAt(CContainerUI* header, int column) {
    CControlUI* item = header->GetItemAt(column);
    return item != nullptr ? static_cast<CListContainerHeaderItemUI*>(item->GetInterface(L"ListContainerHeaderItem"))
                           : nullptr;
}

}  // namespace

bool CListExUI::IsColumnEditable(int column) {
    CListContainerHeaderItemUI* item = HeaderItemAt(m_pHeader, column);
    return item != nullptr && item->IsEditable();
}

bool CListExUI::IsColumnComboable(int column) {
    CListContainerHeaderItemUI* item = HeaderItemAt(m_pHeader, column);
    return item != nullptr && item->IsComboable();
}

bool CListExUI::IsColumnCheckable(int column) {
    CListContainerHeaderItemUI* item = HeaderItemAt(m_pHeader, column);
    return item != nullptr && item->IsCheckable();
}

IListComboFiller* CListExUI::GetComboFiller() const { return m_pXCallback; }
void CListExUI::SetComboFiller(IListComboFiller* filler) { m_pXCallback = filler; }

// ---- editors ---------------------------------------------------------------

CRichEditUI* CListExUI::GetInPlaceEdit() {
    if (m_pEditUI == nullptr) {
        m_pEditUI = new CRichEditUI;
        m_pEditUI->SetName(kEditName);
        if (m_pManager != nullptr) {
            if (const wchar_t* defaults = m_pManager->GetDefaultAttributes(L"RichEdit"))
                m_pEditUI->ApplyAttributeList(defaults);
        }
        // Set after the default attributes so that these values win over them.
        m_pEditUI->SetBkColor(0xFFFFFFFF);
        m_pEditUI->SetRich(false);
        m_pEditUI->SetMultiLine(false);
        m_pEditUI->SetWantReturn(true);
        m_pEditUI->SetFloat(true);
        m_pEditUI->SetAttribute(L"autohscroll", L"true");
        m_pEditUI->SetVisible(false);
        // The qualified call bypasses the overridable Add, so the editor becomes a child of the
        // list's own layout and not a row in m_pBody.
        CVerticalLayoutUI::Add(m_pEditUI);
    }
    // Requesting one editor moves the other aside, so the two do not cover cells at once.
    Park(m_pComboBoxUI, false);
    return m_pEditUI;
}

CComboBoxUI* CListExUI::GetInPlaceCombo() {
    if (m_pComboBoxUI == nullptr) {
        m_pComboBoxUI = new CComboBoxUI;
        m_pComboBoxUI->SetName(kComboName);
        if (m_pManager != nullptr) {
            if (const wchar_t* defaults = m_pManager->GetDefaultAttributes(L"Combo"))
                m_pComboBoxUI->ApplyAttributeList(defaults);
        }
        // Placed over a cell like the edit, never stacked under the body.
        m_pComboBoxUI->SetFloat(true);
        m_pComboBoxUI->SetVisible(false);
        CVerticalLayoutUI::Add(m_pComboBoxUI);
    }
    Park(m_pEditUI, false);
    return m_pComboBoxUI;
}

void CListExUI::PlaceEditor(CControlUI* editor, const RECT& rc) {
    editor->SetFixedXY({rc.left, rc.top});
    editor->SetFixedWidth(rc.right - rc.left);
    editor->SetFixedHeight(rc.bottom - rc.top);
    editor->SetVisible(true);
}

void CListExUI::ShowCellEditor(int row, int column, const RECT& rc, const wchar_t* text) {
    // Lengths of floating children are unscaled; the cell is in pixels.
    RECT cell = rc;
    // At 150 percent scaling, a cell 300 pixels wide becomes 200 here.
    if (m_pManager != nullptr) m_pManager->GetDpiScaler()->ScaleBackRect(&cell);
    // Editable is tested before comboable, so a column marked as both gets the edit.
    if (column >= 0 && IsColumnEditable(column) && GetInPlaceEdit() != nullptr) {
        // The cell is recorded before the edit takes the focus, so the killfocus that ends the
        // editing finds a row and column to write to.
        m_nRow = row;
        m_nColumn = column;
        m_pEditedRow = m_pBody->GetItemAt(row);
        PlaceEditor(m_pEditUI, cell);
        // Only the line height of the sample text matters: a 16 pixel line in a 30 pixel cell gets
        // a top padding of 7. A line taller than the cell gets 0. The result is in pixels and is
        // scaled back like the rectangle.
        const SIZE line = CRenderEngine::MeasureText(m_pManager != nullptr ? m_pManager->GetPaintDC() : nullptr,
                                                     m_pManager, L"TTT", m_ListInfo.font);
        const int height = rc.bottom - rc.top;
        int top = (height - line.cy) / 2;
        if (top < 0) top = 0;
        if (m_pManager != nullptr) top = m_pManager->GetDpiScaler()->ScaleBack(top);
        m_pEditUI->SetTextPadding({2, top, 2, 0});
        m_pEditUI->SetText(text);
        m_pEditUI->SetFocus();
        return;
    }
    if (column >= 0 && IsColumnComboable(column) && GetInPlaceCombo() != nullptr) {
        // The same combo serves every comboable cell, so the previous cell's choices must go
        // before the filler adds new ones.
        m_pComboBoxUI->RemoveAll();
        m_nRow = row;
        m_nColumn = column;
        m_pEditedRow = m_pBody->GetItemAt(row);
        m_pComboBoxUI->SetText(text);
        if (m_pXCallback != nullptr) m_pXCallback->FillCombo(m_pComboBoxUI, row, column);
        PlaceEditor(m_pComboBoxUI, cell);
        return;
    }
    HideCellEditors();
}

void CListExUI::HideCellEditors() {
    // A hidden editor writes nothing: its cell is forgotten before the edit
    // loses the focus on the way out.
    ForgetCell();
    Park(m_pEditUI, true);
    Park(m_pComboBoxUI, true);
}

void CListExUI::ForgetCell() {
    m_nRow = -1;
    m_nColumn = -1;
    m_pEditedRow = nullptr;
}

// Works from the row control and not from m_nRow: when a row is inserted above edited row 3, the
// control moves to index 4 while m_nRow still says 3.
CListTextExtElementUI* CListExUI::EditedRow() const {
    // The row is written only while it is still one of the list's rows, of
    // the kind that holds cells, wherever it has moved since.
    if (m_pEditedRow == nullptr || m_pBody->GetItemIndex(m_pEditedRow) < 0) return nullptr;
    return ExtRowOf(m_pEditedRow);
}

bool CListExUI::Remove(CControlUI* control) {
    // Must run before the base removes the row, or m_pEditedRow could outlive it. The null test
    // keeps a null argument from matching an empty m_pEditedRow.
    if (control != nullptr && control == m_pEditedRow) HideCellEditors();
    return CListUI::Remove(control);
}

bool CListExUI::RemoveAt(int index) {
    CControlUI* row = m_pBody->GetItemAt(index);
    if (row != nullptr && row == m_pEditedRow) HideCellEditors();
    return CListUI::RemoveAt(index);
}

void CListExUI::RemoveAll() {
    HideCellEditors();
    CListUI::RemoveAll();
}

void CListExUI::CommitCell(const CUIString& text) {
    CListTextExtElementUI* row = EditedRow();
    // Copied because ForgetCell resets it to -1. Forgetting before the write means that a
    // notification raised by SetColumnText finds no cell to commit again.
    const int column = m_nColumn;
    ForgetCell();
    if (row != nullptr) row->SetColumnText(column, text.GetData());
}

void CListExUI::UpdateHeaderCheck(int column, bool checked) {
    CListContainerHeaderItemUI* item = HeaderItemAt(m_pHeader, column);
    if (item == nullptr) return;
    // An unchecked row settles the answer without a search; a checked one starts a scan that stops
    // at the first unchecked row. Rows of other kinds do not count. The header's SetCheck sends no
    // notification, so the result does not bounce back onto the rows.
    bool all = checked;
    for (int i = 0; all && i < m_pBody->GetCount(); ++i) {
        CListTextExtElementUI* row = ExtRowOf(m_pBody->GetItemAt(i));
        if (row != nullptr && !row->GetCheck()) all = false;
    }
    item->SetCheck(all);
}

// ---- events and notifications -------------------------------------------------

void CListExUI::HandleEvent(TControlEvent& event) {
    // Closes the editor before the list acts on the press or the wheel, without writing the open
    // cell.
    if (event.type == EventButtonDown || event.type == EventScrollWheel) HideCellEditors();
    CListUI::HandleEvent(event);
}

void CListExUI::Notify(TNotifyMsg& msg) {
    CControlUI* sender = msg.sender;
    if (sender == nullptr) return;
    if (msg.type == L"listheaditemchecked") {
        // Notifications come from the whole window, so a header item belonging to another list is
        // ignored.
        if (m_pHeader->GetItemIndex(sender) < 0) return;
        for (int i = 0; i < m_pBody->GetCount(); ++i) {
            if (CListTextExtElementUI* row = ExtRowOf(m_pBody->GetItemAt(i))) row->SetCheck(msg.lParam != 0);
        }
        return;
    }
    if (msg.type == L"listitemchecked") {
        if (m_pBody->GetItemIndex(sender) < 0) return;
        // The high word of wParam carries the column: 0x00020005 means column 2.
        UpdateHeaderCheck(HIWORD(msg.wParam), msg.lParam != 0);
        return;
    }
    const bool editing = m_pEditedRow != nullptr && m_nColumn >= 0;
    if (sender == m_pEditUI && m_pEditUI != nullptr) {
        if (msg.type == L"killfocus" && editing) {
            // The commit forgets the cell before the edit is hidden, so a second killfocus caused
            // by the hiding writes nothing.
            CommitCell(m_pEditUI->GetText());
            Park(m_pEditUI, true);
        }
        return;
    }
    if (sender == m_pComboBoxUI && m_pComboBoxUI != nullptr) {
        // The combo's own "itemselect" (its new index in wParam) commits.
        if (msg.type == L"itemselect" && editing && static_cast<int>(msg.wParam) >= 0) {
            CommitCell(m_pComboBoxUI->GetText());
            Park(m_pComboBoxUI, true);
        }
        return;
    }
    // A floating editor would stay in place while its cell scrolled away, so the editor is closed
    // without writing.
    if (msg.type == L"scroll" && editing && (m_pEditUI != nullptr || m_pComboBoxUI != nullptr)) HideCellEditors();
}

}  // namespace SkinUI
