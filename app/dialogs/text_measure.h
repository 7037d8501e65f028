#pragma once
// Measures texts for the dialogs' layouts: in a font of the dialog's paint
// manager, on a device context of the dialog window. Results are in the
// skin's unscaled pixels (the manager makes its fonts at the window's DPI
// scale, while the skin's positions are stored unscaled). Without a device
// context IsValid is false and every measure answers 0.
#include <windows.h>

#include <string>

#include "uiframework/core/paint/paint_manager.h"

class DialogTextMeasure {
public:
    DialogTextMeasure(HWND hwnd, SkinUI::CPaintManagerUI& manager);
    ~DialogTextMeasure();
    DialogTextMeasure(const DialogTextMeasure&) = delete;
    DialogTextMeasure& operator=(const DialogTextMeasure&) = delete;

    bool IsValid() const { return m_dc != nullptr; }

    // The width of the text on one line (GetTextExtentPoint32W).
    int TextWidth(HFONT font, const std::wstring& text);
    // The height of the text broken at words within the width (DrawTextW
    // with DT_CALCRECT | DT_WORDBREAK); 0 for an empty text.
    int WrappedHeight(HFONT font, const std::wstring& text, int width);
    // The font's metrics (tmHeight, tmExternalLeading, ... unscaled).
    TEXTMETRICW Metrics(HFONT font);

private:
    int Unscale(int value);

    HWND m_hwnd;
    HDC m_dc;
    SkinUI::CPaintManagerUI& m_manager;
};
