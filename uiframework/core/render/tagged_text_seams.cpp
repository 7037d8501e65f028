#include "uiframework/core/render/tagged_text_seams.h"

namespace SkinUI {

TaggedTextSeams& GetTaggedTextSeams() {
    static TaggedTextSeams seams = {&::GetTextExtentExPointW};
    return seams;
}

void ResetTaggedTextSeams() { GetTaggedTextSeams() = TaggedTextSeams{&::GetTextExtentExPointW}; }

}  // namespace SkinUI
