#pragma once
// CListHeaderUI: the row of column headers above a list's body. Its items
// are laid out from left to right at their own widths, stretching items
// sharing what is left; with "scaleheader" each item takes its "scale"
// percentage of the header's width instead. Items keep their widths when
// together they are wider than the header: the body then scrolls them
// sideways with the rows. Owned by the list; UI thread only.
#include "uiframework/core/controls/horizontal_layout.h"

namespace SkinUI {

class CListHeaderUI : public CHorizontalLayoutUI {
public:
    CListHeaderUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    // The sum of the items' widths (at least the available width) by the
    // tallest item, at least a line of the default font.
    SIZE GetDesiredSize(SIZE available) override;

    bool IsScaleHeader() const { return m_bIsScaleHeader; }
    void SetScaleHeader(bool scale);

private:
    // An item's width when the header scales: its percentage of the header's
    // width less the list's vertical bar; 0 lets it stretch.
    int ScaledWidth(CControlUI* item) const;

    bool m_bIsScaleHeader;
};

}  // namespace SkinUI
