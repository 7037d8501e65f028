#pragma once
// CTabLayoutUI: shows one of its children at a time, the selected one, over
// its whole area; the others stay hidden. Selecting a page tells the window
// with "tabselect" (new index, old index). Removal, insertion and moving of
// pages keep the selection on a page that exists.
#include "uiframework/core/controls/container.h"

namespace SkinUI {

class CTabLayoutUI : public CContainerUI {
public:
    CTabLayoutUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;

    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control) override;
    bool RemoveAt(int index) override;
    void RemoveAll() override;
    bool SetItemIndex(CControlUI* control, int newIndex) override;

    virtual bool SelectItem(CControlUI* control);
    virtual bool SelectItem(int index);

    int GetCurSel() const { return m_iCurSel; }

protected:
    int m_iCurSel;
};

}  // namespace SkinUI
