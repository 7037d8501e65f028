// The animated image: loading its frames, stepping them on the timer and
// drawing the current one.
#include "uiframework/controls/gif_anim.h"

#include <cwchar>

#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/gdiplus_api.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

// Letter case is ignored and other text, "1" included, reads as false. The value must not be null.
bool ReadBool(const wchar_t* value) { return ::_wcsicmp(value, L"true") == 0; }

}  // namespace

CGifAnimUI::CGifAnimUI()
    : m_pGifImage(nullptr),
      m_nFrameCount(0),
      m_nFramePosition(0),
      m_bAutoPlay(true),
      m_bAutoSize(false),
      m_bPlaying(false) {}

// The timer is killed before the image is freed, so that no tick is left for a control that is
// gone.
CGifAnimUI::~CGifAnimUI() {
    if (m_pManager != nullptr) m_pManager->KillTimer(this, kTimerId);
    FreeImage();
}

const wchar_t* CGifAnimUI::GetClass() const { return L"GifAnimUI"; }

void* CGifAnimUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && ::_wcsicmp(name, L"GifAnim") == 0) return static_cast<CGifAnimUI*>(this);
    return CControlUI::GetInterface(name);
}

// Besides the image this clears the frame count, which makes HandleEvent ignore a late tick, and
// the null pointer lets LoadFrames load again.
void CGifAnimUI::FreeImage() {
    delete m_pGifImage;
    m_pGifImage = nullptr;
    m_delays.Clear();
    m_nFrameCount = 0;
    m_nFramePosition = 0;
}

// Does nothing while an image is held. After a failed load the pointer stays null, so the next
// paint that touches the control tries again.
void CGifAnimUI::LoadFrames() {
    if (m_pGifImage != nullptr) return;
    m_pGifImage = CRenderEngine::LoadGdiplusImage(m_sBkImage.GetData());
    if (m_pGifImage == nullptr) return;
    const UINT dimensions = m_pGifImage->GetFrameDimensionsCount();
    GUID first = GUID_NULL;
    if (dimensions > 0 && m_pGifImage->GetFrameDimensionsList(&first, 1) == Gdiplus::Ok) {
        m_nFrameCount = m_pGifImage->GetFrameCount(&first);
    }
    // An image whose frames cannot be counted is treated as a still: one frame, no delays read and
    // no timer.
    if (m_nFrameCount == 0) m_nFrameCount = 1;
    if (m_nFrameCount > 1) m_delays.Read(m_pGifImage);
    if (m_bAutoSize) {
        SetFixedWidth(static_cast<int>(m_pGifImage->GetWidth()));
        SetFixedHeight(static_cast<int>(m_pGifImage->GetHeight()));
    }
    if (m_bAutoPlay) PlayGif();
}

void CGifAnimUI::OnInit() {
    CControlUI::OnInit();
    LoadFrames();
}

void CGifAnimUI::PlayGif() {
    if (m_bPlaying || m_pGifImage == nullptr || m_nFrameCount < 2 || m_pManager == nullptr) return;
    // Takes the timer's own result, so a timer that could not be set leaves the control stopped
    // and PlayGif can be called again.
    m_bPlaying = m_pManager->SetTimer(this, kTimerId, m_delays.DelayMs(m_nFramePosition));
}

void CGifAnimUI::StopGif() {
    if (!m_bPlaying) return;
    if (m_pManager != nullptr) m_pManager->KillTimer(this, kTimerId);
    m_nFramePosition = 0;
    Invalidate();
    m_bPlaying = false;
}

// Showing the control plays the image whatever the autoplay setting says; that setting only counts
// when LoadFrames loads an image.
void CGifAnimUI::SetVisible(bool visible) {
    CControlUI::SetVisible(visible);
    if (visible) {
        PlayGif();
    } else {
        StopGif();
    }
}

void CGifAnimUI::HandleEvent(TControlEvent& event) {
    if (event.type != EventTimer || event.wParam != kTimerId || m_pManager == nullptr || m_nFrameCount == 0) return;
    // Each frame has its own delay, so the timer is set anew on every tick with the delay of the
    // frame just reached. With 3 frames the position runs 0, 1, 2 and back to 0.
    m_pManager->KillTimer(this, kTimerId);
    Invalidate();
    m_nFramePosition = (m_nFramePosition + 1) % m_nFrameCount;
    m_pManager->SetTimer(this, kTimerId, m_delays.DelayMs(m_nFramePosition));
}

void CGifAnimUI::SetBkImage(const wchar_t* name) {
    // Setting the same name again keeps the image and its position. A new name only drops the old
    // image here; the next paint loads the new one and, with autoplay, starts it.
    if (name == nullptr || m_sBkImage == name) return;
    m_sBkImage = name;
    // Must come before FreeImage, so that the old image's timer is stopped and m_bPlaying is
    // cleared; PlayGif would otherwise return early for the new image.
    StopGif();
    FreeImage();
    Invalidate();
}

void CGifAnimUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (::_wcsicmp(name, L"bkimage") == 0) {
        SetBkImage(value);
    } else if (::_wcsicmp(name, L"autoplay") == 0) {
        SetAutoPlay(ReadBool(value));
    } else if (::_wcsicmp(name, L"autosize") == 0) {
        SetAutoSize(ReadBool(value));
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

bool CGifAnimUI::PaintContent(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) {
    (void)stopControl;
    RECT visible;
    // A paint that misses the control ends here, before an image is loaded for it.
    if (!::IntersectRect(&visible, &rcPaint, &m_rcItem)) return true;
    if (m_pGifImage == nullptr) LoadFrames();
    if (m_pGifImage == nullptr) return true;
    // The current frame is selected before it is drawn, so that each frame
    // shows for its own delay and a rewound animation starts on frame 0.
    if (m_nFrameCount > 1) {
        // SelectActiveFrame takes a pointer to a GUID that is not const, hence the local copy.
        GUID time = Gdiplus::FrameDimensionTime;
        m_pGifImage->SelectActiveFrame(&time, m_nFramePosition);
    }
    Gdiplus::Graphics graphics(hDC);
    graphics.DrawImage(m_pGifImage, static_cast<INT>(m_rcItem.left), static_cast<INT>(m_rcItem.top),
                       static_cast<INT>(m_rcItem.right - m_rcItem.left),
                       static_cast<INT>(m_rcItem.bottom - m_rcItem.top));
    return true;
}

}  // namespace SkinUI
