#pragma once
// CActiveXUI: an OLE control (ActiveX object) embedded in a skinned window.
// The control creates the object by class id (through COM's class
// registration, or from a module the skin names), is its client site through
// a CActiveXCtrl, and activates it in place: windowless (drawn into the
// manager's window, its input forwarded by this control's message filter) or
// windowed (inside a CActiveXWnd child window that follows the control's
// position and visibility). With delayed creation (the default) the object
// comes to life at the control's first SetPos. Owned by its container; UI
// thread only, with COM initialised on it.
#include <windows.h>
#include <ole2.h>

#include "uiframework/core/base/ui_string.h"
#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/listener_interfaces.h"

namespace SkinUI {

class CActiveXCtrl;

class CActiveXUI : public CControlUI, public IMessageFilterUI {
    friend class CActiveXCtrl;
    friend class CActiveXWnd;

public:
    CActiveXUI();
    ~CActiveXUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void Move(int dx, int dy, bool needInvalidate = true) override;
    void SetVisible(bool visible = true) override;
    void SetInheritedVisible(bool visible = true) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    bool PaintContent(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) override;

    virtual bool IsDelayCreate() const;
    virtual void SetDelayCreate(bool delayCreate = true);
    // Off (the default): releasing closes the object and in-place activation
    // hands it its rectangles. On: both are left to the object, for objects
    // that misbehave when their host does either.
    virtual bool IsLegacyHosting() const;
    virtual void SetLegacyHosting(bool legacy);
    // Closes and releases the object and its site.
    virtual void ReleaseControl();
    // Re-creates the object from the class id; false when it cannot be
    // created, set up or activated.
    virtual bool CreateControl();

    // GUID_NULL is refused. A new class id re-creates the object at once
    // unless creation is delayed.
    bool SetClsid(const CLSID& clsid);
    CLSID GetClsid() const { return m_clsid; }
    void SetModuleName(const wchar_t* name);
    const CUIString& GetModuleName() const { return m_sModuleName; }
    // E_POINTER without out, E_PENDING when no object exists, else the
    // object's answer.
    HRESULT QueryControl(REFIID iid, void** out);
    // The manager's window for a windowless object, the child window for a
    // windowed one, null when nothing is active.
    HWND GetHostWindow() const { return m_hwndHost; }

    // The message filter of a windowless object.
    LRESULT MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

protected:
    // Keeps a windowed object's child window on the control's visibility.
    void ShowHostWindow();
    bool IsWindowedHost() const;

    CLSID m_clsid;
    CUIString m_sModuleName;
    bool m_bCreated;
    bool m_bDelayCreate;
    bool m_bLegacyHosting;
    IOleObject* m_pUnk;
    CActiveXCtrl* m_pControl;
    HWND m_hwndHost;
};

}  // namespace SkinUI
