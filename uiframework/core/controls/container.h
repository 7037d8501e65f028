#pragma once
// CContainerUI: the control that holds other controls. It owns its children
// (while auto-destroy is on) and its two optional scroll bars, overlays its
// children inside its inset, places floating children, clips and paints the
// tree below it, routes hit tests into it and scrolls it. Every layout
// derives from it. IContainerUI is the child-management interface the skin
// builder reaches through GetInterface("IContainer"). UI thread only.
//
// The order of the virtual operations below is the framework's fixed slot
// order: layouts append after UpdateScrollBars.
#include "uiframework/core/base/ui_ptr_array.h"
#include "uiframework/core/controls/control.h"

namespace SkinUI {

class CScrollBarUI;

class IContainerUI {
public:
    virtual CControlUI* GetItemAt(int index) const = 0;
    virtual int GetItemIndex(CControlUI* control) const = 0;
    virtual bool SetItemIndex(CControlUI* control, int newIndex) = 0;
    virtual int GetCount() const = 0;
    virtual bool Add(CControlUI* control) = 0;
    virtual bool AddAt(CControlUI* control, int index) = 0;
    virtual bool Remove(CControlUI* control) = 0;
    virtual bool RemoveAt(int index) = 0;
    virtual void RemoveAll() = 0;

protected:
    ~IContainerUI() = default;
};

class CContainerUI : public CControlUI, public IContainerUI {
public:
    CContainerUI();
    ~CContainerUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
    RECT GetClientPos() const override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void Move(int dx, int dy, bool needInvalidate = true) override;
    void SetVisible(bool visible = true) override;
    void SetInheritedVisible(bool visible = true) override;
    void SetEnabled(bool enable = true) override;
    void SetMouseEnabled(bool enable = true) override;
    CControlUI* FindControl(FindControlProc proc, void* data, UINT flags) override;
    void HandleEvent(TControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    bool PaintContent(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) override;

    // IContainerUI
    CControlUI* GetItemAt(int index) const override;
    int GetItemIndex(CControlUI* control) const override;
    bool SetItemIndex(CControlUI* control, int newIndex) override;
    int GetCount() const override;
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control) override;
    bool RemoveAt(int index) override;
    void RemoveAll() override;

    virtual RECT GetInset() const;  // scaled
    virtual void SetInset(RECT inset);
    virtual int GetChildPadding() const;  // scaled
    virtual void SetChildPadding(int padding);
    virtual UINT GetChildAlign() const;
    virtual void SetChildAlign(UINT align);
    virtual UINT GetChildVAlign() const;
    virtual void SetChildVAlign(UINT align);
    virtual bool IsAutoDestroy() const;
    virtual void SetAutoDestroy(bool autoDestroy);
    virtual bool IsDelayedDestroy() const;
    virtual void SetDelayedDestroy(bool delayed);
    virtual bool IsMouseChildEnabled() const;
    virtual void SetMouseChildEnabled(bool enable = true);
    // The first visible, enabled list item from index in the given
    // direction; -1 when there is none.
    virtual int FindSelectableItem(int index, bool forward = true) const;
    virtual SIZE GetScrollPos() const;
    virtual SIZE GetScrollRange() const;
    virtual void SetScrollPos(SIZE pos, bool notify = true);
    virtual void SetScrollStepSize(int size);
    virtual int GetScrollStepSize() const;  // scaled
    virtual void LineUp();
    virtual void LineDown();
    virtual void PageUp();
    virtual void PageDown();
    virtual void ScrollToTop();
    virtual void ScrollToBottom();
    virtual void LineLeft();
    virtual void LineRight();
    virtual void PageLeft();
    virtual void PageRight();
    virtual void ScrollToLeft();
    virtual void ScrollToRight();
    virtual void EnableScrollBar(bool enableVertical = true, bool enableHorizontal = false);
    virtual CScrollBarUI* GetVerticalScrollBar() const;
    virtual CScrollBarUI* GetHorizontalScrollBar() const;
    virtual void PlaceFloatChild(int index);
    // rc is the content area already reduced by the visible bars; the bars
    // are shown, hidden and ranged to let cxRequired by cyRequired scroll.
    virtual void UpdateScrollBars(RECT rc, int cxRequired, int cyRequired);

protected:
    // The container's own child at the index (null outside). Its own layout,
    // painting, hit tests and scrolling walk these; the IContainerUI
    // operations are what others see, and a list routes them to its body.
    CControlUI* ChildAt(int index) const {
        return index >= 0 && index < m_items.GetSize() ? static_cast<CControlUI*>(m_items.GetAt(index)) : nullptr;
    }
    // Hands a removed child to the manager's delayed deletion or deletes it.
    void DestroyChild(CControlUI* control);
    // The rectangle minus the inset.
    RECT GetInsetRect() const;
    // The rectangle minus the inset and the visible bars.
    RECT GetInnerRect() const;
    bool IsVScrollVisible() const;
    bool IsHScrollVisible() const;
    // Moves the visible bars to pos (each bar keeps it within its range) and
    // answers how far each moved.
    SIZE MoveScrollBarsTo(SIZE pos);

    CUIPtrArray m_items;
    RECT m_rcInset;
    int m_iChildPadding;
    UINT m_iChildAlign;
    UINT m_iChildVAlign;
    bool m_bAutoDestroy;
    bool m_bDelayedDestroy;
    bool m_bMouseChildEnabled;
    int m_nScrollStepSize;
    CScrollBarUI* m_pVerticalScrollBar;
    CScrollBarUI* m_pHorizontalScrollBar;
    CUIString m_sVerticalScrollBarStyle;
    CUIString m_sHorizontalScrollBarStyle;

private:
    // Nesting depth of UpdateScrollBars: a bar shown at some depth of one
    // outer pass is not hidden again inside it, so content whose height
    // depends on its width cannot make the bars flip for ever.
    int m_nScrollUpdateDepth;
    bool m_bScrollShownInPass[2];
};

}  // namespace SkinUI
