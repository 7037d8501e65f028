#pragma once
// COptionUI: a button with a selected state. Alone it toggles on every
// click; in a named group (the paint manager's option groups) it behaves as
// a radio button: selecting one deselects the others, and only the newly
// selected one sends "selectchanged". Selected options paint with their own
// images, colours and font. Owned by its container; UI thread only.
#include <windows.h>

#include "uiframework/controls/button.h"

namespace SkinUI {

class COptionUI : public CButtonUI {
public:
    COptionUI();
    ~COptionUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    // The button's click, then selection: a grouped option is selected, an
    // option without group toggles.
    bool Activate() override;
    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
    void SetEnabled(bool enable = true) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    void PaintBkColor(HDC hDC) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintForeImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

    virtual const wchar_t* GetSelectedStateImage();
    virtual void SetSelectedStateImage(const wchar_t* description);
    virtual void SetSelected(bool selected, bool notify = true);

    bool IsSelected() const { return m_bSelected; }
    const wchar_t* GetGroup() const { return m_sGroupName.GetData(); }
    // Leaves the old group and joins the new one (null or empty: none).
    void SetGroup(const wchar_t* name);

    const wchar_t* GetSelectedImage() const { return m_sSelectedImage.GetData(); }
    void SetSelectedImage(const wchar_t* description);
    const wchar_t* GetSelectedHotImage() const { return m_sSelectedHotImage.GetData(); }
    void SetSelectedHotImage(const wchar_t* description);
    const wchar_t* GetSelectedPushedImage() const { return m_sSelectedPushedImage.GetData(); }
    void SetSelectedPushedImage(const wchar_t* description);
    const wchar_t* GetSelectedForeImage() const { return m_sSelectedForeImage.GetData(); }
    void SetSelectedForeImage(const wchar_t* description);
    int GetSelectedStateCount() const { return m_nSelectedStateCount; }
    void SetSelectedStateCount(int count);
    int GetSelectedFont() const { return m_iSelectedFont; }
    void SetSelectedFont(int index);
    DWORD GetSelectedBkColor() const { return m_dwSelectedBkColor; }
    void SetSelectedBkColor(DWORD color) { m_dwSelectedBkColor = color; }
    DWORD GetSelectedTextColor() const { return m_dwSelectedTextColor; }
    void SetSelectedTextColor(DWORD color) { m_dwSelectedTextColor = color; }

protected:
    // SetSelected's work; the check box reports the new state in wParam.
    void ChangeSelection(bool selected, bool notify, bool stateInWParam);

    bool m_bSelected;
    CUIString m_sGroupName;
    int m_iSelectedFont;
    DWORD m_dwSelectedBkColor;
    DWORD m_dwSelectedTextColor;
    CUIString m_sSelectedImage;
    CUIString m_sSelectedHotImage;
    CUIString m_sSelectedPushedImage;
    CUIString m_sSelectedForeImage;
    int m_nSelectedStateCount;
    CUIString m_sSelectedStateImage;

private:
    void JoinGroup();
    void LeaveGroup();

    // The manager whose option group holds this option. The builder lends
    // a control its manager only while reading its attributes, so a tree
    // deleted before it was ever attached must still leave the group.
    CPaintManagerUI* m_pGroupManager;
};

}  // namespace SkinUI
