#pragma once
// CDialogBuilder: builds a window's control tree from a skin document. The
// root's global elements (images, fonts, class defaults, styles, font files)
// and the <Window> attributes go to the paint manager; every other element
// becomes a control made by the control factory or, for classes it does not
// know, by the window's builder callback. Includes pull in further skin
// files. One builder per document; the tree it returns belongs to the
// caller. UI thread of the window being built.
#include <windows.h>

#include "uiframework/core/base/ui_string.h"
#include "uiframework/core/markup/skin_build_scope.h"
#include "uiframework/core/markup/skin_xml.h"

namespace SkinUI {

class CControlUI;
class CPaintManagerUI;
class IContainerUI;

// Asked for the element names the control factory has no class for.
class IDialogBuilderCallback {
public:
    virtual CControlUI* CreateControl(const wchar_t* className) = 0;

protected:
    ~IDialogBuilderCallback() = default;
};

class CDialogBuilder {
public:
    // Includes nested deeper than this are not built: a file that includes
    // itself, directly or through others, stops here.
    enum { kMaxIncludeDepth = CSkinBuildScope::kMaxFileNesting };
    // An Include's "count" above this builds the file this many times.
    enum { kMaxIncludeCount = CSkinBuildScope::kMaxIncludedFiles };
    // Controls deeper than this in their window's tree are not built (their
    // elements are skipped with a log line): every walk over the tree
    // (layout, painting, input, deletion) recurses once per level, also on
    // worker threads, whose stacks may be small.
    enum { kMaxNestingDepth = 128 };

    CDialogBuilder();
    CDialogBuilder(const CDialogBuilder&) = delete;
    CDialogBuilder& operator=(const CDialogBuilder&) = delete;

    // source: an XML text (first character "<"), a skin file name (or an id
    // of the resource registry's xml list), or a numeric resource id
    // (MAKEINTRESOURCE) of the given type. Returns the first control built
    // at the top level, or null.
    CControlUI* Create(const wchar_t* source, const wchar_t* type = nullptr,
                       IDialogBuilderCallback* callback = nullptr, CPaintManagerUI* manager = nullptr,
                       CControlUI* parent = nullptr);
    CControlUI* BuildFromRoot(IDialogBuilderCallback* callback = nullptr, CPaintManagerUI* manager = nullptr,
                              CControlUI* parent = nullptr);

    CSkinXml* GetMarkup() { return &m_xml; }
    const wchar_t* GetLastErrorMessage() const { return m_xml.GetLastErrorMessage(); }

    // The module whose resources numeric sources come from (null: the
    // framework's resource module).
    void SetInstance(HINSTANCE instance) { m_instance = instance; }

    // How deep in their tree the top-level controls of this build will sit
    // (0: they are roots). Without it, one level below the parent given to
    // Create, or 0 without a parent.
    void SetNestingDepth(int depth) { m_nDepth = depth; }
    // The number of ancestors of a control.
    static int DepthOf(const CControlUI* control);

private:
    CControlUI* BuildChildren(CSkinXmlNode& node, CControlUI* parent, CPaintManagerUI* manager, int depth);
    // Adds a built control to its parent by the parent's rules (the tree
    // view's for its nodes); false when the parent refuses it.
    bool AddToParent(CControlUI* parent, IContainerUI* container, CControlUI* control);
    // Returns the first control the included file built at its top level.
    CControlUI* BuildInclude(CSkinXmlNode& node, CControlUI* parent, CPaintManagerUI* manager, int depth);
    // Without a parent only the first top-level control has an owner (the
    // caller); any later one is deleted. True when the control is kept.
    bool KeepTopLevel(CControlUI* control, CControlUI* first, const wchar_t* elementName);
    CControlUI* CreateControlFor(const wchar_t* elementName);
    bool LoadResource(const wchar_t* id, const wchar_t* type);

    CSkinXml m_xml;
    IDialogBuilderCallback* m_pCallback;
    // The resource type of a document loaded from module resources; its
    // includes are resource ids of the same type. Null otherwise; a numeric
    // type is kept as its id.
    const wchar_t* m_pResourceType;
    CUIString m_sResourceType;
    HINSTANCE m_instance;
    // The depth of the top-level controls; -1: from the parent.
    int m_nDepth;
    // The document was read (Create); an Include stops repeating a file that
    // cannot be read.
    bool m_bLoaded;
    // The controls refused for their depth have been logged.
    bool m_bDepthReported;
};

}  // namespace SkinUI
