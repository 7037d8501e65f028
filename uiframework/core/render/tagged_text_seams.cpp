/*
 * Keeps one process-wide table of two GDI function pointers, which callers can replace through the
 * returned reference.
 */
#include "uiframework/core/render/tagged_text_seams.h"

namespace SkinUI {

TaggedTextSeams& GetTaggedTextSeams() {
    static TaggedTextSeams seams = {&::GetTextExtentExPointW, &::SelectObject};
    return seams;
}

void ResetTaggedTextSeams() { GetTaggedTextSeams() = TaggedTextSeams{&::GetTextExtentExPointW, &::SelectObject}; }

}  // namespace SkinUI
