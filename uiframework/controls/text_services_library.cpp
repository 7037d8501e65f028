/*
 * Turns a library name into a ready ITextServices object for a text host. The name sits in one
 * string shared by the whole process and is read at the start of each creation, so a replacement
 * affects later calls only. Creation runs in stages: load the module, find the factory, create the
 * object, ask it for the interface. A stage that fails logs, undoes the earlier ones and leaves
 * both outputs null.
 */
#include "uiframework/controls/text_services_library.h"

#include <string>

#include "uiframework/core/base/framework_log.h"
#include "uiframework/core/base/system_library.h"
#include "uiframework/core/base/text_conversion.h"

namespace SkinUI {

namespace {

const wchar_t kDefaultLibrary[] = L"Msftedit.dll";
const int kError = 1;

// The interface id of the published text-services contract; defined here so
// that the program does not depend on the library exporting it as data.
const IID kIidTextServices = {0x8D33F740, 0xCF58, 0x11CE, {0xA8, 0x9D, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};

// Built on first use, so the name is ready even for a caller that runs during static
// initialisation.
std::wstring& LibraryName() {
    static std::wstring name = kDefaultLibrary;
    return name;
}

void LogFailure(const char* what, const wchar_t* library, long code) {
    FrameworkLog::Write(g_frameworkLog, kError, "[ERROR] %d - CTxtWinHost %s, library=[%s], code=[0x%08lX]",
                        static_cast<int>(::GetCurrentThreadId()), what, WideToAnsi(library).c_str(),
                        static_cast<unsigned long>(code));
}

}  // namespace

const wchar_t* GetTextServicesLibraryName() { return LibraryName().c_str(); }

void SetTextServicesLibraryName(const wchar_t* name) { LibraryName() = name ? name : kDefaultLibrary; }

bool CreateTextServicesFor(ITextHost* host, HMODULE* module, ITextServices** services) {
    *module = nullptr;
    *services = nullptr;
    const wchar_t* library = GetTextServicesLibraryName();
    // A bare name comes from the system folder only, never from beside the program.
    HMODULE loaded = LoadSystemLibrary(library);
    if (!loaded) {
        // The error code is read as an argument, before the logging or a FreeLibrary can overwrite
        // it.
        LogFailure("cannot load the text services", library, static_cast<long>(::GetLastError()));
        return false;
    }
    PCreateTextServices create =
        reinterpret_cast<PCreateTextServices>(reinterpret_cast<void*>(::GetProcAddress(loaded, "CreateTextServices")));
    if (!create) {
        LogFailure("has no CreateTextServices", library, static_cast<long>(::GetLastError()));
        ::FreeLibrary(loaded);
        return false;
    }
    IUnknown* unknown = nullptr;
    HRESULT hr = create(nullptr, host, &unknown);
    if (FAILED(hr) || !unknown) {
        LogFailure("CreateTextServices failed", library, hr);
        ::FreeLibrary(loaded);
        return false;
    }
    ITextServices* textServices = nullptr;
    hr = unknown->QueryInterface(kIidTextServices, reinterpret_cast<void**>(&textServices));
    // The query took its own reference, so the object lives on through textServices. After a
    // failed query this may be the last reference, and it has to go before FreeLibrary because the
    // object's code lies in that module.
    unknown->Release();
    if (FAILED(hr) || !textServices) {
        LogFailure("no ITextServices", library, hr);
        ::FreeLibrary(loaded);
        return false;
    }
    *module = loaded;
    *services = textServices;
    return true;
}

}  // namespace SkinUI
