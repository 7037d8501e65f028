/*
 * Works out the size a text field asks for from its fixed size, its padding and the metrics of its
 * font.
 */
#include "uiframework/controls/field_desired_size.h"

#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

namespace {

// Room around the text line, split above and below it.
const int kFontSpacing = 6;

}  // namespace

SIZE FieldDesiredSize(const CControlUI& field, bool hasFixedHeight, CPaintManagerUI* manager, int font,
                      const RECT& textPadding) {
    if (hasFixedHeight) return field.GetFixedSize();
    const int padding = textPadding.top + textPadding.bottom;
    // Paddings of 2 and 2 make 4, so 6 is used; a tmHeight of 14 then gives 20. Without a manager
    // or font data the height stays 6.
    SIZE size = {field.GetFixedWidth(), padding > kFontSpacing ? padding : kFontSpacing};
    if (manager != nullptr) {
        const TFontData* data = manager->GetFontData(font);
        if (data != nullptr) size.cy += data->metrics.tmHeight;
    }
    return size;
}

}  // namespace SkinUI
