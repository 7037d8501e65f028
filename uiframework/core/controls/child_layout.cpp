#include "uiframework/core/controls/child_layout.h"

#include "uiframework/core/markup/dialog_builder.h"

namespace SkinUI {

const wchar_t* CChildLayoutUI::GetClass() const { return L"ChildLayoutUI"; }

void* CChildLayoutUI::GetInterface(const wchar_t* name) {
    if (::lstrcmpiW(name, L"ChildLayout") == 0) return static_cast<CChildLayoutUI*>(this);
    return CContainerUI::GetInterface(name);
}

// Builds the content in place of the usual initialisation.
void CChildLayoutUI::Init() {
    if (m_sXmlFile.IsEmpty()) return;
    CDialogBuilder builder;
    CControlUI* root = builder.Create(m_sXmlFile.GetData(), nullptr, nullptr, m_pManager, nullptr);
    if (root == nullptr || !Add(root)) {
        delete root;
        RemoveAll();
    }
}

void CChildLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (::lstrcmpiW(name, L"xmlfile") == 0)
        SetChildLayoutXML(value);
    else
        CContainerUI::SetAttribute(name, value);
}

}  // namespace SkinUI
