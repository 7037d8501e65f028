#pragma once
// CNotifyPump: routes a window's notifications (TNotifyMsg) to its handler
// methods through static message maps, one per window class, each linked to
// its base class's map. A map row names a notification type ("click", case-
// sensitive), a control name (empty: any control) and a handler. For a type,
// a row naming the sender wins over an any-control row wherever it stands;
// of several any-control rows the last one wins; a class whose map has no
// row for the type falls back to its base class's map.
//
// Declaring a window class's map:
//
//   class CMyWnd : public SkinUI::WindowImplBase {
//       SKINUI_DECLARE_MESSAGE_MAP()
//       void OnTimerNotify(WPARAM wParam, LPARAM lParam);
//       ...
//   };
//
//   SKINUI_BEGIN_MESSAGE_MAP(CMyWnd, SkinUI::WindowImplBase)
//       SKINUI_ON_NOTIFY(L"click", L"", &CMyWnd::OnClick)          // any control
//       SKINUI_ON_NOTIFY(L"click", L"btn_ok", &CMyWnd::OnOkClick)  // one control
//       SKINUI_ON_NOTIFY_PARAMS(L"timer", L"", &CMyWnd::OnTimerNotify)
//   SKINUI_END_MESSAGE_MAP()
//
// A handler that is virtual is called through its virtual slot, so a derived
// class's override runs. The maps are built by static initialisation, before
// the program's entry point. The pump also keeps a registry of named sub-pumps
// ("virtual windows") that notifications carrying a virtualWnd name go to
// first.
#include <windows.h>

#include "uiframework/core/base/string_ptr_map.h"
#include "uiframework/core/base/ui_string.h"
#include "uiframework/core/controls/control_event.h"

namespace SkinUI {

class CNotifyPump;

enum MessageMapSignature {
    SigEnd = 0,     // the row that ends a table; its strings are empty
    SigParams = 1,  // handler(wParam, lParam) of the notification
    SigNotify = 2,  // handler(TNotifyMsg&)
};

// Handlers as members of the pump part; a derived class's member converts to
// them with its adjustment from the pump part to the whole object.
typedef void (CNotifyPump::*NotifyPumpNotifyHandler)(TNotifyMsg& msg);
typedef void (CNotifyPump::*NotifyPumpParamsHandler)(WPARAM wParam, LPARAM lParam);

union TMessageMapHandler {
    NotifyPumpNotifyHandler notify;  // SigNotify
    NotifyPumpParamsHandler params;  // SigParams
};

struct TMessageMapEntry {
    CUIString type;         // the notification type, such as "click"
    CUIString controlName;  // empty: any control
    MessageMapSignature signature;
    TMessageMapHandler handler;

    // The end row.
    TMessageMapEntry();
    TMessageMapEntry(const wchar_t* type, const wchar_t* controlName, NotifyPumpNotifyHandler handler);
    TMessageMapEntry(const wchar_t* type, const wchar_t* controlName, NotifyPumpParamsHandler handler);
};

struct TMessageMap {
    const TMessageMap* base;          // null at the root
    const TMessageMapEntry* entries;  // up to and including the SigEnd row
};

// Rows of any class derived from CNotifyPump (used by the macros below).
template <class T>
TMessageMapEntry MakeNotifyRow(const wchar_t* type, const wchar_t* controlName, void (T::*handler)(TNotifyMsg&)) {
    return TMessageMapEntry(type, controlName, static_cast<NotifyPumpNotifyHandler>(handler));
}
template <class T>
TMessageMapEntry MakeParamsRow(const wchar_t* type, const wchar_t* controlName,
                               void (T::*handler)(WPARAM, LPARAM)) {
    return TMessageMapEntry(type, controlName, static_cast<NotifyPumpParamsHandler>(handler));
}

class CNotifyPump {
public:
    CNotifyPump();
    CNotifyPump(const CNotifyPump&) = delete;
    CNotifyPump& operator=(const CNotifyPump&) = delete;

    // The class's map (each class with a map of its own overrides this).
    virtual const TMessageMap* GetMessageMap() const;

    // Sub-pumps ("virtual windows"), not owned. Adding a name already
    // present fails; removing an absent one fails.
    bool AddVirtualWnd(const wchar_t* name, CNotifyPump* pump);
    bool RemoveVirtualWnd(const wchar_t* name);
    CNotifyPump* FindVirtualWnd(const wchar_t* name) const;

    // A notification with a virtualWnd name goes to the sub-pumps of that
    // name (compared without case) first; otherwise, or when none handled
    // it, to this pump's maps. True when a handler ran.
    bool RouteNotify(TNotifyMsg& msg);
    // This pump's maps, from its own class's to the root: the first map with
    // a row for the notification runs its handler. True when one ran.
    bool DispatchByMessageMap(TNotifyMsg& msg);

    // The row of the table (up to its SigEnd row) for the notification, or
    // null: a row naming the sender wins at once, else the last any-control
    // row of the type.
    static const TMessageMapEntry* FindMessageEntry(const TMessageMapEntry* entries, const TNotifyMsg& msg);

    static const TMessageMap s_messageMap;

protected:
    // Not deleted through the pump part.
    ~CNotifyPump();

    static const TMessageMapEntry s_messageEntries[];

private:
    CStdStringPtrMap m_virtualWnds;  // name -> CNotifyPump*
};

}  // namespace SkinUI

// Inside the class: its map and the override that returns it.
#define SKINUI_DECLARE_MESSAGE_MAP()                                     \
public:                                                                  \
    static const ::SkinUI::TMessageMap s_messageMap;                     \
    const ::SkinUI::TMessageMap* GetMessageMap() const override;         \
                                                                         \
protected:                                                               \
    static const ::SkinUI::TMessageMapEntry s_messageEntries[];          \
                                                                         \
private:

// In one source file: the class's table, rows in between.
#define SKINUI_BEGIN_MESSAGE_MAP(theClass, baseClass)                                               \
    const ::SkinUI::TMessageMap* theClass::GetMessageMap() const { return &theClass::s_messageMap; } \
    const ::SkinUI::TMessageMap theClass::s_messageMap = {&baseClass::s_messageMap,                \
                                                          theClass::s_messageEntries};             \
    const ::SkinUI::TMessageMapEntry theClass::s_messageEntries[] = {
#define SKINUI_ON_NOTIFY(type, controlName, handler) ::SkinUI::MakeNotifyRow(type, controlName, handler),
#define SKINUI_ON_NOTIFY_PARAMS(type, controlName, handler) ::SkinUI::MakeParamsRow(type, controlName, handler),
#define SKINUI_END_MESSAGE_MAP() \
    ::SkinUI::TMessageMapEntry() \
    }                            \
    ;
