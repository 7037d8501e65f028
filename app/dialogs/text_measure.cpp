/*
 * Measures texts with GDI and converts the results to skin units. The device context is taken in
 * the constructor and given back in the destructor; in between, each measure selects its font
 * through SelectedFont, which puts the previous font back when the measure ends.
 */
#include "app/dialogs/text_measure.h"

namespace {

// Selects a font into a device context for one measurement.
class SelectedFont {
public:
    // A null font leaves the context's current font in place, and m_old stays null so that nothing
    // is restored.
    SelectedFont(HDC dc, HFONT font) : m_dc(dc), m_old(font ? ::SelectObject(dc, font) : nullptr) {}
    ~SelectedFont() {
        if (m_old) ::SelectObject(m_dc, m_old);
    }
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

}  // namespace

DialogTextMeasure::DialogTextMeasure(HWND hwnd, SkinUI::CPaintManagerUI& manager)
    : m_hwnd(hwnd), m_dc(::GetDC(hwnd)), m_manager(manager) {}

DialogTextMeasure::~DialogTextMeasure() {
    if (m_dc) ::ReleaseDC(m_hwnd, m_dc);
}

int DialogTextMeasure::Unscale(int value) { return m_manager.GetDpiScaler()->ScaleBack(value); }

int DialogTextMeasure::TextWidth(HFONT font, const std::wstring& text) {
    if (!m_dc || text.empty()) return 0;
    SelectedFont selected(m_dc, font);
    SIZE size = {};
    if (!::GetTextExtentPoint32W(m_dc, text.c_str(), static_cast<int>(text.size()), &size)) return 0;
    return Unscale(size.cx);
}

int DialogTextMeasure::WrappedHeight(HFONT font, const std::wstring& text, int width) {
    if (!m_dc || text.empty()) return 0;
    SelectedFont selected(m_dc, font);
    // The width goes up to device pixels before wrapping and the height comes back down: at 150
    // per cent a width of 200 wraps at 300.
    RECT rc = {0, 0, m_manager.GetDpiScaler()->Scale(width), 0};
    ::DrawTextW(m_dc, text.c_str(), static_cast<int>(text.size()), &rc, DT_CALCRECT | DT_WORDBREAK);
    return Unscale(rc.bottom - rc.top);
}

TEXTMETRICW DialogTextMeasure::Metrics(HFONT font) {
    TEXTMETRICW metrics = {};
    if (!m_dc) return metrics;
    SelectedFont selected(m_dc, font);
    if (!::GetTextMetricsW(m_dc, &metrics)) return TEXTMETRICW{};
    // These two fields are converted; the others keep their device values.
    metrics.tmHeight = Unscale(metrics.tmHeight);
    metrics.tmExternalLeading = Unscale(metrics.tmExternalLeading);
    return metrics;
}
