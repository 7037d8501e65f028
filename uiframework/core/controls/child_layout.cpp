#include "uiframework/core/controls/child_layout.h"

#include "uiframework/core/base/framework_log.h"
#include "uiframework/core/base/text_conversion.h"
#include "uiframework/core/markup/dialog_builder.h"
#include "uiframework/core/markup/skin_build_scope.h"

namespace SkinUI {

const wchar_t* CChildLayoutUI::GetClass() const { return L"ChildLayoutUI"; }

void* CChildLayoutUI::GetInterface(const wchar_t* name) {
    if (::lstrcmpiW(name, L"ChildLayout") == 0) return static_cast<CChildLayoutUI*>(this);
    return CContainerUI::GetInterface(name);
}

// Builds the content in place of the usual initialisation.
void CChildLayoutUI::Init() {
    if (m_sXmlFile.IsEmpty()) return;
    // The content initialises while it joins this layout, so a file that
    // holds a child layout of itself, directly or through others, would
    // fill itself without end: such a file is refused as an Include is.
    if (CSkinBuildScope::IsOpen(m_sXmlFile.GetData()) ||
        CSkinBuildScope::FileNesting() > CSkinBuildScope::kMaxFileNesting) {
        FrameworkLog::Write(g_frameworkLog, 1, "[ERROR] %d - CChildLayoutUI %s skipped: it builds itself or nests too deep",
                            static_cast<int>(::GetCurrentThreadId()), WideToAnsi(m_sXmlFile.GetData()).c_str());
        return;
    }
    CSkinBuildScope scope(m_sXmlFile.GetData());
    CDialogBuilder builder;
    builder.SetNestingDepth(CDialogBuilder::DepthOf(this) + 1);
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
