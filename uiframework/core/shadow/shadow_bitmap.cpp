#include "uiframework/core/shadow/shadow_bitmap.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace SkinUI {

namespace {

// One line of the outline: [start, end); empty when start >= end.
struct TSpan {
    int start;
    int end;
};

class CSpanTable {
public:
    CSpanTable(int count, int emptyStart) : m_spans(count, TSpan{emptyStart, 0}), m_empty{emptyStart, 0} {}
    TSpan& operator[](int index) { return m_spans[index]; }
    // Lines outside the table are empty.
    TSpan At(int index) const {
        return (index >= 0 && index < static_cast<int>(m_spans.size())) ? m_spans[index] : m_empty;
    }
    void Swap(CSpanTable& other) { m_spans.swap(other.m_spans); }

private:
    std::vector<TSpan> m_spans;
    TSpan m_empty;
};

bool InsideWindow(HRGN region, int x, int y) { return region == nullptr || ::PtInRegion(region, x, y) != FALSE; }

DWORD ShadowPixel(DWORD color, unsigned int alpha) {
    return alpha == 0 ? 0 : ((static_cast<DWORD>(alpha) << 24) | ShadowPreMultiply(color, alpha));
}

// Sets [from, to) of a pixel line, clipped to the line.
void FillLine(DWORD* line, int width, int from, int to, DWORD value) {
    from = std::max(from, 0);
    to = std::min(to, width);
    for (int x = from; x < to; ++x) line[x] = value;
}

}  // namespace

DWORD ShadowPreMultiply(DWORD color, unsigned int alpha) {
    if (alpha > 255) alpha = 255;
    const DWORD low = (color & 0xFF) * alpha / 255;
    const DWORD mid = ((color >> 8) & 0xFF) * alpha / 255;
    const DWORD high = ((color >> 16) & 0xFF) * alpha / 255;
    return low | (mid << 8) | (high << 16);
}

int ShadowKernelRadius(const TShadowParams& params) { return std::max(std::max(params.size, params.sharpness), 0); }

void MakeShadowKernel(const TShadowParams& params, DWORD* kernel) {
    const int radius = ShadowKernelRadius(params);
    const int side = 2 * radius + 1;
    // Inside the solid core the shadow keeps its full darkness; beyond it the
    // alpha falls linearly over sharpness + 1 pixels.
    const int core = params.size > params.sharpness ? params.size - params.sharpness : 0;
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            const double d = std::sqrt(static_cast<double>((i - radius) * (i - radius) + (j - radius) * (j - radius)));
            unsigned int alpha = 0;
            if (d < core) {
                alpha = static_cast<unsigned int>(params.darkness);
            } else if (d <= radius) {
                // (1 - (d - core) / (sharpness + 1)) x darkness, written so that
                // cells on the axes, whose value is a whole number, stay exact.
                const double fall = params.sharpness + 1;
                alpha = static_cast<unsigned int>((fall - (d - core)) * params.darkness / fall);
            }
            kernel[i * side + j] = ShadowPixel(params.color, alpha);
        }
    }
}

void MakeShadowBitmap(DWORD* bits, HRGN region, int width, int height, const TShadowParams& params) {
    const int size = params.size;
    const int shadowWidth = width + 2 * size;
    const int shadowHeight = height + 2 * size;
    if (bits == nullptr || width <= 0 || height <= 0 || shadowWidth <= 0 || shadowHeight <= 0) return;
    const int lines = std::max(height, shadowHeight);

    // The outline per line: in shadow coordinates (with an empty line above
    // and below, and the lines of a positive size) and in window coordinates.
    CSpanTable anchors(lines + 2, width);
    CSpanTable eroded(lines + 2, width);
    CSpanTable original(height, width);
    const int firstWindowLine = 1 + std::max(size, 0);
    for (int y = 0; y < height; ++y) {
        int x = 0;
        while (x < width && !InsideWindow(region, x, y)) ++x;
        if (x >= width) continue;  // the region does not touch this line
        anchors[y + firstWindowLine].start = x + size;
        original[y].start = x;
        // The right end is searched in window coordinates down to the left
        // end itself, so a line narrower than the shadow keeps its extent.
        for (int e = width - 1; e >= x; --e) {
            if (InsideWindow(region, e, y)) {
                anchors[y + firstWindowLine].end = e + 1 + size;
                original[y].end = e + 1;
                break;
            }
        }
    }

    // A kernel smaller than the sharpness asks for shrinks the outline first.
    for (int round = 0; round < params.sharpness - size; ++round) {
        for (int j = 1; j <= lines; ++j) {
            eroded[j].start =
                std::max(std::max(anchors[j - 1].start, anchors[j].start), anchors[j + 1].start) + 1;
            eroded[j].end = std::min(std::min(anchors[j - 1].end, anchors[j].end), anchors[j + 1].end) - 1;
        }
        anchors.Swap(eroded);
    }

    const int radius = ShadowKernelRadius(params);
    const int side = 2 * radius + 1;
    std::vector<DWORD> kernel(static_cast<size_t>(side) * side);
    MakeShadowKernel(params, kernel.data());

    // Shadow line i is anchor line i + shift.
    const int shift = 1 + (size < 0 ? -size : 0);
    auto span = [&](int line) { return anchors.At(line + shift); };
    auto stamp = [&](int x, int line) {
        for (int k = 0; k < side; ++k) {
            const int row = shadowHeight - line - 1 + radius - k;
            if (row < 0 || row >= shadowHeight) continue;
            DWORD* pixels = bits + static_cast<size_t>(row) * shadowWidth;
            for (int l = 0; l < side; ++l) {
                const int col = x - radius + l;
                if (col < 0 || col >= shadowWidth) continue;
                pixels[col] = std::max(pixels[col], kernel[k * side + l]);
            }
        }
    };

    // The blurred border: the kernel along the left and right edges of each
    // line, as far as the lines above and below do not cover them.
    for (int i = radius; i < shadowHeight - radius; ++i) {
        const TSpan here = span(i);
        if (here.start >= here.end) continue;
        const TSpan above = span(i - 1);
        const TSpan below = span(i + 1);
        const int leftEnd = std::min(here.end, 1 + std::max(above.start, below.start));
        int x = here.start;
        for (; x < leftEnd; ++x) stamp(x, i);
        for (x = std::max(x, std::min(above.end, below.end) - 1); x < here.end; ++x) stamp(x, i);
    }

    // The solid inside, cut open where the window covers it.
    const DWORD centre = ShadowPixel(params.color, static_cast<unsigned int>(params.darkness));
    const int from = std::min(radius, std::max(size - params.yOffset, 0));
    const int to = std::max(shadowHeight - radius, std::min(height + size - params.yOffset, height + 2 * size));
    for (int i = from; i < to; ++i) {
        if (i < 0 || i >= shadowHeight) continue;
        DWORD* line = bits + static_cast<size_t>(shadowHeight - i - 1) * shadowWidth;
        const TSpan here = span(i);
        const int p = i - size + params.yOffset;
        if (p < 0 || p >= height) {
            FillLine(line, shadowWidth, here.start, here.end, centre);
            continue;
        }
        const int a = original[p].start + size - params.xOffset;
        const int b = original[p].end + size - params.xOffset;
        FillLine(line, shadowWidth, here.start, std::min(a, here.end), centre);
        FillLine(line, shadowWidth, a, b, 0);
        FillLine(line, shadowWidth, std::max(b, here.start), here.end, centre);
    }
}

}  // namespace SkinUI
