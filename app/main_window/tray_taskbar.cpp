// The tray icon the window minimises into, with its menu and balloon, and
// the taskbar button's progress, error state and blinking.
#include <algorithm>

#include "app/main_window/ixo_wnd.h"
#include "app/main_window/shell_calls.h"
#include "app/main_window/window_text.h"

namespace {

// Fixed id: with the window handle it names the icon, so add, modify and delete all reach the same
// one.
const UINT kTrayIconId = 101;

// Copies at most maxChars characters of text into a fixed field.
template <size_t N>
void CopyField(wchar_t (&field)[N], const std::wstring& text, size_t maxChars)
{
    // N - 1 leaves room for the terminator even when maxChars is larger than the field; an empty
    // text gives an empty field.
    const size_t count = std::min({text.size(), maxChars, N - 1});
    std::copy_n(text.data(), count, field);
    field[count] = L'\0';
}

}  // namespace

bool IxoWnd::ShowTrayIcon(HICON icon, const std::wstring& text, const std::wstring& title)
{
    m_notifyIcon.hWnd = GetHWND();
    m_notifyIcon.uID = kTrayIconId;
    m_notifyIcon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO;
    m_notifyIcon.uCallbackMessage = WM_TRAY_NOTIFY;
    m_notifyIcon.hIcon = icon;
    m_notifyIcon.uTimeout = 1000;
    m_notifyIcon.dwInfoFlags = NIIF_NOSOUND;
    CopyField(m_notifyIcon.szInfo, text, 254);
    CopyField(m_notifyIcon.szInfoTitle, title, 62);
    // A second call while the icon is up sends nothing to the shell; it only refills m_notifyIcon
    // and returns true.
    if (!m_trayShown) m_trayShown = GetWindowShellCalls().notifyIcon(NIM_ADD, m_notifyIcon) != FALSE;
    return m_trayShown;
}

bool IxoWnd::UpdateTrayTip(const std::wstring& text)
{
    if (!m_trayShown || text.empty()) return false;
    // NIF_INFO is left out because m_notifyIcon still holds the balloon text, and a modify with
    // that flag would pop the balloon up again.
    m_notifyIcon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    CopyField(m_notifyIcon.szTip, text, 127);
    return GetWindowShellCalls().notifyIcon(NIM_MODIFY, m_notifyIcon) != FALSE;
}

bool IxoWnd::RemoveTrayIcon()
{
    if (!m_trayShown) return false;
    m_notifyIcon.uFlags = 0;
    // Cleared before the delete is tried, so a failed delete is reported once and a second call
    // returns false without reaching the shell.
    m_trayShown = false;
    return GetWindowShellCalls().notifyIcon(NIM_DELETE, m_notifyIcon) != FALSE;
}

LRESULT IxoWnd::OnTrayNotify(LPARAM message)
{
    // The callback's lParam carries only the mouse message, so the menu position is asked for
    // here.
    POINT cursor = {};
    GetCursorPos(&cursor);
    switch (static_cast<UINT>(message)) {
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case NIN_BALLOONUSERCLICK:
        RestoreFromTray();
        break;
    case WM_RBUTTONUP:
        ShowTrayMenu(cursor.x, cursor.y);
        break;
    default:
        break;
    }
    return 0;
}

void IxoWnd::ShowTrayMenu(int x, int y)
{
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    AppendMenuW(menu, MF_STRING, IDM_TRAY_OPEN, m_languages.GetString(L"TrayMenuOpenTxt").c_str());
    // The menu closes when the user clicks elsewhere only while its owner
    // is the foreground window.
    SetForegroundWindow(GetHWND());
    // Returns once the menu is closed, so it can be destroyed next. Without TPM_RETURNCMD the
    // choice arrives at the window as WM_COMMAND with IDM_TRAY_OPEN.
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, x, y, 0, GetHWND(), nullptr);
    DestroyMenu(menu);
}

void IxoWnd::MinimizeToTray()
{
    std::wstring text;
    if (m_page == kPageStart) {
        text = FormatPattern(255, m_trayTip[0], m_productName.c_str());
    } else {
        // The balloon's percent does not fall behind an earlier one: after 70, a shown progress of
        // 65 still gives 70. A folder dialog that is not idle caps it at 90, and the capped value
        // is what is kept.
        m_maxTrayPercent = std::max<uint16_t>(m_maxTrayPercent, m_shownProgress);
        if (!m_mgr.IsFolderDialogIdle()) m_maxTrayPercent = std::min<uint16_t>(m_maxTrayPercent, 90);
        text = FormatPattern(255, m_trayTip[1], m_productName.c_str(), static_cast<int>(m_maxTrayPercent), L"%");
    }
    // The window hides only once the icon stands; otherwise the user would have no tray icon to
    // bring it back with.
    if (!ShowTrayIcon(m_trayIcon, text, m_productName)) return;
    ShowWindow(false, true);
    if (m_maskCreated) m_mask.ShowWindow(false, false);
}

void IxoWnd::RestoreFromTray()
{
    ::ShowWindow(GetHWND(), IsIconic(GetHWND()) ? SW_RESTORE : SW_SHOW);
    BringWindowToTop(GetHWND());
    SetForegroundWindow(GetHWND());
    SetActiveWindow(GetHWND());
    RemoveTrayIcon();
    if (m_page == kPageDownload && m_maskCreated) m_mask.ShowWindow(true, true);
}

void IxoWnd::SetTaskbarProgress(bool show, int value)
{
    // The taskbar list is the UI thread's: the failure paths of the other
    // threads hand the call over.
    RunOnUi([this, show, value] {
        // With show false the caller's value is ignored: the error state goes out with -1.
        GetWindowShellCalls().taskbar(GetHWND(), show ? TBPF_NORMAL : TBPF_ERROR, show ? value : -1);
    });
}

void IxoWnd::SetTaskbarBlink(bool on)
{
    RunOnUi([this, on] { GetWindowShellCalls().taskbar(GetHWND(), TBPF_NORMAL, on ? 100 : 0); });
}

void IxoWnd::OnTaskbarBlinkTick()
{
    ++m_blinkCounter;
    // Ticks 1 to 5 leave the button as it is; from 6 to 12 even ticks fill the bar and odd ones
    // empty it, then the count restarts.
    if (m_blinkCounter >= 6) SetTaskbarBlink(m_blinkCounter % 2 == 0);
    if (m_blinkCounter >= 12) m_blinkCounter = 0;
    // GetFocus sees only the calling thread's focus, so this tick has to run on the UI thread.
    if (GetFocus() == GetHWND()) {
        SetTaskbarBlink(false);
        m_blinkCounter = 0;
    }
}
