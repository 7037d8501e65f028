// The control's side of the skin's attribute grammar: SetAttribute with
// every key of the base, attribute lists, styles and custom attributes.
#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <cwctype>

#include "uiframework/core/base/framework_log.h"
#include "uiframework/core/base/number_list.h"
#include "uiframework/core/base/text_conversion.h"
#include "uiframework/core/controls/control.h"
#include "uiframework/core/markup/skin_build_scope.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

namespace {

// Attribute keys and keywords match in any letter case, unlike style names, which IsStyleActive
// compares exactly.
bool Is(const wchar_t* name, const wchar_t* key) { return ::_wcsicmp(name, key) == 0; }

// Only "true", in any letter case, switches a flag on; "1", "yes" and an empty value all read as
// false.
bool ReadBool(const wchar_t* value) { return ::_wcsicmp(value, L"true") == 0; }

// Reads the leading digits and ignores what follows, so "12px" gives 12, while text that starts
// with no number gives 0.
int ReadInt(const wchar_t* value) { return static_cast<int>(std::wcstol(value, nullptr, 10)); }

// Border colours take no blanks in front: " #FF0000" is no colour.
DWORD ReadStrictColor(const wchar_t* value) {
    if (*value == L'#') ++value;
    // wcstoul would itself skip blanks and accept a sign, so the first character is tested here.
    // Text that fails gives 0, which the setters take as no colour; "#FFFF0000" gives 0xFFFF0000.
    if (!std::iswxdigit(*value)) return 0;
    return static_cast<DWORD>(std::wcstoul(value, nullptr, 16));
}

// Up to four fractions, read as ReadNumberList reads integers: each starts
// one character after the previous one stopped, and the text's end ends it.
void ReadFractions(const wchar_t* text, double values[4]) {
    // Fractions the text leaves out stay 0: "0.5,0.25" gives 0.5, 0.25, 0, 0.
    for (int i = 0; i < 4; ++i) values[i] = 0;
    const wchar_t* p = text;
    for (int i = 0; i < 4 && *p != 0; ++i) {
        wchar_t* end = nullptr;
        values[i] = std::wcstod(p, &end);
        p = end;
        if (*p == 0) break;
        // Steps over one separator, whatever character it is. It also guarantees progress where
        // wcstod read nothing and left end at p; such a spot uses up one of the four places with a
        // 0.
        ++p;
    }
}

// Applies the words from left to right on top of the bits passed in. Each axis holds at most one
// choice, so setting one bit clears its opposite: starting from FloatAlignCenter (0x1),
// "right,vcenter" gives 0x2 and then 0x6. Unknown words change nothing.
UINT ReadFloatAlign(const wchar_t* value, UINT bits) {
    const wchar_t* p = value;
    while (*p != 0) {
        while (*p == L',' || *p == L' ') ++p;
        const wchar_t* start = p;
        while (*p != 0 && *p != L',' && *p != L' ') ++p;
        const CUIString word(start, static_cast<int>(p - start));
        // A word is empty only when the text is used up, after trailing separators or in text made
        // up of separators alone.
        if (word.IsEmpty()) break;
        // Clears the bits passed in as well, yet later words still count: "null,right" leaves just
        // FloatAlignRight.
        if (word.CompareNoCase(L"null") == 0) {
            bits = 0;
        } else if (word.CompareNoCase(L"left") == 0) {
            bits &= ~(FloatAlignCenter | FloatAlignRight);
        } else if (word.CompareNoCase(L"center") == 0) {
            bits = (bits | FloatAlignCenter) & ~FloatAlignRight;
        } else if (word.CompareNoCase(L"right") == 0) {
            bits = (bits | FloatAlignRight) & ~FloatAlignCenter;
        } else if (word.CompareNoCase(L"top") == 0) {
            bits &= ~(FloatAlignVCenter | FloatAlignBottom);
        } else if (word.CompareNoCase(L"vcenter") == 0) {
            bits = (bits | FloatAlignVCenter) & ~FloatAlignBottom;
        } else if (word.CompareNoCase(L"bottom") == 0) {
            bits = (bits | FloatAlignBottom) & ~FloatAlignVCenter;
        }
    }
    return bits;
}

struct TCursorName {
    const wchar_t* name;
    WORD id;
};

// The IDC_* ids as plain numbers (the headers define them as pointers).
const TCursorName kCursorNames[] = {
    {L"arrow", 32512},    {L"ibeam", 32513},    {L"wait", 32514},   {L"cross", 32515},  {L"uparrow", 32516},
    {L"size", 32640},     {L"icon", 32641},     {L"sizenwse", 32642}, {L"sizenesw", 32643},
    {L"sizewe", 32644},   {L"sizens", 32645},   {L"sizeall", 32646}, {L"no", 32648},    {L"hand", 32649},
};

// Says once in the log that lists were cut: a skin may give one long list
// to thousands of controls.
void ReportLongList() {
    static std::atomic<bool> reported(false);
    // exchange hands back the previous value, so exactly one caller in the life of the process
    // sees false and writes the line, even if several threads arrive together.
    if (reported.exchange(true)) return;
    FrameworkLog::Write(g_frameworkLog, 1, "[ERROR] Attribute list of more than %d pairs: the rest is not applied",
                        static_cast<int>(CControlUI::kMaxListPairs));
}

// Applies name="value" pairs. Pairs are separated by exactly one blank or
// comma; the first defect ends the list with the pairs before it applied.
// Every pair may become a custom attribute of the control, so a list applies
// no more pairs than an element may carry attributes.
void ApplyPairs(CControlUI* control, const wchar_t* list) {
    // The text is edited and then walked by pointer while attributes are being applied, so the
    // loop works on its own copy and not on the caller's string.
    CUIString copy(list);
    // Lets a list sit inside a quoted attribute: width=&quot;10&quot; becomes width="10". As this
    // happens before the pairs are split, a value cannot contain a quote, because the first one
    // ends it.
    copy.Replace(L"&quot;", L"\"");
    const wchar_t* p = copy.GetData();
    int pairs = 0;
    while (*p != 0) {
        // The count is compared before it is raised: pairs 1 to 64 see 0 to 63, and a 65th sees 64
        // and stops. A list of exactly 64 pairs leaves the loop first and logs nothing.
        if (pairs++ == CControlUI::kMaxListPairs) {
            ReportLongList();
            return;
        }
        const wchar_t* nameStart = p;
        while (*p != 0 && *p != L'=') ++p;
        // Names are not trimmed, so a blank before the equals sign becomes part of the name, which
        // then matches no key of the base.
        const CUIString name(nameStart, static_cast<int>(p - nameStart));
        if (*p++ != L'=') return;
        if (*p++ != L'"') return;
        const wchar_t* valueStart = p;
        while (*p != 0 && *p != L'"') ++p;
        const CUIString value(valueStart, static_cast<int>(p - valueStart));
        if (*p++ != L'"') return;
        // May come back into this function for a nested list or style. Each nested list counts its
        // own pairs, while the style budget is shared.
        control->SetAttribute(name.GetData(), value.GetData());
        if (*p == 0) return;
        if (*p != L' ' && *p != L',') return;
        ++p;
        // A second separator ends the list, so a="1", b="2" with both comma and blank applies only
        // a.
        if (*p == L' ' || *p == L',') return;
    }
}

}  // namespace

bool CControlUI::IsStyleActive(const wchar_t* name) const {
    // Walks from the innermost style to the outermost; FindApplicableStyle keeps this chain at no
    // more than kMaxStyleNesting frames.
    for (const TStyleFrame* frame = m_pActiveStyles; frame != nullptr; frame = frame->outer)
        if (::wcscmp(frame->name, name) == 0) return true;
    return false;
}

const wchar_t* CControlUI::FindApplicableStyle(const wchar_t* value) const {
    if (m_pManager == nullptr || value == nullptr || *value == 0) return nullptr;
    const wchar_t* list = m_pManager->GetStyle(value);
    // A style that meets its own name gets no list, which breaks the cycle: inside style "a", the
    // pair text="a" sets the text to "a".
    if (list == nullptr || IsStyleActive(value)) return nullptr;
    const TStyleFrame* outer = m_pActiveStyles;
    // The bounds concern only styles inside styles, so with no active frame they are not tested.
    // The outermost style counts as depth 1 and as the first expansion, which leaves room for 255
    // nested ones.
    if (outer != nullptr &&
        (outer->depth >= kMaxStyleNesting || outer->budget->expansions >= kMaxStyleExpansions)) {
        // The flag lives in the shared budget, so one outermost application logs at most one line
        // however many names it refuses.
        if (!outer->budget->reported) {
            outer->budget->reported = true;
            FrameworkLog::Write(g_frameworkLog, 1,
                                "[ERROR] Style %s read as a value: styles nest deeper than %d or expand more than %d",
                                WideToAnsi(value).c_str(), static_cast<int>(kMaxStyleNesting),
                                static_cast<int>(kMaxStyleExpansions));
        }
        return nullptr;
    }
    // A skin being built may expand only so many styles in all: a style
    // that expands hundreds of others may be given to thousands of controls.
    if (!CSkinBuildScope::TakeWork(CSkinBuildScope::kStyleExpansion, value)) return nullptr;
    // The build's allowance is asked last, so values that name no style or were refused above do
    // not reach it. Callers should look up a style only when they apply it at once, as both do
    // here.
    return list;
}

// Pushes a frame for the style, applies its list and pops the frame. The caller must already have
// the list from FindApplicableStyle, since no bound is checked here.
void CControlUI::ApplyStyle(const wchar_t* name, const wchar_t* list) {
    // The name is copied: the value it came from may live in a list that a
    // nested attribute replaces.
    const CUIString ownName(name);
    TStyleBudget outermostBudget;
    // A nested style charges the budget of the outermost one, so the whole tree of expansions is
    // counted together; only an outermost style uses its own local budget.
    TStyleBudget* budget = m_pActiveStyles != nullptr ? m_pActiveStyles->budget : &outermostBudget;
    ++budget->expansions;
    const TStyleFrame frame = {ownName.GetData(), m_pActiveStyles,
                               m_pActiveStyles != nullptr ? m_pActiveStyles->depth + 1 : 1, budget};
    m_pActiveStyles = &frame;
    ApplyAttributeList(list);
    // The frame and the name it points to die with this call, so the chain must be restored on
    // every way out; an early return added above would leave m_pActiveStyles dangling.
    m_pActiveStyles = frame.outer;
}

void CControlUI::ApplyAttributeList(const wchar_t* list) {
    if (list == nullptr) return;
    // ApplyStyle also passes its list through here, so a style whose entire list is another
    // style's name acts as an alias. A refused name falls through to ApplyPairs, where text
    // without an equals sign applies nothing.
    if (const wchar_t* style = FindApplicableStyle(list)) {
        ApplyStyle(list, style);
        return;
    }
    ApplyPairs(this, list);
}

void CControlUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (name == nullptr) return;
    if (value == nullptr) value = L"";
    // The value is tested before the key, so a value that names an applicable style applies that
    // whole style and the key is ignored: text="btn" sets no text if "btn" is registered. Without
    // a manager, values are read plainly.
    if (const wchar_t* style = FindApplicableStyle(value)) {
        ApplyStyle(value, style);
        return;
    }

    if (Is(name, L"innerstyle")) {
        ApplyAttributeList(value);
    } else if (Is(name, L"pos")) {
        const RECT rc = ReadRectList(value);
        // A negative left or top makes the opposite edge the anchor. "10,20,110,50" gives position
        // 10,20 and size 100 by 30; "-110,20,-10,50" gives x = -10 with the same size.
        const SIZE xy = {rc.left >= 0 ? rc.left : rc.right, rc.top >= 0 ? rc.top : rc.bottom};
        SetFixedXY(xy);
        // The absolute value keeps the size positive when the edges are given in reverse order.
        SetFixedWidth(std::abs(static_cast<int>(rc.right - rc.left)));
        SetFixedHeight(std::abs(static_cast<int>(rc.bottom - rc.top)));
    } else if (Is(name, L"float")) {
        // The comma decides the meaning: with one, the value is a list of fractions and also turns
        // floating on; without one, it is a flag, so "0.5" alone turns floating off.
        if (::wcschr(value, L',') == nullptr) {
            SetFloat(ReadBool(value));
        } else {
            double fractions[4];
            ReadFractions(value, fractions);
            TPercentInfo percent;
            percent.left = fractions[0];
            percent.top = fractions[1];
            percent.right = fractions[2];
            percent.bottom = fractions[3];
            SetFloatPercent(percent);
            SetFloat(true);
        }
    } else if (Is(name, L"floatalign")) {
        // Starts from the current alignment, so separate attributes add up: "right" followed by
        // "bottom" gives 0x2 | 0x8 = 0xA.
        SetFloatAlign(ReadFloatAlign(value, GetFloatAlign()));
    } else if (Is(name, L"padding")) {
        SetPadding(ReadRectList(value));
    } else if (Is(name, L"gradient")) {
        SetGradient(value);
    } else if (Is(name, L"bkcolor") || Is(name, L"bkcolor1")) {
        SetBkColor(ReadColorValue(value));
    } else if (Is(name, L"bkcolor2")) {
        SetBkColor2(ReadColorValue(value));
    } else if (Is(name, L"bkcolor3")) {
        SetBkColor3(ReadColorValue(value));
    } else if (Is(name, L"forecolor")) {
        SetForeColor(ReadColorValue(value));
    } else if (Is(name, L"bordercolor")) {
        SetBorderColor(ReadStrictColor(value));
    } else if (Is(name, L"focusbordercolor")) {
        SetFocusBorderColor(ReadStrictColor(value));
    } else if (Is(name, L"colorhsl")) {
        SetColorHsl(ReadBool(value));
    } else if (Is(name, L"bordersize")) {
        long sides[4];
        // One number sets the uniform size and clears the per-side sizes, so earlier ones do not
        // linger. Several numbers go to left, top, right and bottom and leave the uniform size as
        // it was.
        if (ReadNumberList(value, sides, 4) <= 1) {
            SetBorderSize(static_cast<int>(sides[0]));
            SetBorderSizes(RECT{0, 0, 0, 0});
        } else {
            SetBorderSizes(RECT{sides[0], sides[1], sides[2], sides[3]});
        }
    } else if (Is(name, L"leftbordersize")) {
        SetLeftBorderSize(ReadInt(value));
    } else if (Is(name, L"topbordersize")) {
        SetTopBorderSize(ReadInt(value));
    } else if (Is(name, L"rightbordersize")) {
        SetRightBorderSize(ReadInt(value));
    } else if (Is(name, L"bottombordersize")) {
        SetBottomBorderSize(ReadInt(value));
    } else if (Is(name, L"borderstyle")) {
        SetBorderStyle(ReadInt(value));
    } else if (Is(name, L"borderround")) {
        SetBorderRound(ReadSizeList(value));
    } else if (Is(name, L"bkimage")) {
        SetBkImage(value);
    } else if (Is(name, L"foreimage")) {
        SetForeImage(value);
    } else if (Is(name, L"width")) {
        SetFixedWidth(ReadInt(value));
    } else if (Is(name, L"height")) {
        SetFixedHeight(ReadInt(value));
    } else if (Is(name, L"minwidth")) {
        SetMinWidth(ReadInt(value));
    } else if (Is(name, L"minheight")) {
        SetMinHeight(ReadInt(value));
    } else if (Is(name, L"maxwidth")) {
        SetMaxWidth(ReadInt(value));
    } else if (Is(name, L"maxheight")) {
        SetMaxHeight(ReadInt(value));
    } else if (Is(name, L"name")) {
        SetName(value);
    } else if (Is(name, L"drag")) {
        SetDragEnabled(ReadBool(value));
    } else if (Is(name, L"drop")) {
        SetDropEnabled(ReadBool(value));
    } else if (Is(name, L"resourcetext")) {
        SetResourceText(ReadBool(value));
    } else if (Is(name, L"richevent")) {
        SetRichEvent(ReadBool(value));
    } else if (Is(name, L"text")) {
        SetText(value);
    } else if (Is(name, L"tooltip")) {
        SetToolTip(value);
    } else if (Is(name, L"userdata")) {
        SetUserData(value);
    } else if (Is(name, L"enabled")) {
        SetEnabled(ReadBool(value));
    } else if (Is(name, L"mouse")) {
        SetMouseEnabled(ReadBool(value));
    } else if (Is(name, L"keyboard")) {
        SetKeyboardEnabled(ReadBool(value));
    } else if (Is(name, L"visible")) {
        SetVisible(ReadBool(value));
    } else if (Is(name, L"shortcut")) {
        // Only the first character counts, so "Save" gives S; an empty value passes the
        // terminating 0.
        SetShortcut(value[0]);
    } else if (Is(name, L"menu")) {
        SetContextMenuEnabled(ReadBool(value));
    } else if (Is(name, L"cursor")) {
        // A word missing from the table leaves the cursor unchanged.
        for (const TCursorName& cursor : kCursorNames) {
            if (Is(value, cursor.name)) {
                SetCursor(cursor.id);
                break;
            }
        }
    } else if (Is(name, L"virtualwnd")) {
        SetVirtualWnd(value);
    } else {
        // A key not matched above is kept as a custom attribute without any report, so a misspelt
        // key ends up here too.
        AddCustomAttribute(name, value);
    }
}

void CControlUI::AddCustomAttribute(const wchar_t* name, const wchar_t* value) {
    if (name == nullptr || *name == 0 || value == nullptr || *value == 0) return;
    if (m_mCustomAttributes.GetSize() >= kMaxCustomAttributes) return;
    // Tested before the allocation, so the first value stays and no string is created for a
    // repeated name.
    if (m_mCustomAttributes.FindIfAny(name) != nullptr) return;
    // The map holds plain pointers, so the control owns each string until
    // RemoveAllCustomAttributes deletes it.
    m_mCustomAttributes.Set(name, new CUIString(value));
}

// The pointer returned belongs to the stored string and must not be used after
// RemoveAllCustomAttributes.
const wchar_t* CControlUI::GetCustomAttribute(const wchar_t* name) const {
    if (name == nullptr || *name == 0) return nullptr;
    const CUIString* value = static_cast<const CUIString*>(m_mCustomAttributes.FindIfAny(name));
    return value != nullptr ? value->GetData() : nullptr;
}

// One walk over the map: counting to each entry again from the map's start
// would cost the square of the entries.
void CControlUI::RemoveAllCustomAttributes() {
    m_mCustomAttributes.Walk([](const wchar_t*, void* value) {
        // The cast back to CUIString is needed for its destructor to run; deleting through void*
        // would be undefined.
        delete static_cast<CUIString*>(value);
        return false;
    });
    // After the walk the entries point to deleted strings, so nothing may read the map between the
    // walk and this call.
    m_mCustomAttributes.Resize(83);
}

}  // namespace SkinUI
