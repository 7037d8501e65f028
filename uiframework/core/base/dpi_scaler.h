#pragma once
// CDpiScaler: one per paint manager; scales skin lengths from the 96-dpi
// design to the window's resolution and back. The scale is kept in percent
// and every step is a MulDiv (rounded), so a value scales the same wherever it
// is used. Rectangles scale by origin and extent, never corner by corner.
#include "uiframework/core/base/ui_rect.h"

namespace SkinUI {

class CDpiScaler {
public:
    // The process DPI awareness values.
    enum Awareness { kNotAware = 0, kSystemAware = 1, kPerMonitorAware = 2 };

    // Per-monitor aware at 96 dpi: scale and system scale 100.
    CDpiScaler();

    // scale = MulDiv(dpi, 100, 96); the system scale takes the first value
    // set. A resolution of 0 or below (or one whose scale would not be
    // positive) is ignored.
    void SetDPI(int dpi);
    int GetDPI() const;
    int GetScale() const;  // the effective scale in percent
    int GetSystemScale() const { return m_nScaleSystem; }
    void SetAwareness(int awareness) { m_nAwareness = awareness; }
    int GetAwareness() const { return m_nAwareness; }

    int Scale(int value) const;
    int ScaleBack(int value) const;
    CUIRect ScaleRect(int left, int top, int right, int bottom) const;
    void ScaleRectInPlace(RECT* rect) const;
    void ScaleBackRect(RECT* rect) const;
    CUISize ScaleSize(int cx, int cy) const;
    void ScalePoint(int& x, int& y) const;

private:
    int m_nScale;
    int m_nScaleSystem;
    int m_nAwareness;
};

}  // namespace SkinUI
