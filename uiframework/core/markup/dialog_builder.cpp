/*
 * Turns a skin document into a tree of controls. Create settles where the document comes from
 * (registry name, file, XML text or module resource), loads it while a build scope is open and
 * hands over to BuildFromRoot, which gives global elements and window attributes to the paint
 * manager before it builds controls. BuildChildren then recurses over the elements: it finishes a
 * control's subtree first, adds the control to its parent next and sets its attributes last. An
 * Include runs a fresh builder on the same parent. Build scopes bound the file nesting, the
 * controls and the included files.
 */
#include "uiframework/core/markup/dialog_builder.h"

#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "uiframework/controls/tree_view.h"
#include "uiframework/core/base/framework_log.h"
#include "uiframework/core/base/text_conversion.h"
#include "uiframework/core/controls/container.h"
#include "uiframework/core/controls/control.h"
#include "uiframework/core/controls/control_factory.h"
#include "uiframework/core/markup/skin_build_scope.h"
#include "uiframework/core/markup/skin_globals.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/image_bytes.h"
#include "uiframework/core/resources/resource_registry.h"

namespace SkinUI {
namespace {

const int kInfo = 3;
const int kError = 1;

// How a source is known in the include chain: a resource id as "#n".
CUIString SourceKey(const wchar_t* source) {
    // A resource id is a small number in a pointer's place and must not be read as text:
    // MAKEINTRESOURCE(101) gives "#101", a null pointer "#0".
    if (!IS_INTRESOURCE(source)) return CUIString(source);
    const std::wstring id = L"#" + std::to_wstring(static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(source)));
    return CUIString(id.c_str());
}

// A source or type for the log: a resource id is a number ("#n"), never a
// pointer to read; a missing type is empty.
std::string LogText(const wchar_t* text) {
    // Null would pass for resource id 0 and be logged as "#0", so it is caught first.
    if (text == nullptr) return std::string();
    return WideToAnsi(SourceKey(text).GetData());
}

// The numbers trace the path through Create: a registered file logs 1, 2, 3, 4, 6, 7, 9, an XML
// text 1, 4, 5, 7, 9 and a resource 1, 4, 8, 9. A load that fails ends the trace at 5, 6 or 8.
void LogStep(int step) {
    FrameworkLog::Write(g_frameworkLog, kInfo, "[INFO] %d - CDialogBuilder::Create %d",
                        static_cast<int>(::GetCurrentThreadId()), step);
}

void LogSource(const wchar_t* source, const wchar_t* type) {
    FrameworkLog::Write(g_frameworkLog, kInfo, "[INFO] %d - CDialogBuilder::Create:%s, %s",
                        static_cast<int>(::GetCurrentThreadId()), LogText(source).c_str(), LogText(type).c_str());
}

}  // namespace

// A depth of -1 stands for "not set", because 0 is a real depth, that of a root.
CDialogBuilder::CDialogBuilder()
    : m_pCallback(nullptr),
      m_pResourceType(nullptr),
      m_instance(nullptr),
      m_nDepth(-1),
      m_bLoaded(false),
      m_bDepthReported(false) {}

// Climbs the parent links, so a control whose subtree is not attached yet counts only up to the
// top of that subtree. A root gives 0, its grandchild 2.
int CDialogBuilder::DepthOf(const CControlUI* control) {
    int depth = 0;
    if (control == nullptr) return depth;
    for (const CControlUI* parent = control->GetParent(); parent != nullptr; parent = parent->GetParent()) ++depth;
    return depth;
}

CControlUI* CDialogBuilder::Create(const wchar_t* source, const wchar_t* type, IDialogBuilderCallback* callback,
                                   CPaintManagerUI* manager, CControlUI* parent) {
    LogStep(1);
    LogSource(source, type);
    // Declared out here because source may point into this string until the end of the build.
    CUIString registered;
    // The resource test must come first: source[0] of a resource id would read an invalid address.
    // A null source also counts as a resource id and is turned down in LoadResource.
    if (!IS_INTRESOURCE(source) && source[0] != L'<') {
        LogStep(2);
        const wchar_t* path = CResourceRegistry::GetInstance()->GetXmlPath(source);
        LogSource(path, type);
        if (path != nullptr && path[0] != 0) {
            LogStep(3);
            registered = path;
            source = registered.GetData();
        }
    }
    // From here on source is the registry's path where there is one, otherwise the name as given,
    // so the scope is keyed by what is really opened.
    LogStep(4);
    // Open while the file builds, so that its includes and child layouts
    // can tell when they would build it inside itself.
    CSkinBuildScope scope(SourceKey(source).GetData());
    if (IS_INTRESOURCE(source)) {
        LogStep(8);
        if (!LoadResource(source, type)) return nullptr;
    } else if (source[0] == L'<') {
        LogStep(5);
        if (!m_xml.Load(source)) return nullptr;
        LogStep(7);
    } else {
        LogStep(6);
        if (!m_xml.LoadFromFile(source, SKINXML_ENCODING_UTF8)) {
            FrameworkLog::Write(g_frameworkLog, kError, "[ERROR] %d - CDialogBuilder::Create cannot load %s: %s",
                                static_cast<int>(::GetCurrentThreadId()), LogText(source).c_str(),
                                LogText(m_xml.GetLastErrorMessage()).c_str());
            return nullptr;
        }
        LogStep(7);
    }
    // Set before building, so that BuildInclude can tell a file that was read but yielded no
    // control from one that could not be read.
    m_bLoaded = true;
    LogStep(9);
    return BuildFromRoot(callback, manager, parent);
}

bool CDialogBuilder::LoadResource(const wchar_t* id, const wchar_t* type) {
    // Resource id 0 names nothing, and an id means nothing without its type.
    if (id == nullptr || type == nullptr) return false;
    std::vector<unsigned char> bytes;
    if (!ReadImageBytes(id, type, m_instance, bytes) || bytes.empty()) {
        FrameworkLog::Write(g_frameworkLog, kError, "[ERROR] %d - CDialogBuilder::Create no resource %s, %s",
                            static_cast<int>(::GetCurrentThreadId()), LogText(id).c_str(), LogText(type).c_str());
        return false;
    }
    if (!m_xml.LoadFromMem(bytes.data(), static_cast<unsigned long>(bytes.size()), SKINXML_ENCODING_UTF8)) {
        return false;
    }
    // A numeric type is no pointer to text and is kept as the id. Either way the type is set only
    // after the document has loaded, and from then on BuildInclude takes include sources as
    // resource ids.
    if (IS_INTRESOURCE(type)) {
        m_pResourceType = type;
    } else {
        m_sResourceType = type;
        m_pResourceType = m_sResourceType.GetData();
    }
    return true;
}

// Works in two passes over the root's children: globals first, controls second. A control may
// therefore use a font or style that the document declares after it.
CControlUI* CDialogBuilder::BuildFromRoot(IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                                          CControlUI* parent) {
    m_pCallback = callback;
    CSkinXmlNode root = m_xml.GetRoot();
    if (!root.IsValid()) return nullptr;
    // Inside Create a scope is already open and its budgets count. When this is called directly
    // for a document loaded through GetMarkup, this scope may be the outermost and then holds the
    // budgets itself.
    CSkinBuildScope budget(nullptr);
    if (manager != nullptr) {
        for (CSkinXmlNode node = root.GetChild(); node.IsValid(); node = node.GetSibling()) {
            ApplySkinGlobalElement(node, manager);
        }
        // The window attributes are applied only once the manager has a window, and only from a
        // root named Window, in any letter case. The root of an included file passes through here
        // too.
        if (manager->GetPaintWindow() != nullptr && ::_wcsicmp(root.GetName(), L"Window") == 0) {
            const int count = root.GetAttributeCount();
            for (int i = 0; i < count; ++i) {
                ApplyWindowAttribute(manager, root.GetAttributeName(i), root.GetAttributeValue(i));
            }
        }
    }
    // An explicit depth wins over the parent's. Without one, a parent with two ancestors puts the
    // new controls at depth 3.
    const int depth = m_nDepth >= 0 ? m_nDepth : (parent != nullptr ? DepthOf(parent) + 1 : 0);
    return BuildChildren(root, parent, manager, depth);
}

// The factory is asked for the decorated class name, the callback for the bare element name:
// "Button" becomes "CButtonUI" for the factory and stays "Button" for the callback. Null when
// neither makes a control.
CControlUI* CDialogBuilder::CreateControlFor(const wchar_t* elementName) {
    CUIString className(L"C");
    className += elementName;
    className += L"UI";
    CControlUI* control = CControlFactory::GetInstance()->CreateControl(className.GetData());
    if (control == nullptr && m_pCallback != nullptr) control = m_pCallback->CreateControl(elementName);
    return control;
}

CControlUI* CDialogBuilder::BuildInclude(CSkinXmlNode& node, CControlUI* parent, CPaintManagerUI* manager,
                                         int depth) {
    wchar_t source[MAX_PATH] = {0};
    wchar_t countText[16] = {0};
    if (!node.CopyAttributeValue(L"source", source, MAX_PATH) || source[0] == 0) return nullptr;
    // Without a count the file is built once. Text that is no number reads as 0 and, like a
    // negative count, builds nothing.
    int count = node.CopyAttributeValue(L"count", countText, 16) ? ::_wtoi(countText) : 1;
    // A count of 1000 is cut to 256 here. The budget taken in the loop below is shared with the
    // other includes and may end it sooner.
    if (count > kMaxIncludeCount) {
        FrameworkLog::Write(g_frameworkLog, kError, "[ERROR] %d - CDialogBuilder Include %s count %d cut to %d",
                            static_cast<int>(::GetCurrentThreadId()), LogText(source).c_str(), count,
                            static_cast<int>(kMaxIncludeCount));
        count = kMaxIncludeCount;
    }
    // A file that includes itself, directly or through others, would
    // otherwise recurse until the stack runs out; names that differ but
    // reach the same file still end at the nesting bound.
    // With a resource type the source is a decimal resource id of that type.
    const int id = m_pResourceType != nullptr ? ::_wtoi(source) : 0;
    CUIString key(source);
    // The key must have the form that Create gives its scope, or the lookup would miss an open
    // resource. Only 16 bits make an id, so 65537 gives "#1" here; the range check further down
    // refuses such a number before anything is loaded.
    if (m_pResourceType != nullptr) key = SourceKey(MAKEINTRESOURCEW(id & 0xFFFF));
    if (CSkinBuildScope::IsOpen(key.GetData())) {
        FrameworkLog::Write(g_frameworkLog, kError, "[ERROR] %d - CDialogBuilder Include %s skipped: it includes itself",
                            static_cast<int>(::GetCurrentThreadId()), LogText(source).c_str());
        return nullptr;
    }
    // The document that holds the Include counts as well. With only that one open the nesting is
    // 1; at 8 the Include still builds, at 9 it is refused.
    if (CSkinBuildScope::FileNesting() > kMaxIncludeDepth) {
        FrameworkLog::Write(g_frameworkLog, kError,
                            "[ERROR] %d - CDialogBuilder Include %s skipped: nested deeper than %d",
                            static_cast<int>(::GetCurrentThreadId()), LogText(source).c_str(),
                            static_cast<int>(kMaxIncludeDepth));
        return nullptr;
    }
    // In a document from resources a file name reads as 0 and ends here, as does a number that
    // does not fit in 16 bits.
    if (m_pResourceType != nullptr && count > 0 && (id <= 0 || id > 0xFFFF)) {
        FrameworkLog::Write(g_frameworkLog, kError, "[ERROR] %d - CDialogBuilder Include %s is no resource id",
                            static_cast<int>(::GetCurrentThreadId()), LogText(source).c_str());
        return nullptr;
    }
    CControlUI* first = nullptr;
    for (int i = 0; i < count; ++i) {
        // Taken for each repetition and not once per Include, so nested counts that multiply use
        // up the one shared budget.
        if (!CSkinBuildScope::TakeWork(CSkinBuildScope::kIncludedFile, source)) break;
        CDialogBuilder builder;
        builder.m_instance = m_instance;
        // The depth has to be handed on, since the parent is not yet linked to its own parent
        // while its children are built. For a parent at depth 2 this is 3, where DepthOf(parent) +
        // 1 would give 1.
        builder.m_nDepth = depth;
        CControlUI* control = m_pResourceType != nullptr
                                  ? builder.Create(MAKEINTRESOURCEW(id), m_pResourceType, m_pCallback, manager, parent)
                                  : builder.Create(source, nullptr, m_pCallback, manager, parent);
        // A file that cannot be read now cannot be read the next time either.
        if (!builder.m_bLoaded) break;
        if (parent == nullptr && control != nullptr && !KeepTopLevel(control, first, L"Include")) continue;
        if (first == nullptr) first = control;
    }
    return first;
}

// The first control passes without a check, as the caller will own it. A later one is deleted
// here, so the caller of this method must not touch it after false.
bool CDialogBuilder::KeepTopLevel(CControlUI* control, CControlUI* first, const wchar_t* elementName) {
    if (first == nullptr) return true;
    FrameworkLog::Write(g_frameworkLog, kError, "[ERROR] %d - CDialogBuilder %s has no parent to hold it",
                        static_cast<int>(::GetCurrentThreadId()), LogText(elementName).c_str());
    delete control;
    return false;
}

bool CDialogBuilder::AddToParent(CControlUI* parent, IContainerUI* container, CControlUI* control) {
    // A tree node directly in a tree view becomes its row (and its subtree's)
    // through the tree; in a tree node it becomes a child node, any other
    // control goes into the node's row, both by the node's own Add.
    CTreeViewUI* tree = static_cast<CTreeViewUI*>(parent->GetInterface(L"TreeView"));
    if (tree != nullptr && control->GetInterface(L"TreeNode") != nullptr) return tree->AddNode(control);
    return container->Add(control);
}

CControlUI* CDialogBuilder::BuildChildren(CSkinXmlNode& parentNode, CControlUI* parent, CPaintManagerUI* manager,
                                          int depth) {
    CControlUI* first = nullptr;
    for (CSkinXmlNode node = parentNode.GetChild(); node.IsValid(); node = node.GetSibling()) {
        const wchar_t* name = node.GetName();
        // Globals directly below the root were applied by BuildFromRoot when there was a manager.
        // Here they are passed over at any depth, so that they are not taken for controls.
        if (IsSkinGlobalElement(name)) continue;
        // Controls at depth 128 are still built, those at 129 are not. The siblings share this
        // depth, so the loop ends, and the flag keeps this builder to one log line.
        if (depth > kMaxNestingDepth) {
            if (!m_bDepthReported) {
                m_bDepthReported = true;
                FrameworkLog::Write(g_frameworkLog, kError,
                                    "[ERROR] %d - CDialogBuilder %s skipped: nested deeper than %d controls",
                                    static_cast<int>(::GetCurrentThreadId()), LogText(name).c_str(),
                                    static_cast<int>(kMaxNestingDepth));
            }
            return first;
        }
        if (::_wcsicmp(name, L"Include") == 0) {
            if (!node.HasAttributes()) continue;
            CControlUI* included = BuildInclude(node, parent, manager, depth);
            if (parent == nullptr && included != nullptr && !KeepTopLevel(included, first, name)) continue;
            if (first == nullptr) first = included;
            continue;
        }
        // Taken before the class is looked up, so an element of an unknown class uses up budget
        // too. A spent budget ends this level but keeps what was built so far.
        if (!CSkinBuildScope::TakeWork(CSkinBuildScope::kControl, name)) return first;
        CControlUI* control = CreateControlFor(name);
        if (control == nullptr) continue;  // an unknown class: its subtree goes with it
        // The result is not needed, since the children add themselves to control. At this point
        // control has no parent yet, which is why depth is counted along and not read from the
        // tree.
        if (node.HasChildren()) BuildChildren(node, control, manager, depth + 1);

        if (parent != nullptr) {
            IContainerUI* container = static_cast<IContainerUI*>(parent->GetInterface(L"IContainer"));
            if (container == nullptr) {
                FrameworkLog::Write(g_frameworkLog, kError,
                                    "[ERROR] %d - CDialogBuilder %s cannot hold the child %s",
                                    static_cast<int>(::GetCurrentThreadId()), LogText(parent->GetClass()).c_str(),
                                    LogText(name).c_str());
                // Nobody owns the control yet, so it is deleted here. A parent that is no
                // container cannot take the remaining siblings either, so the loop ends.
                delete control;
                return nullptr;
            }
            // On refusal the control still has no owner and must be deleted, but the next sibling
            // may fit.
            if (!AddToParent(parent, container, control)) {
                delete control;
                continue;
            }
        }

        // The container has linked the control to its parent; the manager is
        // lent only while the attributes are read, so that styles, fonts and
        // images resolve, and the link to the parent stays.
        CControlUI* linkedParent = control->GetParent();
        const int count = node.GetAttributeCount();
        if (manager != nullptr) {
            control->SetManager(manager, linkedParent, false);
            // The class defaults go in before the element's own attributes, so that the element's
            // value is the later one when both set the same attribute.
            const wchar_t* defaults = manager->GetDefaultAttributes(name);
            if (defaults != nullptr) control->ApplyAttributeList(defaults);
        }
        for (int i = 0; i < count; ++i) control->SetAttribute(node.GetAttributeName(i), node.GetAttributeValue(i));
        if (manager != nullptr) control->SetManager(nullptr, linkedParent, false);

        if (parent == nullptr && !KeepTopLevel(control, first, name)) continue;
        // With a parent the later controls are owned by it as well; the result merely names the
        // first one.
        if (first == nullptr) first = control;
    }
    return first;
}

}  // namespace SkinUI
