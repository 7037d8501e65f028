// The date-time field: its text, attributes and events (opening the picker).
#include "uiframework/controls/date_time.h"

#include <cwchar>

#include "uiframework/controls/date_time_wnd.h"
#include "uiframework/controls/mouse_passthrough.h"
#include "uiframework/controls/native_field.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

namespace {

bool Is(const wchar_t* name, const wchar_t* key) { return ::_wcsicmp(name, key) == 0; }
// Anything but "true", in any letter case, reads as false, "1" included.
bool ReadBool(const wchar_t* value) { return ::_wcsicmp(value, L"true") == 0; }

}  // namespace

CDateTimeUI::CDateTimeUI()
    : m_sysTime{}, m_nDTUpdateFlag(DateTimeFromDate), m_bReadOnly(false), m_bShowTime(true), m_pWindow(nullptr) {
    ::GetLocalTime(&m_sysTime);
    UpdateText();
}

CDateTimeUI::~CDateTimeUI() { CloseFieldWindow(m_pWindow); }

const wchar_t* CDateTimeUI::GetClass() const { return L"DateTimeUI"; }

void* CDateTimeUI::GetInterface(const wchar_t* name) {
    // The name must match in case. The cast settles the type before the pointer becomes void*, so
    // the caller has to cast back to CDateTimeUI.
    if (name != nullptr && std::wcscmp(name, L"DateTime") == 0) return static_cast<CDateTimeUI*>(this);
    return CLabelUI::GetInterface(name);
}

UINT CDateTimeUI::GetInputFlags() { return IsEnabled() ? static_cast<UINT>(InputSetCursor) : 0u; }

void CDateTimeUI::SetTime(const SYSTEMTIME& time) {
    m_sysTime = time;
    // An opened picker leaves the flag at DateTimeKeepText, under which UpdateText writes nothing;
    // without this reset the new date would not appear.
    m_nDTUpdateFlag = DateTimeFromDate;
    UpdateText();
    Invalidate();
}

void CDateTimeUI::SetShowTime(bool show) {
    if (m_bShowTime == show) return;
    m_bShowTime = show;
    // While the flag is DateTimeKeepText the present text stays, and the new format shows with the
    // next write from the date.
    if (m_nDTUpdateFlag == DateTimeFromDate) UpdateText();
    Invalidate();
}

void CDateTimeUI::SetReadOnly(bool readOnly) {
    m_bReadOnly = readOnly;
    Invalidate();
}

// DateTimeKeepText matches neither branch and leaves the text alone. For 5 March 2024, 7:08:09,
// the result is "2024-03-05 07:08:09", or "2024-03-05" without the time.
void CDateTimeUI::UpdateText() {
    if (m_nDTUpdateFlag == DateTimeEmptyText) {
        SetText(L"");
    } else if (m_nDTUpdateFlag == DateTimeFromDate) {
        CUIString text;
        if (m_bShowTime) {
            text.Format(L"%4d-%02d-%02d %02d:%02d:%02d", m_sysTime.wYear, m_sysTime.wMonth, m_sysTime.wDay,
                        m_sysTime.wHour, m_sysTime.wMinute, m_sysTime.wSecond);
        } else {
            text.Format(L"%4d-%02d-%02d", m_sysTime.wYear, m_sysTime.wMonth, m_sysTime.wDay);
        }
        SetText(text.GetData());
    }
}

void CDateTimeUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (Is(name, L"showtime")) {
        SetShowTime(ReadBool(value));
    } else if (Is(name, L"readonly")) {
        SetReadOnly(ReadBool(value));
    } else {
        CLabelUI::SetAttribute(name, value);
    }
}

void CDateTimeUI::SetPos(RECT rc, bool needInvalidate) {
    // The base stores the new rectangle first, because CalcPos reads it back through GetPos and
    // clips it by the ancestors.
    CLabelUI::SetPos(rc, needInvalidate);
    if (m_pWindow == nullptr || m_pWindow->GetHWND() == nullptr) return;
    const RECT place = m_pWindow->CalcPos();
    ::SetWindowPos(m_pWindow->GetHWND(), nullptr, place.left, place.top, place.right - place.left,
                   place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDateTimeUI::SetVisible(bool visible) {
    CLabelUI::SetVisible(visible);
    CloseFieldWindowOnHide(this, m_pWindow);
}

void CDateTimeUI::SetInheritedVisible(bool visible) {
    CLabelUI::SetInheritedVisible(visible);
    CloseFieldWindowOnHide(this, m_pWindow);
}

void CDateTimeUI::HandleEvent(TControlEvent& event) {
    // The order matters: mouse events the field does not want are passed on first, then the
    // picker's events get their turn, and the label handles only what both left.
    if (PassOnUnwantedMouse<CLabelUI>(this, event)) return;
    if (HandleFieldEvent(this, event, m_pWindow)) return;
    CLabelUI::HandleEvent(event);
}

}  // namespace SkinUI
