#pragma once
// The pictures the shadows of this thread hand to UpdateLayeredWindow,
// copied top-down as 0xAARRGGBB with where they were put (the screen does
// not blend layered windows here, so the picture is what tests compare).
#include <windows.h>

#include <cstdint>
#include <vector>

#include "tests/uiframework/support/window_capture.h"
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
    TShadowFrame frame = {hwnd, position, size, SelectedDibPixels(source, size)};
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
