#pragma once
// The pictures the shadows of this thread hand to UpdateLayeredWindow,
// copied top-down as 0xAARRGGBB with where they were put (the screen does
// not blend layered windows here, so the picture is what tests compare).
#include <windows.h>

#include <cstdint>
#include <vector>

#include "uiframework/core/shadow/shadow.h"

namespace skinuitest {

struct TShadowFrame {
    HWND hwnd;
    POINT position;
    SIZE size;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * size.cx + x]; }
};

inline std::vector<TShadowFrame>& ShadowFrames() {
    static std::vector<TShadowFrame> frames;
    return frames;
}

inline void RecordShadowFrame(HWND hwnd, HDC source, const POINT& position, const SIZE& size) {
    TShadowFrame frame = {hwnd, position, size, {}};
    DIBSECTION dib = {};
    HBITMAP bitmap = static_cast<HBITMAP>(GetCurrentObject(source, OBJ_BITMAP));
    if (GetObjectW(bitmap, sizeof(dib), &dib) == sizeof(dib) && dib.dsBm.bmBits) {
        const int height = dib.dsBm.bmHeight;
        const uint32_t* bits = static_cast<const uint32_t*>(dib.dsBm.bmBits);
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x) frame.pixels.push_back(bits[(height - 1 - y) * dib.dsBm.bmWidth + x]);
    }
    ShadowFrames().push_back(frame);
}

// Records for its lifetime; single-threaded tests only.
class ShadowFrameRecording {
public:
    ShadowFrameRecording() {
        ShadowFrames().clear();
        SkinUI::CShadowUI::SetShadowUpdateRecorder(RecordShadowFrame);
    }
    ~ShadowFrameRecording() { SkinUI::CShadowUI::SetShadowUpdateRecorder(nullptr); }
    ShadowFrameRecording(const ShadowFrameRecording&) = delete;
    ShadowFrameRecording& operator=(const ShadowFrameRecording&) = delete;
    size_t Count() const { return ShadowFrames().size(); }
    const TShadowFrame& Last() const { return ShadowFrames().back(); }
};

}  // namespace skinuitest
