#pragma once
// CCheckBoxUI: an option that reports its new state in "selectchanged"
// (wParam 1 checked, 0 not) and, with auto-check, toggles at once on the
// press and sends "checkclick" instead of "click". Owned by its container;
// UI thread only.
#include <windows.h>

#include "uiframework/controls/option.h"

namespace SkinUI {

class CCheckBoxUI : public COptionUI {
public:
    CCheckBoxUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void HandleEvent(TControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    void SetSelected(bool selected, bool notify = true) override;

    bool IsChecked() const { return IsSelected(); }
    void SetChecked(bool checked) { SetSelected(checked, true); }
    bool IsAutoCheck() const { return m_bAutoCheck; }
    void SetAutoCheck(bool autoCheck) { m_bAutoCheck = autoCheck; }

private:
    bool m_bAutoCheck;
};

}  // namespace SkinUI
