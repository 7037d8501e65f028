#pragma once
// The main window's own messages, in one place: the main window handles them,
// and the worker threads, the mask window and the product installers send or
// post them. wParam and lParam are 0 unless a line says otherwise.
#include <windows.h>

// Starts the prepare thread (once).
const UINT WM_PREPARE_START = WM_APP + 100;
// Shows the download page and starts a download thread.
const UINT WM_DOWNLOAD_START = WM_APP + 101;
// Every task is installed.
const UINT WM_INSTALL_SUCCESS = WM_APP + 102;
// Posts WM_PREPARE_START, then WM_DOWNLOAD_START.
const UINT WM_PREPARE_AND_DOWNLOAD = WM_APP + 103;
// The banner page has loaded: show its content.
const UINT WM_BANNER_SHOW = WM_APP + 104;
// The mask window's minimise button (sent).
const UINT WM_MASK_MINIMIZE = WM_APP + 105;
// The redeem request has its result.
const UINT WM_APPLY_FINISH = WM_APP + 106;
// The mask window's close button (sent).
const UINT WM_MASK_CLOSE = WM_APP + 108;
// Starts loading the banner page.
const UINT WM_BANNER_LOAD = WM_APP + 109;
// Shows the mask again above the window (posted as the window is activated).
const UINT WM_MASK_RAISE = WM_APP + 110;
// Ends the run: the closing sequence and the end of the message loop.
const UINT WM_EXIT_APP = WM_APP + 444;
// The tray icon's callback; wParam the icon's id, lParam the mouse message.
const UINT WM_TRAY_NOTIFY = WM_APP + 1984;
// Sent by the product's installer; wParam its progress in percent.
const UINT WM_INSTALL_PROGRESS = WM_USER + 111;
