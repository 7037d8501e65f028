#pragma once
// CFlashUI: an ActiveX host preset to the Flash player's control. It creates
// the control as every hosted object is created, keeps its main interface
// and connects an event sink (which takes every event and does nothing with
// it). Releasing the control disconnects the sink and releases everything
// the host holds, so the control can be made again without leaving the old
// one behind. Keyboard accelerators reach the player through
// TranslateAccelerator once a program registers the control as an
// accelerator translator. Owned by its container; UI thread only, with COM
// initialised on it.
#include <windows.h>
#include <ole2.h>

#include "uiframework/controls/activex.h"

namespace SkinUI {

class CFlashUI : public CActiveXUI, public IDispatch, public ITranslateAccelerator {
public:
    // The player's control, its main interface and its event interface.
    static const CLSID kFlashClsid;
    static const IID kFlashIid;
    static const IID kFlashEventsIid;

    CFlashUI();
    ~CFlashUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void ReleaseControl() override;
    bool CreateControl() override;

    // The player's main interface (not an extra reference); null without
    // the control.
    IDispatch* GetShockwaveFlash() const { return m_pShockwaveFlash; }
    // The connection's cookie; 0 while the sink is not connected.
    DWORD GetEventCookie() const { return m_dwCookie; }

    // The event sink: IUnknown, IDispatch and the player's event interface.
    // It lives in the control: its count never frees anything.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argError) override;

    // Key messages for the player while the focus is inside its window: the
    // player's answer; E_NOTIMPL without the control, S_FALSE otherwise.
    LRESULT TranslateAccelerator(MSG* msg) override;

protected:
    // Connects (or disconnects) the sink; the first failing COM call's
    // result, S_FALSE without the player's interface.
    HRESULT RegisterEventHandler(bool connect);

    IDispatch* m_pShockwaveFlash;
    LONG m_dwRef;
    DWORD m_dwCookie;
};

}  // namespace SkinUI
