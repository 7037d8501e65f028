#pragma once
// CGifAnimUI: plays an animated image (GIF) of the skin through GDI+. It
// loads the image "bkimage" names, reads its frame count and frame delays,
// and steps through the frames on its timer (100), each frame shown for its
// own delay. Hiding the control stops it and rewinds it to the first frame;
// showing it plays again. It draws only the image, stretched over the
// control. Owned by its container; UI thread only.
#include <windows.h>

#include "uiframework/controls/gif_frame_delays.h"
#include "uiframework/core/controls/control.h"

namespace Gdiplus {
class Image;
}

namespace SkinUI {

class CGifAnimUI : public CControlUI {
public:
    static constexpr UINT kTimerId = 100;

    CGifAnimUI();
    ~CGifAnimUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void SetVisible(bool visible = true) override;
    void OnInit() override;
    void HandleEvent(TControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    bool PaintContent(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) override;

    // Starts the timer: nothing while playing, without an image or with a
    // single frame.
    void PlayGif();
    // Stops and rewinds to the first frame.
    void StopGif();

    void SetBkImage(const wchar_t* name);
    void SetAutoPlay(bool autoPlay) { m_bAutoPlay = autoPlay; }
    bool IsAutoPlay() const { return m_bAutoPlay; }
    void SetAutoSize(bool autoSize) { m_bAutoSize = autoSize; }
    bool IsAutoSize() const { return m_bAutoSize; }

    bool IsPlaying() const { return m_bPlaying; }
    UINT GetFrameCount() const { return m_nFrameCount; }
    UINT GetCurrentFrame() const { return m_nFramePosition; }
    // The display time of a frame.
    UINT GetFrameDelayMs(UINT frame) const { return m_delays.DelayMs(frame); }

private:
    void LoadFrames();
    void FreeImage();

    Gdiplus::Image* m_pGifImage;
    UINT m_nFrameCount;
    UINT m_nFramePosition;
    CGifFrameDelays m_delays;
    CUIString m_sBkImage;
    bool m_bAutoPlay;
    bool m_bAutoSize;
    bool m_bPlaying;
};

}  // namespace SkinUI
