#pragma once
// Repainting a control that sits inside a scrolling container: only the part
// of it that shows through the parent's client area (inside the inset, beside
// the visible scroll bars) and every further ancestor is invalidated, so a
// row scrolled out of view repaints nothing.
namespace SkinUI {

class CControlUI;

void InvalidateClipped(CControlUI* control);

}  // namespace SkinUI
