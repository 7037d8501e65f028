#pragma once
// User32's layered-window calls, looked up once at run time: the paint
// manager's layered windows and the window shadow push their pictures through
// them. Null when the system has no such call.
#include <windows.h>

namespace SkinUI {

typedef BOOL(WINAPI* UpdateLayeredWindowFn)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);
typedef BOOL(WINAPI* SetLayeredWindowAttributesFn)(HWND, COLORREF, BYTE, DWORD);

UpdateLayeredWindowFn UpdateLayeredWindowFunction();
SetLayeredWindowAttributesFn SetLayeredWindowAttributesFunction();

}  // namespace SkinUI
