// The colour palette: HSL colours, the off-screen bitmap of the palette and
// the bar, their painting, and picking by mouse.
#include "uiframework/controls/color_palette.h"

#include <cstdlib>
#include <cwchar>

#include "uiframework/core/base/dpi_scaler.h"
#include "uiframework/core/controls/control_state.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/dib32_info.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

// The hue range is also the number of palette columns in the bitmap, one for each hue from 0 to
// 359. A hue of 360 has no column of its own but gives the same colour as 0.
const int kHueRange = 360;
const int kSLRange = 200;
const int kPalletRows = 200;
const int kBarColumns = 200;
const int kThumbSize = 8;

int Clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

// Gives one channel for the position t on the colour circle: it climbs from p to q in the first
// sixth, stays at q up to one half, falls back to p by two thirds and rests there. One wrap each
// way is enough, because a hue in 0..1 shifted by a third stays within -1/3..4/3.
double HueToChannel(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 1.0 / 2) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

}  // namespace

// Scales the three values to 0..1, derives the channel limits p and q, and reads red, green and
// blue a third of the circle apart. For 180, 200, 100 that is h 0.5, s 1, l 0.5, so q is 1 and p
// is 0; red falls on p, green and blue reach q, and the result is 0xFF00FFFF.
DWORD HslToArgb(int hue, int saturation, int lightness) {
    const double h = static_cast<double>(hue) / kHueRange;
    const double s = static_cast<double>(saturation) / kSLRange;
    const double l = static_cast<double>(lightness) / kSLRange;
    double r = l, g = l, b = l;
    // Without saturation the hue has no effect, and all three channels keep the lightness as a
    // grey.
    if (s != 0) {
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        r = HueToChannel(p, q, h + 1.0 / 3);
        g = HueToChannel(p, q, h);
        b = HueToChannel(p, q, h - 1.0 / 3);
    }
    // Truncated; the small addend keeps a channel that is exactly full in
    // exact arithmetic (0.99999... here) at 255.
    const double kRoundingSlack = 1e-9;
    DWORD red = static_cast<DWORD>(r * 255 + kRoundingSlack);
    const DWORD green = static_cast<DWORD>(g * 255 + kRoundingSlack);
    const DWORD blue = static_cast<DWORD>(b * 255 + kRoundingSlack);
    if (red == 0 && green == 0 && blue == 0) red = 1;
    return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

CColorPaletteUI::CColorPaletteUI()
    : m_hMemDC(nullptr),
      m_hMemBitmap(nullptr),
      m_hOldBitmap(nullptr),
      m_pBits(nullptr),
      m_uButtonState(0),
      m_drag(DragNone),
      m_nCurH(180),
      m_nCurS(200),
      m_nCurB(100),
      m_nPalletHeight(200),
      m_nBarHeight(10),
      m_ptLastPalletMouse{0, 0} {}

CColorPaletteUI::~CColorPaletteUI() {
    // GDI does not delete a bitmap that is still selected into a device context, so the old one is
    // selected back and the context deleted before the bitmap goes.
    if (m_hMemDC != nullptr) {
        ::SelectObject(m_hMemDC, m_hOldBitmap);
        ::DeleteDC(m_hMemDC);
    }
    if (m_hMemBitmap != nullptr) ::DeleteObject(m_hMemBitmap);
}

const wchar_t* CColorPaletteUI::GetClass() const { return L"ColorPaletteUI"; }

void* CColorPaletteUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && std::wcscmp(name, L"ColorPalette") == 0) return static_cast<CColorPaletteUI*>(this);
    return CControlUI::GetInterface(name);
}

DWORD CColorPaletteUI::GetSelectColor() const { return HslToArgb(m_nCurH, m_nCurS, m_nCurB); }

// Nothing is recomputed here: the bitmap keeps its 200 palette rows whatever the height, and
// PaintPallet stretches them to fit.
void CColorPaletteUI::SetPalletHeight(int height) {
    if (height < 0) height = 0;
    if (m_nPalletHeight == height) return;
    m_nPalletHeight = height;
    Invalidate();
}

// The limit keeps the bar inside the bitmap, as row 210 plus 150 rows ends exactly at its height
// of 360. Unlike the palette, the bar takes as many bitmap rows as its height, so a new height
// needs its rows filled before painting.
void CColorPaletteUI::SetBarHeight(int height) {
    height = Clamp(height, 0, kMaxBarHeight);
    if (m_nBarHeight == height) return;
    m_nBarHeight = height;
    UpdateBarData();
    Invalidate();
}

void CColorPaletteUI::SetThumbImage(const wchar_t* description) {
    if (m_strThumbImage == description) return;
    m_strThumbImage = description;
    MarkForUpdate();
}

void CColorPaletteUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (std::wcscmp(name, L"palletheight") == 0) {
        SetPalletHeight(static_cast<int>(std::wcstol(value, nullptr, 10)));
    } else if (std::wcscmp(name, L"barheight") == 0) {
        SetBarHeight(static_cast<int>(std::wcstol(value, nullptr, 10)));
    } else if (std::wcscmp(name, L"thumbimage") == 0) {
        SetThumbImage(value);
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

void CColorPaletteUI::OnInit() {
    CControlUI::OnInit();
    // A repeated call keeps the bitmap that is already there.
    if (m_hMemDC != nullptr) return;
    // Always 32 bits a pixel, whatever the screen's depth: the rows are
    // written as whole pixels of that size.
    BITMAPINFO info = Dib32Info(kBitmapWidth, -kBitmapHeight);
    void* bits = nullptr;
    // The negative height passed above makes the bitmap top-down, so row 0 comes first in memory
    // and y * kBitmapWidth + x finds a pixel directly.
    m_hMemBitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // After a failure the handles and m_pBits are all null, and the update and paint methods then
    // return without doing anything.
    if (m_hMemBitmap == nullptr || bits == nullptr) {
        if (m_hMemBitmap != nullptr) ::DeleteObject(m_hMemBitmap);
        m_hMemBitmap = nullptr;
        return;
    }
    m_hMemDC = ::CreateCompatibleDC(nullptr);
    if (m_hMemDC == nullptr) {
        ::DeleteObject(m_hMemBitmap);
        m_hMemBitmap = nullptr;
        return;
    }
    // Set only once both the bitmap and its context exist, so a non-null m_pBits means that
    // PaintPallet can draw too.
    m_pBits = static_cast<DWORD*>(bits);
    m_hOldBitmap = ::SelectObject(m_hMemDC, m_hMemBitmap);
    UpdatePalletData();
    UpdateBarData();
}

// GDI may hold drawing calls back in a batch; they are flushed before the pixel memory is read
// directly.
DWORD CColorPaletteUI::GetBitmapPixel(int x, int y) const {
    if (m_pBits == nullptr || x < 0 || y < 0 || x >= kBitmapWidth || y >= kBitmapHeight) return 0;
    ::GdiFlush();
    return m_pBits[y * kBitmapWidth + x];
}

// Checks the coordinates but not m_pBits: the caller must have made sure that the bitmap exists.
void CColorPaletteUI::SetPixel(int x, int y, DWORD argb) {
    if (x < 0 || y < 0 || x >= kBitmapWidth || y >= kBitmapHeight) return;
    m_pBits[y * kBitmapWidth + x] = argb;
}

// The palette depends on the saturation alone, so it is recomputed when m_nCurS changes and not
// when hue or lightness do. Row 1 holds lightness 199 and row 200 holds 0; row 0 stays unused,
// which is why PaintPallet copies from source row 1.
void CColorPaletteUI::UpdatePalletData() {
    if (m_pBits == nullptr) return;
    ::GdiFlush();
    for (int row = 1; row <= kPalletRows; ++row) {
        for (int column = 0; column < kHueRange; ++column) {
            SetPixel(column, row, HslToArgb(column, m_nCurS, kSLRange - row));
        }
    }
}

// The counterpart of UpdatePalletData: the bar depends on hue and lightness, and its column number
// is the saturation.
void CColorPaletteUI::UpdateBarData() {
    if (m_pBits == nullptr) return;
    ::GdiFlush();
    for (int row = kBarRow; row < kBarRow + m_nBarHeight; ++row) {
        for (int column = 0; column < kBarColumns; ++column) {
            SetPixel(column, row, HslToArgb(m_nCurH, column, m_nCurB));
        }
    }
}

// The palette thumb is kept in window coordinates, so it has to be worked out again from hue and
// lightness once m_rcItem is set. With the control at 0, 0, a width of 360 and a palette height of
// 200, hue 180 and lightness 100 put it at 180, 100.
void CColorPaletteUI::SetPos(RECT rc, bool needInvalidate) {
    CControlUI::SetPos(rc, needInvalidate);
    const int width = m_rcItem.right - m_rcItem.left;
    m_ptLastPalletMouse.x = m_rcItem.left + width * m_nCurH / kHueRange;
    m_ptLastPalletMouse.y = m_rcItem.top + (kSLRange - m_nCurB) * m_nPalletHeight / kSLRange;
    UpdatePalletData();
    UpdateBarData();
}

void CColorPaletteUI::PaintBkColor(HDC hDC) { PaintPallet(hDC); }

void CColorPaletteUI::PaintPallet(HDC hDC) {
    if (m_hMemDC == nullptr) return;
    const int width = m_rcItem.right - m_rcItem.left;
    // HALFTONE averages source pixels, which keeps the gradients smooth when they are shrunk. The
    // previous mode is put back because the caller goes on using this context.
    const int oldMode = ::SetStretchBltMode(hDC, HALFTONE);
    ::StretchBlt(hDC, m_rcItem.left, m_rcItem.top, width, m_nPalletHeight, m_hMemDC, 0, 1, kHueRange, kPalletRows,
                 SRCCOPY);
    ::StretchBlt(hDC, m_rcItem.left, m_rcItem.bottom - m_nBarHeight, width, m_nBarHeight, m_hMemDC, 0, kBarRow,
                 kBarColumns, m_nBarHeight, SRCCOPY);
    ::SetStretchBltMode(hDC, oldMode);
    if (m_strThumbImage.IsEmpty()) return;
    // The bar's thumb has no stored position: it follows from the saturation at each paint and
    // sits at half the bar's height.
    const POINT thumbs[2] = {m_ptLastPalletMouse,
                             {m_rcItem.left + width * m_nCurS / kSLRange, m_rcItem.bottom - m_nBarHeight / 2}};
    for (const POINT& thumb : thumbs) {
        // The image's target is relative to the control's corner and centred on the thumb: a thumb
        // 50 pixels in covers 46 to 54.
        RECT dest = {thumb.x - m_rcItem.left - kThumbSize / 2, thumb.y - m_rcItem.top - kThumbSize / 2, 0, 0};
        dest.right = dest.left + kThumbSize;
        dest.bottom = dest.top + kThumbSize;
        // Image descriptions hold unscaled lengths: drawing scales them again.
        if (m_pManager != nullptr) m_pManager->GetDpiScaler()->ScaleBackRect(&dest);
        CUIString modifier;
        modifier.Format(L"dest='%d,%d,%d,%d'", dest.left, dest.top, dest.right, dest.bottom);
        DrawImage(hDC, m_strThumbImage.GetData(), modifier.GetData());
    }
}

void CColorPaletteUI::TakePalletPoint(POINT pt) {
    const int width = m_rcItem.right - m_rcItem.left;
    // Both sizes are divisors below.
    if (width <= 0 || m_nPalletHeight <= 0) return;
    m_nCurH = Clamp((pt.x - m_rcItem.left) * kHueRange / width, 0, kHueRange);
    // Lightness runs from the top down, so the scaled offset is subtracted from 200 further on. In
    // a palette 180 wide and 100 high, a point at 45, 25 gives hue 90, an offset of 50 and so
    // lightness 150.
    const int l = Clamp((pt.y - m_rcItem.top) * kSLRange / m_nPalletHeight, 0, kSLRange);
    m_ptLastPalletMouse.x = Clamp(pt.x, m_rcItem.left, m_rcItem.right);
    m_ptLastPalletMouse.y = Clamp(pt.y, m_rcItem.top, m_rcItem.top + m_nPalletHeight);
    m_nCurB = kSLRange - l;
    UpdateBarData();
}

void CColorPaletteUI::HandleEvent(TControlEvent& event) {
    CControlUI::HandleEvent(event);
    const POINT pt = event.mousePos;
    const int width = m_rcItem.right - m_rcItem.left;
    switch (event.type) {
    case EventButtonDown: {
        if (pt.x >= m_rcItem.left && pt.x < m_rcItem.right && pt.y >= m_rcItem.top &&
            pt.y < m_rcItem.top + m_nPalletHeight) {
            m_uButtonState |= StatePushed;
            m_drag = DragPallet;
            TakePalletPoint(pt);
        }
        // Tested in addition to the palette, not instead of it: where a low control makes the two
        // overlap, the drag ends up on the bar.
        if (pt.x >= m_rcItem.left && pt.x < m_rcItem.right && pt.y >= m_rcItem.bottom - m_nBarHeight &&
            pt.y < m_rcItem.bottom && width > 0) {
            m_drag = DragBar;
            m_uButtonState |= StatePushed;
            // No clamping is needed, since a press inside the control gives 0 to 199. The full 200
            // is reached only by dragging to the right edge or beyond.
            m_nCurS = (pt.x - m_rcItem.left) * kSLRange / width;
            UpdatePalletData();
        }
        Invalidate();
        break;
    }
    case EventButtonUp:
        // A drag sends no notification while it moves; the colour goes out here, on release.
        if (IsEnabled() && m_pManager != nullptr) m_pManager->SendNotify(this, L"colorchanged", GetSelectColor(), 0);
        m_uButtonState &= ~StatePushed;
        m_drag = DragNone;
        Invalidate();
        break;
    case EventMouseMove:
        if ((m_uButtonState & StatePushed) == 0) m_drag = DragNone;
        if (m_drag == DragPallet) {
            // A drag that leaves the palette up or to the left stops following
            // the mouse; to the right and below it follows on a while, its
            // values held at the palette's edge.
            if (pt.x - m_rcItem.left >= 0 && pt.y - m_rcItem.top >= 0 && pt.x - m_rcItem.left <= m_rcItem.right &&
                pt.y - m_rcItem.top <= m_rcItem.top + m_nPalletHeight) {
                TakePalletPoint(pt);
            }
        } else if (m_drag == DragBar && width > 0) {
            // Only the horizontal position counts, so a bar drag goes on above or below the bar
            // and holds at 0 or 200 past its ends.
            m_nCurS = Clamp((pt.x - m_rcItem.left) * kSLRange / width, 0, kSLRange);
            UpdatePalletData();
        }
        Invalidate();
        break;
    default:
        break;
    }
}

}  // namespace SkinUI
