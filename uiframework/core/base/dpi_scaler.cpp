/*
 * Converts lengths through one percentage that GetScale picks by awareness: 100, the system scale,
 * or the scale last set. Scale and ScaleBack do the rounding for the rectangle, size and point
 * methods, so going there and back can be off by a unit.
 */
#include "uiframework/core/base/dpi_scaler.h"

namespace SkinUI {

CDpiScaler::CDpiScaler() : m_nScale(0), m_nScaleSystem(0), m_nAwareness(kPerMonitorAware) {
    SetDPI(96);
}

void CDpiScaler::SetDPI(int dpi) {
    if (dpi <= 0) return;
    int scale = MulDiv(dpi, 100, 96);
    // MulDiv returns -1 on overflow, so a huge dpi ends here and the old scale stays.
    if (scale <= 0) return;
    m_nScale = scale;
    if (m_nScaleSystem == 0) m_nScaleSystem = scale;
}

int CDpiScaler::GetScale() const {
    if (m_nAwareness == kNotAware) return 100;
    if (m_nAwareness == kSystemAware) return m_nScaleSystem;
    return m_nScale;
}

int CDpiScaler::GetDPI() const {
    if (m_nAwareness == kNotAware) return 96;
    // Rebuilt from the percentage: 110 dpi is kept as 115 and comes back as 110.
    return MulDiv(GetScale(), 96, 100);
}

int CDpiScaler::Scale(int value) const {
    if (m_nAwareness == kNotAware) return value;
    return MulDiv(value, GetScale(), 100);
}

int CDpiScaler::ScaleBack(int value) const {
    int scale = GetScale();
    if (m_nAwareness == kNotAware || scale <= 0) return value;
    return MulDiv(value, 100, scale);
}

CUIRect CDpiScaler::ScaleRect(int left, int top, int right, int bottom) const {
    int scaledLeft = Scale(left);
    int scaledTop = Scale(top);
    // At 125 percent, left 2 and right 4 give 3 and 3 + 3 = 6; scaling the right edge itself would
    // give 5.
    return CUIRect(scaledLeft, scaledTop, scaledLeft + Scale(right - left), scaledTop + Scale(bottom - top));
}

void CDpiScaler::ScaleRectInPlace(RECT* rect) const {
    if (!rect) return;
    *rect = ScaleRect(rect->left, rect->top, rect->right, rect->bottom);
}

void CDpiScaler::ScaleBackRect(RECT* rect) const {
    if (!rect) return;
    // All four values are taken before any is written, because the extents need the original
    // corners.
    int left = ScaleBack(rect->left);
    int top = ScaleBack(rect->top);
    int width = ScaleBack(rect->right - rect->left);
    int height = ScaleBack(rect->bottom - rect->top);
    rect->left = left;
    rect->top = top;
    rect->right = left + width;
    rect->bottom = top + height;
}

CUISize CDpiScaler::ScaleSize(int cx, int cy) const {
    return CUISize(Scale(cx), Scale(cy));
}

void CDpiScaler::ScalePoint(int& x, int& y) const {
    x = Scale(x);
    y = Scale(y);
}

}  // namespace SkinUI
