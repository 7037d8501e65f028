// The option: selection, groups, attributes and the selected look.
#include "uiframework/controls/option.h"

#include <cstdlib>
#include <cwchar>

#include "uiframework/core/base/number_list.h"
#include "uiframework/core/base/ui_ptr_array.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

bool Is(const wchar_t* name, const wchar_t* key) { return ::_wcsicmp(name, key) == 0; }
// Any value other than "true", in whatever case, reads as false.
bool ReadBool(const wchar_t* value) { return ::_wcsicmp(value, L"true") == 0; }
// Reading stops at the first character that is not part of the number: "12px" gives 12, and text
// without a leading number gives 0.
int ReadInt(const wchar_t* value) { return static_cast<int>(std::wcstol(value, nullptr, 10)); }

}  // namespace

COptionUI::COptionUI()
    : m_bSelected(false),
      m_iSelectedFont(-1),
      m_dwSelectedBkColor(0),
      m_dwSelectedTextColor(0),
      m_nSelectedStateCount(0),
      m_pGroupManager(nullptr) {}

// The manager's group list holds a bare pointer to this option, so it must be taken out before the
// object goes.
COptionUI::~COptionUI() { LeaveGroup(); }

void COptionUI::JoinGroup() {
    // Joining needs both a manager and a name, which may arrive in either order. SetGroup and
    // SetManager each try, and the call that completes the pair does the work.
    if (m_pManager == nullptr || m_sGroupName.IsEmpty()) return;
    if (m_pGroupManager != nullptr && m_pGroupManager != m_pManager) LeaveGroup();
    m_pManager->AddOptionGroup(m_sGroupName.GetData(), this);
    m_pGroupManager = m_pManager;
}

void COptionUI::LeaveGroup() {
    if (m_pGroupManager == nullptr) return;
    // Removal goes through the manager that was joined, since m_pManager may have changed by now.
    // The group name is the key, so callers must leave before they change it.
    if (!m_sGroupName.IsEmpty()) m_pGroupManager->RemoveOptionGroup(m_sGroupName.GetData(), this);
    m_pGroupManager = nullptr;
}

const wchar_t* COptionUI::GetClass() const { return L"OptionUI"; }

void* COptionUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && Is(name, L"Option")) return static_cast<COptionUI*>(this);
    return CButtonUI::GetInterface(name);
}

bool COptionUI::Activate() {
    if (!CButtonUI::Activate()) return false;
    // In a group, activating selects and never clears, so activating the selected option again
    // changes nothing. Without a group it toggles.
    if (!m_sGroupName.IsEmpty()) {
        SetSelected(true, true);
    } else {
        SetSelected(!m_bSelected, true);
    }
    return true;
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    CButtonUI::SetManager(manager, parent, init);
    if (init) JoinGroup();
}

void COptionUI::SetEnabled(bool enable) {
    CControlUI::SetEnabled(enable);
    // The state is assigned afresh, which drops flags such as hot and pushed; only the selection
    // is carried over.
    m_uButtonState = m_bSelected ? static_cast<UINT>(StateSelected) : 0u;
    if (!enable) m_uButtonState |= StateDisabled;
}

void COptionUI::SetGroup(const wchar_t* name) {
    const CUIString group(name);
    if (group == m_sGroupName) return;
    LeaveGroup();
    m_sGroupName = group;
    JoinGroup();
}

void COptionUI::SetSelected(bool selected, bool notify) { ChangeSelection(selected, notify, false); }

void COptionUI::ChangeSelection(bool selected, bool notify, bool stateInWParam) {
    // An unchanged value stops here, so group members that are already clear neither repaint nor
    // notify when another one is selected.
    if (m_bSelected == selected) return;
    m_bSelected = selected;
    if (m_bSelected) {
        m_uButtonState |= StateSelected;
    } else {
        m_uButtonState &= ~StateSelected;
    }
    // Without a manager only the flag and the state change: no other option is cleared and nothing
    // is sent.
    if (m_pManager != nullptr) {
        if (!m_sGroupName.IsEmpty()) {
            // A grouped option that loses its selection repaints and sends nothing; the newly
            // selected one speaks for the group. With A selected and B activated, B takes the
            // flag, clears A through SetSelected, and then B alone sends selectchanged.
            if (!m_bSelected) {
                Invalidate();
                return;
            }
            if (CUIPtrArray* group = m_pManager->GetOptionGroup(m_sGroupName.GetData())) {
                for (int i = 0; i < group->GetSize(); ++i) {
                    CControlUI* member = static_cast<CControlUI*>(group->GetAt(i));
                    if (member == this) continue;
                    COptionUI* other = static_cast<COptionUI*>(member->GetInterface(L"Option"));
                    if (other != nullptr) other->SetSelected(false, notify);
                }
            }
        }
        if (notify) {
            // SetSelected passes false for stateInWParam, so its notifications carry 0 even when
            // the option becomes selected.
            const WPARAM state = stateInWParam && m_bSelected ? 1 : 0;
            m_pManager->SendNotify(this, L"selectchanged", state, 0, false);
        }
    }
    Invalidate();
}

const wchar_t* COptionUI::GetSelectedStateImage() { return m_sSelectedStateImage.GetData(); }

void COptionUI::SetSelectedStateImage(const wchar_t* description) {
    m_sSelectedStateImage = description;
    // Cut again at the next paint, as the button does with its strip.
    m_sSelectedImage.Empty();
    Invalidate();
}

void COptionUI::SetSelectedImage(const wchar_t* description) {
    m_sSelectedImage = description;
    Invalidate();
}
void COptionUI::SetSelectedHotImage(const wchar_t* description) {
    m_sSelectedHotImage = description;
    Invalidate();
}
void COptionUI::SetSelectedPushedImage(const wchar_t* description) {
    m_sSelectedPushedImage = description;
    Invalidate();
}
void COptionUI::SetSelectedForeImage(const wchar_t* description) {
    m_sSelectedForeImage = description;
    Invalidate();
}
void COptionUI::SetSelectedStateCount(int count) {
    m_nSelectedStateCount = count;
    Invalidate();
}
void COptionUI::SetSelectedFont(int index) {
    m_iSelectedFont = index;
    Invalidate();
}

void COptionUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (Is(name, L"group")) {
        SetGroup(value);
    } else if (Is(name, L"selected")) {
        SetSelected(ReadBool(value), true);
    } else if (Is(name, L"selectedimage")) {
        SetSelectedImage(value);
    } else if (Is(name, L"selectedhotimage")) {
        SetSelectedHotImage(value);
    } else if (Is(name, L"selectedpushedimage")) {
        SetSelectedPushedImage(value);
    } else if (Is(name, L"selectedforeimage")) {
        SetSelectedForeImage(value);
    } else if (Is(name, L"selectedstateimage")) {
        SetSelectedStateImage(value);
    } else if (Is(name, L"selectedstatecount")) {
        SetSelectedStateCount(ReadInt(value));
    } else if (Is(name, L"selectedbkcolor")) {
        SetSelectedBkColor(ReadColorValue(value));
    } else if (Is(name, L"selectedtextcolor")) {
        SetSelectedTextColor(ReadColorValue(value));
    } else if (Is(name, L"selectedfont")) {
        SetSelectedFont(ReadInt(value));
    } else {
        CButtonUI::SetAttribute(name, value);
    }
}

void COptionUI::PaintBkColor(HDC hDC) {
    if (!m_bSelected) {
        CButtonUI::PaintBkColor(hDC);
        return;
    }
    // A colour of 0 counts as not set. A selected option then draws no background colour here, not
    // even the button's normal one.
    if (m_dwSelectedBkColor != 0) CRenderEngine::DrawColor(hDC, m_rcPaint, ApplyHslToColor(m_dwSelectedBkColor));
}

void COptionUI::PaintStatusImage(HDC hDC) {
    if (!m_bSelected) {
        CButtonUI::PaintStatusImage(hDC);
        return;
    }
    // The strip is cut at the first paint that needs it. Storing the first column in
    // m_sSelectedImage makes this condition false from then on, and an image set through
    // selectedimage keeps the strip from being used at all.
    if (!m_sSelectedStateImage.IsEmpty() && m_nSelectedStateCount > 0 && m_sSelectedImage.IsEmpty()) {
        CUIString columns[4];
        if (CutStateStrip(m_sSelectedStateImage, m_nSelectedStateCount, columns) > 0) {
            m_sSelectedImage = columns[0];
            // Two columns give normal and a shared hot and pushed image; from three on, pushed has
            // its own. With a count of 1 the hot and pushed images stay as they were.
            if (m_nSelectedStateCount >= 2) {
                m_sSelectedHotImage = columns[1];
                m_sSelectedPushedImage = columns[1];
            }
            if (m_nSelectedStateCount >= 3) m_sSelectedPushedImage = columns[2];
        }
    }
    // Pushed is tried before hot, and hot before normal. An image that is empty or fails to draw
    // lets the next one have its turn.
    if ((m_uButtonState & StatePushed) != 0 && !m_sSelectedPushedImage.IsEmpty() &&
        DrawImage(hDC, m_sSelectedPushedImage.GetData()))
        return;
    if ((m_uButtonState & StateHot) != 0 && !m_sSelectedHotImage.IsEmpty() &&
        DrawImage(hDC, m_sSelectedHotImage.GetData()))
        return;
    if (!m_sSelectedImage.IsEmpty()) DrawImage(hDC, m_sSelectedImage.GetData());
}

void COptionUI::PaintForeImage(HDC hDC) {
    // When the selected image is missing or cannot be drawn, the button's own foreground image
    // takes its place.
    if (m_bSelected && !m_sSelectedForeImage.IsEmpty() && DrawImage(hDC, m_sSelectedForeImage.GetData())) return;
    CButtonUI::PaintForeImage(hDC);
}

void COptionUI::PaintText(HDC hDC) {
    // This tests the state flag where the other paint methods test m_bSelected; ChangeSelection
    // and SetEnabled set the two in step.
    if ((m_uButtonState & StateSelected) == 0) {
        CButtonUI::PaintText(hDC);
        return;
    }
    // This runs before the colours are read below, so that they include any defaults it fills in.
    FillDefaultTextColors();
    const CUIString text = GetText();
    if (text.IsEmpty()) return;
    // A selected colour of 0 falls back to the normal text colour. A disabled option ignores both
    // and uses the disabled colour, selected or not.
    const DWORD enabledColor = m_dwSelectedTextColor != 0 ? m_dwSelectedTextColor : m_dwTextColor;
    const DWORD color = IsEnabled() ? enabledColor : m_dwDisabledTextColor;
    // An index of -1, the initial value, means no separate font for the selected state.
    const int font = m_iSelectedFont != -1 ? m_iSelectedFont : m_iFont;
    DrawLabelText(hDC, GetTextRect(), text, color, font, m_uTextStyle);
}

}  // namespace SkinUI
