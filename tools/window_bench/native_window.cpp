/*
 * Builds a borderless window and fills it with a grid of alternating STATIC and BUTTON children,
 * registering the window class on demand; the window comes back hidden, for the caller to show and
 * destroy.
 */
#include "tools/window_bench/native_window.h"

#include <cwchar>

namespace windowbench {

namespace {

const wchar_t kClassName[] = L"WindowBenchNative";

LRESULT CALLBACK NativeWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool RegisterNativeClass() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = NativeWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kClassName;
    // Runs for each window made, so from the second on the class is already there, which counts as
    // success.
    return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

HWND CreateNativeWindow(int width, int height, int controls, int columns) {
    if (!RegisterNativeClass()) return nullptr;
    HWND hwnd = CreateWindowExW(0, kClassName, L"native", WS_POPUP | WS_CLIPCHILDREN, 0, 0, width, height,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) return nullptr;
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    if (columns < 1) columns = 1;
    // The 16 pixels are the 8-pixel margins left and right: width 600 in 4 columns gives cells of
    // 146 and controls of 142.
    const int cellWidth = (width - 16) / columns;
    const int cellHeight = 34;
    for (int i = 0; i < controls; ++i) {
        const int x = 8 + (i % columns) * cellWidth;
        // Rows fill left to right: with 4 columns control 5 sits in column 1 of row 1, at y = 8 +
        // 36 = 44.
        const int y = 8 + (i / columns) * (cellHeight + 2);
        wchar_t text[32];
        swprintf(text, sizeof(text) / sizeof(text[0]), L"Control %d", i);
        const bool isButton = i % 2 == 1;
        HWND child = CreateWindowExW(0, isButton ? L"BUTTON" : L"STATIC", text,
                                     WS_CHILD | WS_VISIBLE | (isButton ? BS_PUSHBUTTON : SS_LEFT | WS_BORDER), x, y,
                                     cellWidth - 4, cellHeight, hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (child) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    return hwnd;
}

}  // namespace windowbench
