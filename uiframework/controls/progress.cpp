// The progress bar: its range, value, attributes and the filled share.
#include "uiframework/controls/progress.h"

#include <climits>
#include <cstdlib>
#include <cwchar>

#include "uiframework/core/base/dpi_scaler.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

bool Is(const wchar_t* name, const wchar_t* key) { return ::_wcsicmp(name, key) == 0; }
// Any spelling of "true" counts, whatever its case; every other text, "1" and an empty one
// included, reads as false.
bool ReadBool(const wchar_t* value) { return ::_wcsicmp(value, L"true") == 0; }
// wcstol stops at the first character that is not part of the number, so "12px" gives 12 and "abc"
// gives 0. A number too large for a long is clamped, not wrapped.
int ReadInt(const wchar_t* value) { return static_cast<int>(std::wcstol(value, nullptr, 10)); }

const int kDefaultHeight = 12;

}  // namespace

CProgressUI::CProgressUI()
    : m_bHorizontal(true), m_bStretchForeImage(true), m_nMax(100), m_nMin(0), m_nValue(0) {
    m_uTextStyle = DT_SINGLELINE | DT_CENTER;
    m_nFixedHeight = kDefaultHeight;
}

CProgressUI::~CProgressUI() = default;

const wchar_t* CProgressUI::GetClass() const { return L"ProgressUI"; }

void* CProgressUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && Is(name, L"Progress")) return static_cast<CProgressUI*>(this);
    return CLabelUI::GetInterface(name);
}

void CProgressUI::UpdateText() {}

void CProgressUI::SetHorizontal(bool horizontal) {
    if (m_bHorizontal == horizontal) return;
    m_bHorizontal = horizontal;
    Invalidate();
}

void CProgressUI::SetStretchForeImage(bool stretch) {
    if (m_bStretchForeImage == stretch) return;
    m_bStretchForeImage = stretch;
    Invalidate();
}

// The value is not moved here even if it now lies below the minimum. NormalizeRange pulls it in at
// the next paint, so minimum and maximum can be set one after the other in either order.
void CProgressUI::SetMinValue(int value) {
    m_nMin = value;
    Invalidate();
}

void CProgressUI::SetMaxValue(int value) {
    m_nMax = value;
    Invalidate();
}

void CProgressUI::SetValue(int value) {
    // The check uses the range of this moment, so the order of attributes matters: with the
    // default 0..100, a value of 150 is dropped unless a maximum of at least 150 was set before
    // it.
    if (value == m_nValue || value > m_nMax || value < m_nMin) return;
    m_nValue = value;
    Invalidate();
    UpdateText();
}

void CProgressUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (Is(name, L"hor")) {
        SetHorizontal(ReadBool(value));
    } else if (Is(name, L"min")) {
        SetMinValue(ReadInt(value));
    } else if (Is(name, L"max")) {
        SetMaxValue(ReadInt(value));
    } else if (Is(name, L"value")) {
        SetValue(ReadInt(value));
    } else if (Is(name, L"isstretchfore")) {
        SetStretchForeImage(ReadBool(value));
    } else {
        CLabelUI::SetAttribute(name, value);
    }
}

// Repairs the range first, because the value is then clamped against it. With minimum and maximum
// both 50 and a value of 0, the range becomes 50..51 and the value 50. UpdateText is not called
// for a value changed here.
void CProgressUI::NormalizeRange() {
    if (m_nMin >= m_nMax) {
        // The largest minimum has no room above it: the range ends there.
        if (m_nMin == INT_MAX) m_nMin = INT_MAX - 1;
        m_nMax = m_nMin + 1;
    }
    if (m_nValue > m_nMax) m_nValue = m_nMax;
    if (m_nValue < m_nMin) m_nValue = m_nMin;
}

int CProgressUI::FilledLength(int length, bool fromMax) const {
    // 64-bit: the range of two ints and its product with a length overflow 32 bits.
    const long long range = static_cast<long long>(m_nMax) - m_nMin;
    // With range 0..100, value 30 and length 200, the part from the minimum gives 60 and the part
    // from the maximum gives 140. The division drops fractions.
    const long long part = fromMax ? static_cast<long long>(m_nMax) - m_nValue
                                   : static_cast<long long>(m_nValue) - m_nMin;
    if (range <= 0) return 0;
    return static_cast<int>(static_cast<long long>(length) * part / range);
}

// The range is repaired before the early return, so the members are corrected even when no fore
// colour is set. PaintForeImage does the same and does not depend on this method having run.
void CProgressUI::PaintForeColor(HDC hDC) {
    NormalizeRange();
    if (m_dwForeColor == 0) return;
    RECT rc = m_rcItem;
    if (m_bHorizontal) {
        rc.right = rc.left + FilledLength(m_rcItem.right - m_rcItem.left, false);
    } else {
        // A vertical bar fills from the bottom, so the top edge moves down by the unfilled length:
        // at 30 of 100 and a height of 200 it moves 140, leaving 60 filled.
        rc.top = rc.top + FilledLength(m_rcItem.bottom - m_rcItem.top, true);
    }
    CRenderEngine::DrawColor(hDC, rc, ApplyHslToColor(m_dwForeColor));
}

void CProgressUI::PaintForeImage(HDC hDC) {
    NormalizeRange();
    if (m_sForeImage.IsEmpty()) return;
    const int width = m_rcItem.right - m_rcItem.left;
    const int height = m_rcItem.bottom - m_rcItem.top;
    RECT share = {0, 0, width, height};
    if (m_bHorizontal) {
        share.right = FilledLength(width, false);
    } else {
        share.top = FilledLength(height, true);
    }
    // Image descriptions hold unscaled lengths: drawing scales them again.
    if (m_pManager != nullptr) {
        const CDpiScaler* scaler = m_pManager->GetDpiScaler();
        share = {scaler->ScaleBack(share.left), scaler->ScaleBack(share.top), scaler->ScaleBack(share.right),
                 scaler->ScaleBack(share.bottom)};
    }
    if (m_bStretchForeImage) {
        m_sForeImageModify.Format(L"dest='%d,%d,%d,%d'", share.left, share.top, share.right, share.bottom);
    } else {
        // Using the same rectangle as source and destination uncovers the picture piece by piece
        // at its own scale. Without a source, as above, the picture is squeezed into the share.
        m_sForeImageModify.Format(L"dest='%d,%d,%d,%d' source='%d,%d,%d,%d'", share.left, share.top, share.right,
                                  share.bottom, share.left, share.top, share.right, share.bottom);
    }
    DrawImage(hDC, m_sForeImage.GetData(), m_sForeImageModify.GetData());
}

}  // namespace SkinUI
