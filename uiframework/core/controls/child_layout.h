#pragma once
// CChildLayoutUI: a container that fills itself from a skin file of its own
// ("xmlfile") when it joins a window's tree; the file's root becomes its only
// child. The content is built once: a later file name does not rebuild it.
#include "uiframework/core/controls/container.h"

namespace SkinUI {

class CChildLayoutUI : public CContainerUI {
public:
    CChildLayoutUI() = default;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void Init() override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;

    const CUIString& GetChildLayoutXML() const { return m_sXmlFile; }
    void SetChildLayoutXML(const wchar_t* file) { m_sXmlFile = file; }

protected:
    CUIString m_sXmlFile;
};

}  // namespace SkinUI
