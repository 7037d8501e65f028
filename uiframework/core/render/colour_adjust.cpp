// Hue, saturation and lightness adjustment of colours and image pixels.
#include <cmath>
#include <cstring>

#include "uiframework/core/render/render_engine.h"

namespace SkinUI {
namespace {

// Shifts the hue and scales the saturation and lightness of colours by converting RGB to HSL and
// back. A single ARGB colour and the pixels of an image go through the same AdjustRgb step, where
// 180, 100 and 100 mean no change. An image is recomputed from srcBits into bits each time, so
// repeated adjustments do not add up, and turning the adjustment off copies the source back.
bool IsNeutral(short hue, short saturation, short lightness) {
    return hue == 180 && saturation == 100 && lightness == 100;
}

struct Hsl {
    double h;  // degrees, 0 up to 360
    double s;  // 0..1
    double l;  // 0..1
};

Hsl RgbToHsl(BYTE r8, BYTE g8, BYTE b8) {
    const double r = r8 / 255.0, g = g8 / 255.0, b = b8 / 255.0;
    const double maxC = std::fmax(r, std::fmax(g, b));
    const double minC = std::fmin(r, std::fmin(g, b));
    Hsl out = {0.0, 0.0, (maxC + minC) / 2.0};
    const double delta = maxC - minC;
    // A grey has no hue, and leaving here keeps the divisions below from dividing by zero.
    if (delta <= 0.0) return out;
    out.s = out.l <= 0.5 ? delta / (maxC + minC) : delta / (2.0 - maxC - minC);
    if (maxC == r) {
        out.h = (g - b) / delta;
    } else if (maxC == g) {
        out.h = 2.0 + (b - r) / delta;
    } else {
        out.h = 4.0 + (r - g) / delta;
    }
    out.h *= 60.0;
    // Only the red branch can go negative, when blue exceeds green: 255, 0, 128 gives about -30,
    // which becomes 330.
    if (out.h < 0.0) out.h += 360.0;
    return out;
}

// Reads one channel off the hue circle, with t in turns: it rises from p to q over the first
// sixth, stays at q up to a half, falls back to p by two thirds and stays there. The callers shift
// t by at most a third, so one wrap is enough.
double HueToChannel(double p, double q, double t) {
    if (t < 0.0) t += 1.0;
    if (t > 1.0) t -= 1.0;
    if (t < 1.0 / 6.0) return p + (q - p) * 6.0 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

BYTE ToByte(double value) {
    const long rounded = std::lround(value * 255.0);
    return static_cast<BYTE>(rounded < 0 ? 0 : (rounded > 255 ? 255 : rounded));
}

void HslToRgb(const Hsl& in, BYTE& r, BYTE& g, BYTE& b) {
    if (in.s <= 0.0) {
        r = g = b = ToByte(in.l);
        return;
    }
    const double q = in.l < 0.5 ? in.l * (1.0 + in.s) : in.l + in.s - in.l * in.s;
    // p and q are the lowest and highest channel values: lightness 0.5 at full saturation gives q
    // = 1 and p = 0.
    const double p = 2.0 * in.l - q;
    const double h = in.h / 360.0;
    r = ToByte(HueToChannel(p, q, h + 1.0 / 3.0));
    g = ToByte(HueToChannel(p, q, h));
    b = ToByte(HueToChannel(p, q, h - 1.0 / 3.0));
}

void AdjustRgb(BYTE& r, BYTE& g, BYTE& b, short hue, short saturation, short lightness) {
    Hsl hsl = RgbToHsl(r, g, b);
    // The setting is an offset around 180: 240 adds 60 degrees, so a hue of 330 becomes 390 and
    // fmod brings it to 30.
    hsl.h += hue - 180;
    if (hsl.h <= 0.0) hsl.h += 360.0;
    hsl.h = std::fmod(hsl.h, 360.0);
    hsl.s = std::fmin(1.0, std::fmax(0.0, hsl.s * saturation / 100.0));
    hsl.l = std::fmin(1.0, std::fmax(0.0, hsl.l * lightness / 100.0));
    HslToRgb(hsl, r, g, b);
}

// A premultiplied channel back at full strength (alpha not 0), and again.
BYTE Unpremultiplied(BYTE channel, BYTE alpha) {
    if (alpha == 255) return channel;
    const int full = channel * 255 / alpha;
    // A channel larger than its alpha would overflow the byte: 100 at alpha 50 gives 510, held at
    // 255.
    return static_cast<BYTE>(full > 255 ? 255 : full);
}

BYTE Premultiplied(BYTE channel, BYTE alpha) {
    return alpha == 255 ? channel : static_cast<BYTE>(channel * alpha / 255);
}

}  // namespace

DWORD CRenderEngine::AdjustColorHsl(DWORD color, short hue, short saturation, short lightness) {
    if (IsNeutral(hue, saturation, lightness)) return color;
    BYTE r = static_cast<BYTE>(color >> 16), g = static_cast<BYTE>(color >> 8), b = static_cast<BYTE>(color);
    AdjustRgb(r, g, b, hue, saturation, lightness);
    return (color & 0xFF000000) | (static_cast<DWORD>(r) << 16) | (static_cast<DWORD>(g) << 8) | b;
}

void CRenderEngine::AdjustImageHsl(bool on, TImageData* image, short hue, short saturation, short lightness) {
    if (image == nullptr || !image->useHSL || image->bits == nullptr || image->srcBits == nullptr) return;
    if (image->width <= 0 || image->height <= 0) return;
    const size_t count = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
    ::GdiFlush();
    if (!on || IsNeutral(hue, saturation, lightness)) {
        std::memcpy(image->bits, image->srcBits, count * 4);
        return;
    }
    const BYTE* src = image->srcBits;
    BYTE* dst = image->bits;
    for (size_t i = 0; i < count; ++i, src += 4, dst += 4) {
        const BYTE a = src[3];
        // With alpha 0 there is no colour to recover, and Unpremultiplied would divide by zero.
        if (a == 0) {
            std::memcpy(dst, src, 4);
            continue;
        }
        // The pixels are premultiplied: adjust the colour itself, then
        // weight it by its alpha again.
        BYTE b = Unpremultiplied(src[0], a), g = Unpremultiplied(src[1], a), r = Unpremultiplied(src[2], a);
        AdjustRgb(r, g, b, hue, saturation, lightness);
        dst[0] = Premultiplied(b, a);
        dst[1] = Premultiplied(g, a);
        dst[2] = Premultiplied(r, a);
        dst[3] = a;
    }
}

// Turns black into the nearest other colour, blue 1, and keeps the alpha: 0xFF000000 becomes
// 0xFF000001.
DWORD CRenderEngine::AvoidPureBlack(DWORD color) {
    return (color & 0x00FFFFFF) == 0 ? (color | 1) : color;
}

}  // namespace SkinUI
