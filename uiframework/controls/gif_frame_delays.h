#pragma once
// The display times of an animated image's frames, read from the image's
// frame-delay property (one 32-bit value per frame, in hundredths of a
// second). The property may hold fewer entries than the image has frames:
// only what it holds is read, and a frame without an entry, or with a delay
// of 0, shows for the default 100 ms.
#include <windows.h>

#include <vector>

#include "uiframework/core/render/gdiplus_api.h"

namespace SkinUI {

class CGifFrameDelays {
public:
    static constexpr UINT kDefaultDelayMs = 100;

    // Reads the image's property; no entries when it has none.
    void Read(Gdiplus::Image* image);
    // Takes the entries a property item holds (none for a null item or
    // another property).
    void Take(const Gdiplus::PropertyItem* item);
    void Clear() { m_delays.clear(); }

    UINT Count() const { return static_cast<UINT>(m_delays.size()); }
    UINT DelayMs(UINT frame) const;

private:
    std::vector<UINT> m_delays;  // hundredths of a second
};

}  // namespace SkinUI
