/*
 * Delivers a notification by first offering it to registered sub-pumps whose name matches, then to
 * this pump's own maps. Dispatch walks from the most derived map towards the root, picks at most
 * one row per map, and stops at the first map that has one. The row's signature then decides which
 * handler form is called.
 */
#include "uiframework/core/window/notify_pump.h"

#include "uiframework/core/controls/control.h"

namespace SkinUI {

TMessageMapEntry::TMessageMapEntry() : signature(SigEnd) { handler.notify = nullptr; }

// The overload chosen by the handler's type sets the signature, which records the union member in
// use; dispatch reads only that member.
TMessageMapEntry::TMessageMapEntry(const wchar_t* type, const wchar_t* controlName, NotifyPumpNotifyHandler notify)
    : type(type ? type : L""), controlName(controlName ? controlName : L""), signature(SigNotify) {
    handler.notify = notify;
}

TMessageMapEntry::TMessageMapEntry(const wchar_t* type, const wchar_t* controlName, NotifyPumpParamsHandler params)
    : type(type ? type : L""), controlName(controlName ? controlName : L""), signature(SigParams) {
    handler.params = params;
}

// The root map: no base, no rows.
const TMessageMapEntry CNotifyPump::s_messageEntries[] = {TMessageMapEntry()};
// The null base ends the walk in DispatchByMessageMap.
const TMessageMap CNotifyPump::s_messageMap = {nullptr, CNotifyPump::s_messageEntries};

CNotifyPump::CNotifyPump() : m_virtualWnds(83) {}

CNotifyPump::~CNotifyPump() {}

const TMessageMap* CNotifyPump::GetMessageMap() const { return &s_messageMap; }

bool CNotifyPump::AddVirtualWnd(const wchar_t* name, CNotifyPump* pump) {
    if (!name || !*name || !pump) return false;
    return m_virtualWnds.Insert(name, pump);
}

bool CNotifyPump::RemoveVirtualWnd(const wchar_t* name) {
    if (!name) return false;
    return m_virtualWnds.Remove(name);
}

CNotifyPump* CNotifyPump::FindVirtualWnd(const wchar_t* name) const {
    if (!name) return nullptr;
    return static_cast<CNotifyPump*>(m_virtualWnds.Find(name, false));
}

bool CNotifyPump::RouteNotify(TNotifyMsg& msg) {
    if (!msg.virtualWnd.IsEmpty()) {
        for (int i = 0; i < m_virtualWnds.GetSize(); ++i) {
            const wchar_t* key = m_virtualWnds.GetAt(i);
            if (!key || msg.virtualWnd.CompareNoCase(key) != 0) continue;
            CNotifyPump* pump = static_cast<CNotifyPump*>(m_virtualWnds.Find(key, false));
            // The sub-pump is asked for its message maps only, so its own virtual windows are not
            // consulted. If it has no row, the scan goes on and finally falls through to this
            // pump.
            if (pump && pump->DispatchByMessageMap(msg)) return true;
        }
    }
    return DispatchByMessageMap(msg);
}

const TMessageMapEntry* CNotifyPump::FindMessageEntry(const TMessageMapEntry* entries, const TNotifyMsg& msg) {
    if (!entries) return nullptr;
    // Without a sender the name is empty, and since rows with an empty control name are taken by
    // the first branch below, only any-control rows can match.
    const CUIString senderName = msg.sender ? msg.sender->GetName() : CUIString();
    const TMessageMapEntry* anyControl = nullptr;
    for (const TMessageMapEntry* row = entries; row->signature != SigEnd; ++row) {
        if (row->type != msg.type) continue;  // case-sensitive
        if (row->controlName.IsEmpty()) {
            anyControl = row;  // the last such row wins
        } else if (row->controlName == senderName) {
            return row;
        }
    }
    return anyControl;
}

bool CNotifyPump::DispatchByMessageMap(TNotifyMsg& msg) {
    for (const TMessageMap* map = GetMessageMap(); map; map = map->base) {
        const TMessageMapEntry* row = FindMessageEntry(map->entries, msg);
        // Maps are searched one at a time, so a derived any-control row beats a base row naming
        // the sender: with "click" for any control here and "click" for btn_ok in the base, a
        // click on btn_ok runs the derived handler.
        if (!row) continue;
        switch (row->signature) {
        case SigParams:
            // A matched row ends the search even if its handler is null; base maps are then not
            // tried.
            if (row->handler.params) (this->*row->handler.params)(msg.wParam, msg.lParam);
            return true;
        case SigNotify:
            if (row->handler.notify) (this->*row->handler.notify)(msg);
            return true;
        default:
            return false;
        }
    }
    return false;
}

}  // namespace SkinUI
