#pragma once
// CControlFactory: turns a control class name ("CButtonUI", any case) into a
// new control built with its defaults. One instance per process, made with
// every built-in class on the first GetInstance and never freed; the skin
// builder asks it for every element it does not handle itself. Lookups may
// come from any thread that builds a window.
#include <map>
#include <mutex>
#include <string>

namespace SkinUI {

class CControlUI;

typedef CControlUI* (*ControlCreator)();

class CControlFactory {
public:
    virtual ~CControlFactory();
    CControlFactory(const CControlFactory&) = delete;
    CControlFactory& operator=(const CControlFactory&) = delete;

    static CControlFactory* GetInstance();

    // A new control owned by the caller, or null for an unknown name.
    CControlUI* CreateControl(const wchar_t* className);
    // A name already known keeps its first creator; false then, and for a
    // null name or creator.
    bool RegisterControl(const wchar_t* className, ControlCreator creator);
    bool IsRegistered(const wchar_t* className);

private:
    CControlFactory();
    static std::wstring LowerName(const wchar_t* className);

    std::mutex m_lock;
    std::map<std::wstring, ControlCreator> m_creators;  // lower-cased names
};

}  // namespace SkinUI
