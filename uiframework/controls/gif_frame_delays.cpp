/*
 * Turns the frame-delay property of a GDI+ image into one display time per frame. Read copies the
 * raw property item into a buffer of its own and hands it to Take, which replaces the stored list;
 * DelayMs then looks a frame up there and converts to milliseconds.
 */
#include "uiframework/controls/gif_frame_delays.h"

#include <cstring>

namespace SkinUI {

namespace {

const PROPID kFrameDelayTag = 0x5100;

}  // namespace

void CGifFrameDelays::Read(Gdiplus::Image* image) {
    m_delays.clear();
    if (image == nullptr) return;
    const UINT size = image->GetPropertyItemSize(kFrameDelayTag);
    // GDI+ gives 0 for an image without the property. Any size below one record must stop here, or
    // the unsigned subtraction for held would wrap round.
    if (size < sizeof(Gdiplus::PropertyItem)) return;
    // Whole PropertyItem records, so the item's own fields stay aligned.
    std::vector<Gdiplus::PropertyItem> buffer((size + sizeof(Gdiplus::PropertyItem) - 1) /
                                              sizeof(Gdiplus::PropertyItem));
    Gdiplus::PropertyItem* item = buffer.data();
    if (image->GetPropertyItem(kFrameDelayTag, size, item) != Gdiplus::Ok) return;
    // Never past the bytes the image handed over.
    const UINT held = size - static_cast<UINT>(sizeof(Gdiplus::PropertyItem));
    if (item->length > held) item->length = held;
    Take(item);
}

void CGifFrameDelays::Take(const Gdiplus::PropertyItem* item) {
    m_delays.clear();
    if (item == nullptr || item->id != kFrameDelayTag || item->value == nullptr) return;
    const UINT entries = item->length / sizeof(UINT32);
    m_delays.resize(entries);
    for (UINT i = 0; i < entries; ++i) {
        UINT32 delay = 0;
        // Copied bytewise, since value need not be aligned for a UINT32.
        std::memcpy(&delay, static_cast<const BYTE*>(item->value) + i * sizeof(UINT32), sizeof(delay));
        m_delays[i] = delay;
    }
}

UINT CGifFrameDelays::DelayMs(UINT frame) const {
    const UINT hundredths = frame < m_delays.size() ? m_delays[frame] : 0;
    return hundredths == 0 ? kDefaultDelayMs : hundredths * 10;
}

}  // namespace SkinUI
