// The image description grammar: a bare file name, or key='value' pairs.
#include "uiframework/core/base/dpi_scaler.h"
#include "uiframework/core/base/number_list.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

#include <cwchar>

namespace SkinUI {
namespace {

// Control characters up to the space count as blank, but the terminator does not, so the skipping
// loops stop at the end of the text.
inline bool IsBlank(wchar_t ch) { return ch != 0 && ch <= L' '; }

bool IsTrue(const CUIString& value) { return value.CompareNoCase(L"true") == 0; }

// A null scaler leaves the numbers as they were written.
RECT ScaledRect(const RECT& rc, const CDpiScaler* scaler) {
    if (scaler == nullptr) return rc;
    return scaler->ScaleRect(rc.left, rc.top, rc.right, rc.bottom);
}

// Corners and padding are four widths, not a rectangle: each is scaled.
RECT ScaledWidths(const RECT& rc, const CDpiScaler* scaler) {
    if (scaler == nullptr) return rc;
    RECT out = {scaler->Scale(rc.left), scaler->Scale(rc.top), scaler->Scale(rc.right), scaler->Scale(rc.bottom)};
    return out;
}

// Sets the one field that the key names. Unknown keys are ignored, and a key given twice keeps its
// last value. Keys are compared as they are written, while the flags accept "true" in any case.
void ApplyPair(TImageDesc& desc, const CUIString& key, const CUIString& value, const CDpiScaler* scaler) {
    const wchar_t* text = value.GetData();
    if (key == L"file" || key == L"res") {
        desc.imageName = value;
    } else if (key == L"restype") {
        desc.resType = value;
    } else if (key == L"dest") {
        desc.dest = ScaledRect(ReadRectList(text), scaler);
    } else if (key == L"source") {
        desc.source = ScaledRect(ReadRectList(text), scaler);
    } else if (key == L"corner") {
        desc.corner = ScaledWidths(ReadRectList(text), scaler);
    } else if (key == L"mask") {
        desc.mask = ReadColorValue(text);
    } else if (key == L"fade") {
        const long fade = std::wcstol(text, nullptr, 10);
        // Clamped before the cast, which would otherwise wrap: "300" becomes 255 instead of 44,
        // and "-5" becomes 0. Text without a number also reads as 0.
        desc.fade = static_cast<BYTE>(fade < 0 ? 0 : (fade > 255 ? 255 : fade));
    } else if (key == L"hole") {
        desc.hole = IsTrue(value);
    } else if (key == L"xtiled") {
        desc.tiledX = IsTrue(value);
    } else if (key == L"ytiled") {
        desc.tiledY = IsTrue(value);
    } else if (key == L"hsl") {
        desc.hsl = IsTrue(value);
    } else if (key == L"size") {
        desc.size = CUISize(ReadSizeList(text));
    } else if (key == L"align") {
        desc.align = value;
    } else if (key == L"padding") {
        desc.padding = ScaledWidths(ReadRectList(text), scaler);
    }
}

// Reads pairs until the text ends or deviates from the grammar; the pairs
// read before that stay applied.
void ScanPairs(TImageDesc& desc, const wchar_t* text, const CDpiScaler* scaler) {
    if (text == nullptr) return;
    const wchar_t* p = text;
    for (;;) {
        while (IsBlank(*p)) ++p;
        const wchar_t* keyStart = p;
        while (*p != 0 && *p != L'=' && !IsBlank(*p)) ++p;
        const CUIString key(keyStart, static_cast<int>(p - keyStart));
        while (IsBlank(*p)) ++p;
        // A bare file name leaves here: "button.png" has no equals sign, so nothing is applied and
        // imageName stays the whole text.
        if (*p != L'=') return;
        ++p;
        while (IsBlank(*p)) ++p;
        if (*p != L'\'') return;
        ++p;
        const wchar_t* valueStart = p;
        while (*p != 0 && *p != L'\'') ++p;
        // A value without its closing quote is dropped, not applied in part.
        if (*p != L'\'') return;
        const CUIString value(valueStart, static_cast<int>(p - valueStart));
        ++p;
        // An empty value leaves the field as it was, so a modifier cannot clear what the
        // description has set.
        if (!value.IsEmpty()) ApplyPair(desc, key, value, scaler);
        // Another pair is read only if a space follows the closing quote directly. In
        // "file='a.png',fade='90'" the comma ends the scan and fade stays 255.
        if (*p != L' ') return;
        ++p;
    }
}

}  // namespace

TImageDesc::TImageDesc() { Clear(); }

// The defaults mean "not given" to the drawing code: an all-zero dest is the whole item, an
// all-zero source the whole image, and a fade of 255 leaves the image at full strength.
void TImageDesc::Clear() {
    description.Empty();
    modifier.Empty();
    imageName.Empty();
    resType.Empty();
    dest = RECT();
    source = RECT();
    corner = RECT();
    mask = 0;
    fade = 255;
    hole = false;
    tiledX = false;
    tiledY = false;
    hsl = false;
    size = CUISize();
    padding = RECT();
    align.Empty();
}

// Fills the record from the description and then the modifier, so the modifier wins where both
// give a key. Neither text may point into this object's own strings, because Clear empties them
// before they are read.
void TImageDesc::ParseScaled(const wchar_t* descriptionText, const wchar_t* modifierText, const CDpiScaler* scaler) {
    Clear();
    description = descriptionText;
    modifier = modifierText;
    // The whole description serves as the name until a file or res pair replaces it.
    imageName = description;
    ScanPairs(*this, descriptionText, scaler);
    ScanPairs(*this, modifierText, scaler);
    // Done after both scans, since the modifier may have changed the name. At a scale of 100 the
    // plain name is kept.
    if (scaler != nullptr && scaler->GetScale() != 100) {
        // Every dot, so "skin.v2.png" at 150 becomes "skin@150.v2@150.png".
        CUIString scaledDot;
        scaledDot.Format(L"@%d.", scaler->GetScale());
        imageName.Replace(L".", scaledDot.GetData());
    }
}

// Takes the scale from the manager; without a manager nothing is scaled.
void TImageDesc::Parse(const wchar_t* descriptionText, const wchar_t* modifierText, CPaintManagerUI* manager) {
    ParseScaled(descriptionText, modifierText, manager != nullptr ? manager->GetDpiScaler() : nullptr);
}

}  // namespace SkinUI
