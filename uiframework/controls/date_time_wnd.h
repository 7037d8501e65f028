#pragma once
// CDateTimeWnd: the system date-time picker ("SysDateTimePick32", whose
// classes are registered first) opened over a date-time field while the
// field has the focus. It shows the field's date in the field's format,
// writes every change back to the field, keeps its calendar drop-down open
// while the user picks a day, and closes on Escape (putting back the date it
// opened with), on choosing a day, and on losing the keyboard focus.
//
// The object deletes itself after the window's last message and clears the
// field's pointer then; a field that goes away first calls DetachOwner.
// UI thread only.
#include <windows.h>

#include "uiframework/controls/native_field.h"

namespace SkinUI {

class CDateTimeUI;

class CDateTimeWnd : public CFieldWnd<CDateTimeUI> {
public:
    CDateTimeWnd();

    // Opens (or, when open, shows again) the picker for the field; false
    // when its window cannot be made. A window that failed after its first
    // message has deleted this object; otherwise the caller deletes it.
    bool Init(CDateTimeUI* owner);
    // The field's rectangle, clipped by every visible ancestor's client
    // area; empty when an ancestor is hidden or nothing of it shows.
    RECT CalcPos() const;

    bool IsDropDownOpen() const { return m_bDropOpen; }
    // The date the picker opened with.
    const SYSTEMTIME& GetOldTime() const { return m_oldSysTime; }

protected:
    const wchar_t* GetWndClassName() const override;
    const wchar_t* GetBaseClassName() const override;
    LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Reads the picker's date into the field and rewrites its text.
    void TakePickerTime();
    LRESULT OnReflectedNotify(LPARAM lParam);

    bool m_bDropOpen;
    SYSTEMTIME m_oldSysTime;
};

}  // namespace SkinUI
