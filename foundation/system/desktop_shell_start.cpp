/*
 * Starts programs and opens web addresses by asking the shell that owns the desktop to do it, so
 * the new process is started by that shell and not by this one. Each public function checks its
 * target, then a shared helper sets up COM, walks from the desktop's window to its automation
 * object and calls ShellExecute there. The result tells a desktop shell that could not be reached
 * from a start that was refused or failed.
 */
#include "foundation/system/desktop_shell_start.h"

#include <windows.h>
#include <exdisp.h>
#include <servprov.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

#include <cwchar>

#include "foundation/log/simple_log.h"
#include "foundation/system/com_scope.h"
#include "foundation/system/text_convert.h"

namespace {

// A BSTR that frees itself.
class Bstr {
public:
    // The length is passed explicitly, so a null character inside the text does not cut the copy
    // short.
    explicit Bstr(const std::wstring& text) : m_text(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    ~Bstr() { SysFreeString(m_text); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR Get() const { return m_text; }

private:
    BSTR m_text;
};

// A VARIANT that clears itself.
class Variant {
public:
    Variant() { VariantInit(&m_value); }
    // Delegating first makes the VARIANT a valid empty one before its type and value are set.
    explicit Variant(const std::wstring& text) : Variant() {
        V_VT(&m_value) = VT_BSTR;
        V_BSTR(&m_value) = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    }
    explicit Variant(int number) : Variant() {
        V_VT(&m_value) = VT_I4;
        V_I4(&m_value) = number;
    }
    ~Variant() { VariantClear(&m_value); }
    // Two copies would share one string, and both destructors would free it.
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    VARIANT* Get() { return &m_value; }
    // The copy is shallow and still points at this object's string, so it serves as a by-value
    // argument while this object lives and must not be cleared by itself.
    VARIANT Value() const { return m_value; }

private:
    VARIANT m_value;
};

// Callers write "return LogStep(...), hr": the comma operator runs the logging first and then
// returns the value after the comma.
void LogStep(const char* step, HRESULT result) {
    if (g_simpleLog)
        g_simpleLog->Write(LOG_WARN, "[WARN] StartThroughDesktopShell, %s failed, hr=[0x%08lx].", step,
                           static_cast<unsigned long>(result));
}

// The shell's automation object of the desktop's own window: the shell
// windows' desktop entry, its top-level browser, that browser's active view,
// the view's background object and its application. Null result when any
// step is missing.
HRESULT FindDesktopShellDispatch(ComRef<IShellDispatch2>& shell) {
    // The local server context reaches the object in the running shell's process, which keeps the
    // list of shell windows.
    ComRef<IShellWindows> windows;
    HRESULT hr = CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                                  windows.OutVoid());
    if (FAILED(hr)) return LogStep("shell windows", hr), hr;

    Variant location(static_cast<int>(CSIDL_DESKTOP));
    Variant root;
    long window = 0;
    ComRef<IDispatch> desktop;
    // The caller gets E_FAIL here whatever the code was, because S_FALSE would pass its FAILED
    // test as a success.
    hr = windows->FindWindowSW(location.Get(), root.Get(), SWC_DESKTOP, &window, SWFO_NEEDDISPATCH, desktop.Out());
    // S_FALSE: no desktop window is registered.
    if (hr != S_OK || !desktop.Get()) return LogStep("desktop window", hr == S_OK ? E_FAIL : hr), E_FAIL;

    ComRef<IServiceProvider> services;
    hr = desktop->QueryInterface(IID_IServiceProvider, services.OutVoid());
    if (FAILED(hr)) return LogStep("service provider", hr), hr;
    ComRef<IShellBrowser> browser;
    hr = services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.OutVoid());
    // A success code with a null pointer is logged as it came but returned as E_FAIL, so the
    // caller never goes on with a missing object. The later steps that check a pointer do the
    // same.
    if (FAILED(hr) || !browser.Get()) return LogStep("top-level browser", hr), FAILED(hr) ? hr : E_FAIL;

    ComRef<IShellView> view;
    hr = browser->QueryActiveShellView(view.Out());
    if (FAILED(hr) || !view.Get()) return LogStep("active view", hr), FAILED(hr) ? hr : E_FAIL;
    ComRef<IDispatch> background;
    hr = view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.OutVoid());
    if (FAILED(hr) || !background.Get()) return LogStep("view background", hr), FAILED(hr) ? hr : E_FAIL;
    ComRef<IShellFolderViewDual> folderView;
    hr = background->QueryInterface(IID_IShellFolderViewDual, folderView.OutVoid());
    if (FAILED(hr)) return LogStep("folder view", hr), hr;

    ComRef<IDispatch> application;
    hr = folderView->get_Application(application.Out());
    if (FAILED(hr) || !application.Get()) return LogStep("application", hr), FAILED(hr) ? hr : E_FAIL;
    // Only this last step fills the caller's pointer. The references gathered on the way are
    // released on return.
    hr = application->QueryInterface(IID_IShellDispatch2, reinterpret_cast<void**>(shell.Out()));
    if (FAILED(hr)) return LogStep("shell dispatch", hr), hr;
    return S_OK;
}

}  // namespace

namespace {

// Hands file (with params, in directory) to the desktop's shell with verb
// ("" for the default one).
DesktopShellStart ExecuteOnDesktop(const std::wstring& file, const std::wstring& params,
                                   const std::wstring& directory, const std::wstring& verb, int show) {
    // Declared before every interface pointer in this function, so it is destroyed last: the
    // pointers must be released before COM is uninitialised.
    ComScope com;
    if (!com.Usable()) {
        LogStep("COM set-up", com.Result());
        return DesktopShellStart::NoDesktopShell;
    }
    ComRef<IShellDispatch2> shell;
    if (FAILED(FindDesktopShellDispatch(shell))) return DesktopShellStart::NoDesktopShell;

    // Empty texts are passed as empty strings, not as missing arguments; an empty verb selects the
    // default action.
    Bstr program(file);
    Variant arguments(params);
    Variant folder(directory);
    Variant operation(verb);
    Variant shown(show);
    const HRESULT hr = shell->ShellExecute(program.Get(), arguments.Value(), folder.Value(), operation.Value(),
                                           shown.Value());
    // S_OK alone means started: the shell answers S_FALSE when it could not
    // start the program, which would otherwise count as running.
    if (hr != S_OK) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_ERROR, "[ERROR] StartThroughDesktopShell, start failed, hr=[0x%08lx], file=[%s].",
                               static_cast<unsigned long>(hr), UnicodeToAnsi(file).c_str());
        return DesktopShellStart::Failed;
    }
    // The shell hands back no process handle, so the caller learns that the start was accepted but
    // cannot wait for the program through this call.
    return DesktopShellStart::Started;
}

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
    const size_t size = wcslen(prefix);
    return text.size() > size && _wcsnicmp(text.c_str(), prefix, size) == 0;
}

}  // namespace

DesktopShellStart StartThroughDesktopShell(const std::wstring& file, const std::wstring& params,
                                           const std::wstring& directory, int show) {
    // The shell would show its error box for a program that is not there.
    const DWORD attributes = GetFileAttributesW(file.c_str());
    // The path is checked as given, without a search along PATH, so a bare program name passes
    // only if it is found in the current directory.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_ERROR, "[ERROR] StartThroughDesktopShell, no program at=[%s].",
                               UnicodeToAnsi(file).c_str());
        return DesktopShellStart::Failed;
    }
    return ExecuteOnDesktop(file, params, directory, std::wstring(), show);
}

bool IsDesktopShellWebAddress(const std::wstring& text) {
    return StartsWithNoCase(text, L"http://") || StartsWithNoCase(text, L"https://");
}

DesktopShellStart OpenAddressThroughDesktopShell(const std::wstring& address, const std::wstring& directory,
                                                 int show) {
    // Other schemes and plain file paths stop here, so this function cannot be used to start a
    // local program by its path.
    if (!IsDesktopShellWebAddress(address)) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_ERROR, "[ERROR] OpenAddressThroughDesktopShell, not a web address=[%s].",
                               UnicodeToAnsi(address).c_str());
        return DesktopShellStart::Failed;
    }
    return ExecuteOnDesktop(address, std::wstring(), directory, L"open", show);
}
