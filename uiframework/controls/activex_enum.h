#pragma once
// CActiveXEnum: the enumerator a site's container hands out, over the one
// object it holds. Every pointer handed out carries its own reference.
// Reference counted (starts at 1, the reference handed out).
#include <windows.h>
#include <ole2.h>

namespace SkinUI {

class CActiveXEnum final : public IEnumUnknown {
public:
    explicit CActiveXEnum(IUnknown* object);
    CActiveXEnum(const CActiveXEnum&) = delete;
    CActiveXEnum& operator=(const CActiveXEnum&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE Next(ULONG count, IUnknown** items, ULONG* fetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumUnknown** copy) override;

private:
    ~CActiveXEnum();

    LONG m_refs;
    IUnknown* m_pUnk;
    ULONG m_iPos;
};

}  // namespace SkinUI
