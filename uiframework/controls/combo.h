#pragma once
// CComboUI: the drop-down list of the skins. It shows the text of its selected
// item and holds its items (list label elements) as children it never lays
// out or paints; on activation it opens a CComboWnd, a pop-up with its own
// paint manager that borrows the items while it is open and gives them back
// whenever it goes. The combo is the list owner of its items: they paint
// with its TListInfo and report selections and unhandled events to it.
// Owned by its container; the open drop-down is owned by its own window and
// never outlives the combo. UI thread only.
#include <windows.h>

#include "uiframework/controls/list_interfaces.h"
#include "uiframework/core/controls/container.h"
#include "uiframework/core/controls/control_state.h"

namespace SkinUI {

class CComboWnd;

class CComboUI : public CContainerUI, public IListOwnerUI {
    friend class CComboWnd;

public:
    CComboUI();
    ~CComboUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetInputFlags() override;
    bool Activate() override;
    CUIString GetText() const override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void Move(int dx, int dy, bool needInvalidate = true) override;
    void SetEnabled(bool enable = true) override;
    void HandleEvent(TControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    SIZE GetDesiredSize(SIZE available) override;
    bool PaintContent(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

    // IContainerUI: items are numbered and owned as list items.
    bool SetItemIndex(CControlUI* control, int newIndex) override;
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control) override;
    bool RemoveAt(int index) override;
    void RemoveAll() override;

    // IListOwnerUI
    int GetListType() override;
    TListInfo* GetListInfo() override;
    int GetCurSel() const override;
    bool SelectItem(int index, bool takeFocus = false) override;
    bool SelectMultiItem(int index, bool takeFocus = false) override;
    bool UnSelectItem(int index, bool others = false) override;

    // The open drop-down, null when closed.
    CComboWnd* GetDropWindow() const { return m_pWindow; }

    // The combo's own text.
    int GetFont() const { return m_iFont; }
    void SetFont(int index);
    DWORD GetTextColor() const { return m_dwTextColor; }
    void SetTextColor(DWORD color);
    DWORD GetDisabledTextColor() const { return m_dwDisabledTextColor; }
    void SetDisabledTextColor(DWORD color);
    UINT GetTextStyle() const { return m_uTextStyle; }
    void SetTextStyle(UINT style);
    RECT GetTextPadding() const { return m_rcTextPadding; }  // unscaled
    void SetTextPadding(RECT padding);
    bool IsShowHtml() const { return m_bShowHtml; }
    void SetShowHtml(bool show = true);
    bool IsShowShadow() const { return m_bShowShadow; }
    void SetShowShadow(bool show = true);

    // The drop-down: its layout's attribute list, its size (cx 0: the
    // combo's width; cy the greatest height) and inset, all unscaled.
    const CUIString& GetDropBoxAttributeList() const { return m_sDropBoxAttributes; }
    void SetDropBoxAttributeList(const wchar_t* list);
    SIZE GetDropBoxSize() const { return m_szDropBox; }
    void SetDropBoxSize(SIZE size);
    RECT GetDropBoxInset() const { return m_rcDropBoxInset; }
    void SetDropBoxInset(RECT inset);
    // On: the wheel and the arrow keys change the selection.
    bool IsScrollSelect() const { return m_bScrollSelect; }
    void SetScrollSelect(bool scrollSelect);

    // State images.
    void SetNormalImage(const wchar_t* description);
    void SetHotImage(const wchar_t* description);
    void SetPushedImage(const wchar_t* description);
    void SetFocusedImage(const wchar_t* description);
    void SetDisabledImage(const wchar_t* description);
    UINT GetButtonState() const { return m_uButtonState; }

    // The items' look (TListInfo fields).
    void SetItemFont(int index);
    void SetItemTextStyle(UINT style);
    void SetItemTextPadding(RECT padding);
    void SetItemTextColor(DWORD color);
    void SetItemBkColor(DWORD color);
    void SetItemBkImage(const wchar_t* description);
    void SetAlternateBk(bool alternate);
    void SetSelectedItemTextColor(DWORD color);
    void SetSelectedItemBkColor(DWORD color);
    void SetSelectedItemImage(const wchar_t* description);
    void SetHotItemTextColor(DWORD color);
    void SetHotItemBkColor(DWORD color);
    void SetHotItemImage(const wchar_t* description);
    void SetDisabledItemTextColor(DWORD color);
    void SetDisabledItemBkColor(DWORD color);
    void SetDisabledItemImage(const wchar_t* description);
    void SetItemLineColor(DWORD color);
    void SetItemShowHtml(bool show = true);

private:
    // Selects the nearest selectable item from index in the direction; when
    // there is none the selection stays as it is.
    void SelectNearest(int index, bool forward);
    // Renumbers the list items from first to last (inclusive).
    void RenumberItems(int first, int last);
    // Takes an item out of an open drop-down before it leaves the combo.
    void ReleaseFromDropWindow(CControlUI* control);

    CComboWnd* m_pWindow;
    int m_iCurSel;
    DWORD m_dwTextColor;
    DWORD m_dwDisabledTextColor;
    int m_iFont;
    UINT m_uTextStyle;
    RECT m_rcTextPadding;
    bool m_bShowHtml;
    bool m_bShowShadow;
    CUIString m_sDropBoxAttributes;
    UINT m_uButtonState;
    SIZE m_szDropBox;
    RECT m_rcDropBoxInset;
    CUIString m_sNormalImage;
    CUIString m_sHotImage;
    CUIString m_sPushedImage;
    CUIString m_sFocusedImage;
    CUIString m_sDisabledImage;
    bool m_bScrollSelect;
    TListInfo m_ListInfo;
};

}  // namespace SkinUI
