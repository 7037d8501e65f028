#pragma once
// CTextUI: a label for running text (word-wrapped by default) whose tagged
// markup may hold links. The link areas found while painting become
// clickable: the hand cursor over them, and "link" (wParam: the link's
// number, 0 to 7) on a release over one. Only the first eight links of a
// text are kept. Owned by its container; UI thread only.
#include <windows.h>

#include "uiframework/controls/label.h"

namespace SkinUI {

class CTextUI : public CLabelUI {
public:
    static constexpr int kMaxLinks = 8;

    CTextUI();
    ~CTextUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetInputFlags() override;
    void HandleEvent(TControlEvent& event) override;
    SIZE GetDesiredSize(SIZE available) override;
    void PaintText(HDC hDC) override;

    // The links of the last paint.
    int GetLinkCount() const { return m_nLinks; }
    RECT GetLinkRect(int index) const;
    CUIString GetLinkText(int index) const;
    int GetHoveredLink() const { return m_nHoverLink; }

private:
    // The link under the point, -1 when none.
    int LinkAt(POINT pt) const;

    int m_nLinks;
    RECT m_rcLinks[kMaxLinks];
    CUIString m_sLinks[kMaxLinks];
    int m_nHoverLink;
};

}  // namespace SkinUI
