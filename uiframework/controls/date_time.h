#pragma once
// CDateTimeUI: a date (and, with "showtime", a time) shown as label text
// "yyyy-mm-dd hh:mm:ss". While the field has the focus it is edited in the
// system's date-time picker, which CDateTimeWnd opens over it; each change in
// the picker is written back at once, Escape puts back the date it opened
// with. Owned by its container; the open picker is destroyed before the
// field goes. UI thread only.
#include <windows.h>

#include "uiframework/controls/label.h"

namespace SkinUI {

class CDateTimeWnd;
template <class Field>
class CFieldWnd;

// What UpdateText writes.
enum DateTimeUpdate {
    DateTimeKeepText = 0,
    DateTimeFromDate = 1,
    DateTimeEmptyText = 2,
};

class CDateTimeUI : public CLabelUI {
    friend class CDateTimeWnd;
    friend class CFieldWnd<CDateTimeUI>;
template <class Field>
class CFieldWnd;

public:
    CDateTimeUI();
    ~CDateTimeUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetInputFlags() override;
    // Moves an open picker with the field.
    void SetPos(RECT rc, bool needInvalidate = true) override;
    // Hiding the field (or a parent) closes an open control.
    void SetVisible(bool visible = true) override;
    void SetInheritedVisible(bool visible = true) override;
    void HandleEvent(TControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;

    // The date shown; setting it rewrites the text.
    const SYSTEMTIME& GetTime() const { return m_sysTime; }
    void SetTime(const SYSTEMTIME& time);
    bool IsShowTime() const { return m_bShowTime; }
    // A text written from the date is rewritten in the new format.
    void SetShowTime(bool show);
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(bool readOnly);
    // Writes the text as the update state says (DateTimeUpdate).
    void UpdateText();
    int GetUpdateState() const { return m_nDTUpdateFlag; }

    // The open picker (null while none is open).
    CDateTimeWnd* GetNativeWindow() const { return m_pWindow; }

private:
    SYSTEMTIME m_sysTime;
    int m_nDTUpdateFlag;
    bool m_bReadOnly;
    bool m_bShowTime;
    CDateTimeWnd* m_pWindow;
};

}  // namespace SkinUI
