#pragma once
// CTileLayoutUI: places its children in a grid of equal cells, row by row.
// The column count comes from the item width ("itemsize") when one is set,
// else from "columns"; each row is as high as its tallest child.
#include "uiframework/core/controls/container.h"

namespace SkinUI {

class CTileLayoutUI : public CContainerUI {
public:
    CTileLayoutUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;

    SIZE GetItemSize() const;  // scaled
    void SetItemSize(SIZE size);
    int GetColumns() const { return m_nColumns; }
    void SetColumns(int columns);  // ignored unless > 0

protected:
    SIZE m_szItem;
    int m_nColumns;
};

}  // namespace SkinUI
