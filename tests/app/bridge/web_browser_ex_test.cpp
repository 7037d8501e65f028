// The page's side of the bridge, driven as page script drives it: the
// document's UI handler hands out window.external, the script looks its name
// up and calls it with the request text, and reads the reply.
#include "app/bridge/web_browser_ex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/bridge/bridge_browser_fixture.h"
#include "tests/app/bridge/shell_recorder.h"

using bridgetest::BridgeBrowserTest;
using bridgetest::ShellCalls;

namespace {

// Replies are compared as whole strings, so every character counts, the three s in the session
// member's name included. The session number is fixed too: it stays 1234567 although OpenRequest
// sends 1.
const wchar_t kOk[] =
    L"{\"status\":200,\"msg\":\"\",\"sesssion_id\":\"1234567\",\"action\":\"VQ_APP_OPEN_BROWSER\",\"result\":\"ok\"}";
const wchar_t kOpenError[] =
    L"{\"status\":500,\"msg\":\"\",\"sesssion_id\":\"1234567\",\"action\":\"VQ_APP_OPEN_BROWSER\","
    L"\"result\":\"open url err\"}";
// The action in this reply is constant as well: the case that asks for VQ_APP_SHOW_CONTENT still
// expects VQ_APP_OPEN_BROWSER here.
const wchar_t kUnsupported[] =
    L"{\"status\":404,\"msg\":\"\",\"sesssion_id\":\"1234567\",\"action\":\"VQ_APP_OPEN_BROWSER\","
    L"\"result\":\"unsupported method\"}";

// A request as the banner pages write it, around the url member.
std::wstring OpenRequest(const std::wstring& urlMember) {
    // The member is pasted in as it stands, with no escaping or checking, so that a case can send
    // a number, another member name or raw backslashes in its place.
    return L"{\"action\":\"VQ_APP_OPEN_BROWSER\",\"mode\":\"h5_to_app\"," + urlMember + L",\"session_id\":\"1\"}";
}

// Cuts each character down to a char, which is enough for the ASCII texts shown in failure
// messages. The checks themselves compare the wide strings.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The document's window.external, as the page's script engine takes it.
IDispatch* External(activextest::StandinWebBrowser* browser) {
    // The caller owns the reference it gets and releases it at the end of its test. When
    // GetExternal fails the pointer stays null, which the tests stop on before using it.
    IDispatch* external = nullptr;
    EXPECT_EQ(S_OK, browser->document->uiHandler->GetExternal(&external));
    return external;
}

// Calls window.external.VQClientFunction(argument) the way script does.
HRESULT CallClientFunction(IDispatch* external, VARIANT argument, VARIANT* result, UINT* argError = nullptr) {
    LPOLESTR name = const_cast<LPOLESTR>(L"VQClientFunction");
    DISPID id = 0;
    const HRESULT found = external->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
    // A failed lookup is returned as the result of the whole call, so a caller sees one code
    // whether the name or the call was refused.
    if (FAILED(found)) return found;
    // One positional argument and no named ones. The variant is a shallow copy of the caller's, so
    // its string or array still belongs to the caller and is not cleared here.
    DISPPARAMS params = {&argument, nullptr, 1, 0};
    return external->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result, nullptr, argError);
}

// Owns one BSTR until the end of the scope. The argument variants only borrow value, which is why
// the tests clear the results but not the arguments. Do not copy a Bstr: both copies would free
// the same string.
struct Bstr {
    explicit Bstr(const std::wstring& text) : value(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    ~Bstr() { SysFreeString(value); }
    BSTR value;
};

}  // namespace

// Sends each request twice, through the script's Invoke and through HandlePageRequest, and
// compares both replies and what reached the shell. A request that is refused still returns S_OK
// to the script; the refusal is in the reply text.
TEST_F(BridgeBrowserTest, PageRequestsGetTheirFixedRepliesAndOpenOnlyWebAddresses) {
    struct Case {
        const char* what;
        std::wstring request;
        // Above 32 the desktop's shell counts as started; the one case with 2 makes it fail after
        // the address was accepted, so the reply is an error although a call was recorded.
        int shellAnswer;
        const wchar_t* reply;
        const wchar_t* opened;  // what reaches the shell before "?_t=" / "&_t=", null for nothing
    };
    // There are two kinds of refusal. When the action or the mode is not found exactly as written,
    // the reply is 404, even if the url would be good. When both are found but the url is missing,
    // unterminated, not a string or not an accepted web address, the reply is 500.
    const Case cases[] = {
        {"http address", OpenRequest(L"\"url\":\"http://127.0.0.1:9/offer\""), 42, kOk, L"http://127.0.0.1:9/offer?"},
        {"https address with a query", OpenRequest(L"\"url\":\"https://localhost:9/a?b=1\""), 42, kOk,
         L"https://localhost:9/a?b=1&"},
        {"the shell fails", OpenRequest(L"\"url\":\"http://127.0.0.1:9/offer\""), 2, kOpenError,
         L"http://127.0.0.1:9/offer?"},
        {"no url member", OpenRequest(L"\"link\":\"http://127.0.0.1:9/offer\""), 42, kOpenError, nullptr},
        {"url without its closing quote", L"{\"action\":\"VQ_APP_OPEN_BROWSER\",\"mode\":\"h5_to_app\",\"url\":\"http://",
         42, kOpenError, nullptr},
        {"url not a string", OpenRequest(L"\"url\":17"), 42, kOpenError, nullptr},
        {"not JSON at all", L"open http://127.0.0.1:9/offer", 42, kUnsupported, nullptr},
        {"empty request", L"", 42, kUnsupported, nullptr},
        {"blanks around the action's colon",
         L"{\"action\" : \"VQ_APP_OPEN_BROWSER\",\"mode\":\"h5_to_app\",\"url\":\"http://127.0.0.1:9/\"}", 42,
         kUnsupported, nullptr},
        {"mode missing", L"{\"action\":\"VQ_APP_OPEN_BROWSER\",\"url\":\"http://127.0.0.1:9/\"}", 42, kUnsupported,
         nullptr},
        {"another mode", L"{\"action\":\"VQ_APP_OPEN_BROWSER\",\"mode\":\"app_no_resp\",\"url\":\"http://127.0.0.1:9/\"}",
         42, kUnsupported, nullptr},
        {"another action", L"{\"action\":\"VQ_APP_SHOW_CONTENT\",\"mode\":\"h5_to_app\",\"url\":\"http://127.0.0.1:9/\"}",
         42, kUnsupported, nullptr},
        {"file address", OpenRequest(L"\"url\":\"file:///C:/windows/win.ini\""), 42, kOpenError, nullptr},
        {"UNC share", OpenRequest(L"\"url\":\"\\\\host\\share\\setup.exe\""), 42, kOpenError, nullptr},
        // The shell reads a backslash after the scheme's slashes as a share.
        {"backslash right after the scheme", OpenRequest(L"\"url\":\"http://\\\\host\\\\share\""), 42, kOpenError,
         nullptr},
        {"backslash right after the secure scheme", OpenRequest(L"\"url\":\"https://\\\\host/offer\""), 42,
         kOpenError, nullptr},
        {"script address", OpenRequest(L"\"url\":\"javascript:alert(1)\""), 42, kOpenError, nullptr},
        {"bare program name", OpenRequest(L"\"url\":\"calc.exe\""), 42, kOpenError, nullptr},
        {"program behind an http prefix", OpenRequest(L"\"url\":\"http:calc.exe\""), 42, kOpenError, nullptr},
        {"blank before the address", OpenRequest(L"\"url\":\" http://127.0.0.1:9/\""), 42, kOpenError, nullptr},
        {"arguments after the address", OpenRequest(L"\"url\":\"http://127.0.0.1:9/ --new-window\""), 42,
         kOpenError, nullptr},
        {"no host", OpenRequest(L"\"url\":\"http:///C:/windows/win.ini\""), 42, kOpenError, nullptr},
    };
    IDispatch* external = External(m_browser);
    ASSERT_NE(nullptr, external);
    for (const Case& c : cases) {
        // Empties the list for each row, so that the checks below see the calls of this case
        // alone.
        bridgetest::ResetShell();
        bridgetest::SetShellAnswer(c.shellAnswer);
        Bstr request(c.request);
        VARIANT argument;
        argument.vt = VT_BSTR;
        argument.bstrVal = request.value;
        VARIANT result;
        VariantInit(&result);
        ASSERT_EQ(S_OK, CallClientFunction(external, argument, &result)) << c.what;
        ASSERT_EQ(VT_BSTR, result.vt) << c.what;
        // Built with the BSTR's own length and not up to the first null, so surplus characters
        // behind a null would show as a difference.
        EXPECT_EQ(std::wstring(c.reply), std::wstring(result.bstrVal, SysStringLen(result.bstrVal))) << c.what;
        VariantClear(&result);
        // The direct entry gives the same reply.
        EXPECT_EQ(std::wstring(c.reply), CWebBrowserExUI::HandlePageRequest(c.request)) << c.what;
        if (c.opened == nullptr) {
            // front() is read only when the list is not empty: gtest evaluates the streamed text
            // only after the expectation has failed.
            EXPECT_TRUE(ShellCalls().empty()) << c.what << ": opened " << Narrow(ShellCalls().front().file);
            continue;
        }
        // One call came from Invoke and one from HandlePageRequest. Only the first, the script's,
        // is looked at in detail.
        ASSERT_EQ(2u, ShellCalls().size()) << c.what;
        const bridgetest::ShellCall& call = ShellCalls().front();
        const std::wstring prefix = std::wstring(c.opened) + L"_t=";
        EXPECT_EQ(prefix, call.file.substr(0, prefix.size())) << c.what << ": " << Narrow(call.file);
        // The value behind _t= is not known to the test, so it only asks for a digit somewhere
        // after the prefix.
        EXPECT_NE(std::wstring::npos, call.file.find_first_of(L"0123456789", prefix.size())) << c.what;
        // The desktop's shell opens it, as the desktop's user.
        EXPECT_TRUE(call.desktop) << c.what;
        EXPECT_FALSE(call.hasParams) << c.what;
        // The handler starts in the system folder, never in the installer's own.
        EXPECT_TRUE(call.hasDirectory) << c.what;
        EXPECT_EQ(SW_SHOWNORMAL, call.show) << c.what;
    }
    external->Release();
}

// Installs a handler that answers E_FAIL and counts its calls. The count must stay 0, which shows
// that the control does not even ask, rather than asking and dropping the answer.
TEST_F(BridgeBrowserTest, ExternalIsTheControlItselfWhateverTheHandlerSays) {
    // A handler that would refuse: the bridge's own answer wins.
    struct RefusingHandler : SkinUI::CWebBrowserEventHandler {
        HRESULT GetExternal(SkinUI::CWebBrowserUI*, IDispatch**) override {
            ++asked;
            return E_FAIL;
        }
        int asked = 0;
    } handler;
    m_web->SetWebBrowserEventHandler(&handler);
    IDispatch* external = External(m_browser);
    ASSERT_NE(nullptr, external);
    // The script gets the control's own IDispatch and no wrapper object. Script calls and the
    // browser's events therefore arrive at the same Invoke and are told apart by their ids.
    EXPECT_EQ(static_cast<IDispatch*>(m_web), external);
    EXPECT_EQ(0, handler.asked);
    external->Release();
    EXPECT_EQ(E_POINTER, m_browser->document->uiHandler->GetExternal(nullptr));
}

TEST_F(BridgeBrowserTest, NamesAreLookedUpCaseSensitivelyAndUnknownOnesAreReported) {
    struct Case {
        const wchar_t* name;
        HRESULT expected;
        DISPID id;
    };
    // The whole name has to match: a trailing blank, an empty name or another case is unknown. Ids
    // 500 and 501 are the ones that Invoke is called with directly in a later test, so they have
    // to change together.
    const Case cases[] = {
        {L"VQClientFunction", S_OK, 500},
        {L"VQClientLabel", S_OK, 501},
        {L"vqclientfunction", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
        {L"VQCLIENTLABEL", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
        {L"VQClientFunction ", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
        {L"openUrl", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
        {L"", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
    };
    IDispatch* external = External(m_browser);
    ASSERT_NE(nullptr, external);
    for (const Case& c : cases) {
        LPOLESTR name = const_cast<LPOLESTR>(c.name);
        DISPID id = 1234;  // whatever the caller left there must not survive
        EXPECT_EQ(c.expected, external->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id))
            << Narrow(c.name);
        EXPECT_EQ(c.id, id) << Narrow(c.name);
    }
    // The method takes no named arguments.
    LPOLESTR names[2] = {const_cast<LPOLESTR>(L"VQClientFunction"), const_cast<LPOLESTR>(L"request")};
    DISPID ids[2] = {1234, 1234};
    EXPECT_EQ(DISP_E_UNKNOWNNAME, external->GetIDsOfNames(IID_NULL, names, 2, LOCALE_USER_DEFAULT, ids));
    // Each name gets its own answer even though the call as a whole fails: the method's name still
    // yields 500, and only the second entry becomes DISPID_UNKNOWN.
    EXPECT_EQ(500, ids[0]);
    EXPECT_EQ(DISPID_UNKNOWN, ids[1]);
    external->Release();
}

// Separates values that cannot be read as text, which fail with a type mismatch before anything is
// opened, from values that can, which are treated as a request like any other.
TEST_F(BridgeBrowserTest, ArgumentsThatAreNoTextOpenNothing) {
    IDispatch* external = External(m_browser);
    ASSERT_NE(nullptr, external);
    // Lent to the array case only and destroyed by the test after the loop. The argument must not
    // be cleared, since VariantClear would destroy the array a first time.
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 2);
    ASSERT_NE(nullptr, array);
    struct Case {
        const char* what;
        VARTYPE vt;
    };
    const Case refused[] = {{"null", VT_NULL}, {"array", VT_ARRAY | VT_I4}, {"unknown object", VT_UNKNOWN}};
    for (const Case& c : refused) {
        bridgetest::ResetShell();
        VARIANT argument;
        VariantInit(&argument);
        argument.vt = c.vt;
        if (c.vt == (VT_ARRAY | VT_I4)) argument.parray = array;
        // The cast picks one base, because the control reaches IUnknown through IDispatch as well
        // as through IDocHostUIHandler and a direct conversion would be ambiguous. The pointer is
        // lent without AddRef, so nothing releases it either.
        if (c.vt == VT_UNKNOWN) argument.punkVal = static_cast<IDocHostUIHandler*>(m_web);
        VARIANT result;
        VariantInit(&result);
        // A marker that the call has to overwrite with 0, the index of the offending argument in
        // the argument list.
        UINT argError = 99;
        EXPECT_EQ(DISP_E_TYPEMISMATCH, CallClientFunction(external, argument, &result, &argError)) << c.what;
        EXPECT_EQ(0u, argError) << c.what;
        // A refused call must leave the caller's result as VariantInit made it.
        EXPECT_EQ(VT_EMPTY, result.vt) << c.what;
        EXPECT_TRUE(ShellCalls().empty()) << c.what;
    }
    SafeArrayDestroy(array);

    // Convertible values are read as their text; a text by reference is a text.
    bridgetest::ResetShell();
    // The number converts to the text "42", which holds no action. The call therefore succeeds and
    // returns the 404 reply instead of a type mismatch.
    VARIANT number;
    number.vt = VT_I4;
    number.lVal = 42;
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(S_OK, CallClientFunction(external, number, &result));
    EXPECT_EQ(std::wstring(kUnsupported), std::wstring(result.bstrVal));
    VariantClear(&result);
    Bstr request(OpenRequest(L"\"url\":\"http://127.0.0.1:9/ref\""));
    // A by-reference variant points at the variable that holds the BSTR, not at the string, so
    // this variable has to live as long as the call.
    BSTR held = request.value;
    VARIANT byRef;
    byRef.vt = VT_BSTR | VT_BYREF;
    byRef.pbstrVal = &held;
    EXPECT_EQ(S_OK, CallClientFunction(external, byRef, &result));
    EXPECT_EQ(std::wstring(kOk), std::wstring(result.bstrVal));
    VariantClear(&result);
    // Counts both calls since the reset: the number opened nothing and the referenced text opened
    // one address.
    EXPECT_EQ(1u, ShellCalls().size());

    // A call without a result variant still opens the address.
    bridgetest::ResetShell();
    VARIANT text;
    text.vt = VT_BSTR;
    text.bstrVal = request.value;
    // IDispatch lets a caller that wants no value pass a null result, so the reply must be dropped
    // without being written.
    EXPECT_EQ(S_OK, CallClientFunction(external, text, nullptr));
    EXPECT_EQ(1u, ShellCalls().size());
    external->Release();
}

// Script may pass more than one argument: the request is the first of them
// (the last in the call's reversed argument list), the others are ignored.
TEST_F(BridgeBrowserTest, SeveralArgumentsReadTheFirst) {
    IDispatch* external = External(m_browser);
    ASSERT_NE(nullptr, external);
    LPOLESTR name = const_cast<LPOLESTR>(L"VQClientFunction");
    DISPID id = 0;
    ASSERT_EQ(S_OK, external->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id));
    Bstr open(OpenRequest(L"\"url\":\"http://127.0.0.1:9/first\""));
    Bstr other(L"not a request");
    // Both rows pass the same two strings in opposite order. With "not a request" in first place
    // the reply is 404 and the shell stays untouched, although the second argument is a valid
    // request: the list is not searched for one.
    struct Case {
        const char* what;
        BSTR first, second;
        const wchar_t* reply;
        size_t shellCalls;
    } const cases[] = {
        {"the request first", open.value, other.value, kOk, 1},
        {"the request second", other.value, open.value, kUnsupported, 0},
    };
    for (const Case& c : cases) {
        bridgetest::ResetShell();
        VARIANT arguments[2];
        arguments[0].vt = VT_BSTR;  // the last argument
        arguments[0].bstrVal = c.second;
        arguments[1].vt = VT_BSTR;  // the first argument
        arguments[1].bstrVal = c.first;
        // Two arguments, none of them named. Invoke is called directly here because
        // CallClientFunction passes just one.
        DISPPARAMS params = {arguments, nullptr, 2, 0};
        VARIANT result;
        VariantInit(&result);
        ASSERT_EQ(S_OK, external->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr,
                                         nullptr))
            << c.what;
        ASSERT_EQ(VT_BSTR, result.vt) << c.what;
        EXPECT_EQ(std::wstring(c.reply), std::wstring(result.bstrVal)) << c.what;
        VariantClear(&result);
        EXPECT_EQ(c.shellCalls, ShellCalls().size()) << c.what;
    }
    external->Release();
}

TEST_F(BridgeBrowserTest, OtherCallsGoToTheBrowserEventsAndOpenNothing) {
    IDispatch* external = External(m_browser);
    ASSERT_NE(nullptr, external);
    VARIANT result;
    VariantInit(&result);
    // VQClientLabel is known but not served; VQClientFunction without its
    // argument is not a request.
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, external->Invoke(501, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr,
                                                      nullptr));
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, external->Invoke(500, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr,
                                                      nullptr));
    // A null parameter block has to be handled like an empty one and not read.
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, external->Invoke(500, IID_NULL, 0, DISPATCH_METHOD, nullptr, &result, nullptr,
                                                      nullptr));
    // Checked once for the three calls above: none of them may have written a result or reached
    // the shell.
    EXPECT_EQ(VT_EMPTY, result.vt);
    EXPECT_TRUE(ShellCalls().empty());

    // The browser's events still arrive through the same IDispatch.
    struct Recording : SkinUI::CWebBrowserEventHandler {
        // Copies the text into a wstring, since the BSTR belongs to the one who fires the event
        // and is gone after it.
        void TitleChange(SkinUI::CWebBrowserUI*, BSTR title) override { titles.push_back(title); }
        std::vector<std::wstring> titles;
    } handler;
    m_web->SetWebBrowserEventHandler(&handler);
    Bstr title(L"Offer");
    VARIANT argument;
    argument.vt = VT_BSTR;
    argument.bstrVal = title.value;
    EXPECT_EQ(S_OK, m_browser->Fire(DISPID_TITLECHANGE, {argument}));
    EXPECT_EQ(std::vector<std::wstring>{L"Offer"}, handler.titles);
    external->Release();
}

TEST(BridgeControl, NamesItselfAndAnswersForItsInterfaces) {
    CWebBrowserExUI web;
    EXPECT_STREQ(L"WebBrowserExUI", web.GetClass());
    // GetInterface returns a void pointer, which loses the type. The address must therefore be
    // that of the very class the name stands for, as a caller casts it straight back; the
    // CWebBrowserUI check below converts to the base first for the same reason.
    EXPECT_EQ(static_cast<void*>(&web), web.GetInterface(L"WebBrowserEx"));
    // These names ignore case, unlike the names that page script looks up.
    EXPECT_EQ(static_cast<void*>(&web), web.GetInterface(L"webbrowserex"));
    EXPECT_EQ(static_cast<void*>(static_cast<SkinUI::CWebBrowserUI*>(&web)), web.GetInterface(L"WebBrowser"));
    EXPECT_NE(nullptr, web.GetInterface(L"ActiveX"));
    // A known name followed by more characters is not a match.
    EXPECT_EQ(nullptr, web.GetInterface(L"WebBrowserExtra"));
}

// The bridge belongs to the pages the program shows: only a document whose
// address is https on the configured page's host gets window.external and is
// served. A page the banner links to, is redirected to or frames, on another
// host or over http, gets none, and a reference its script kept opens nothing.
TEST_F(BridgeBrowserTest, OnlyHttpsDocumentsOnTheConfiguredHostGetTheBridge) {
    struct Case {
        const char* what;
        const wchar_t* top;    // the top document's address
        const wchar_t* frame;  // a frame loaded after it, or null
        bool bridged;
    };
    const Case cases[] = {
        {"the configured page", L"https://banner.ixo.test/banner", nullptr, true},
        {"another page on its host, host in capitals", L"https://BANNER.ixo.test:443/offers?x=1", nullptr, true},
        {"the same page over http", L"http://banner.ixo.test/banner", nullptr, false},
        {"another host", L"https://ads.example/banner", nullptr, false},
        {"a host that only begins like it", L"https://banner.ixo.test.example/", nullptr, false},
        {"the configured host as a user part", L"https://banner.ixo.test@ads.example/", nullptr, false},
        {"a backslash ends the host", L"https://ads.example\\@banner.ixo.test/", nullptr, false},
        {"a local file", L"file:///C:/windows/win.ini", nullptr, false},
        {"a blank page", L"about:blank", nullptr, false},
        {"a frame of another host", L"https://banner.ixo.test/banner", L"https://ads.example/frame", false},
        {"a frame over http", L"https://banner.ixo.test/banner", L"http://banner.ixo.test/frame", false},
        {"a frame of the same host", L"https://banner.ixo.test/banner", L"https://banner.ixo.test/frame", true},
    };
    // Taken once while the fixture's page has the bridge and used for every row, so permission has
    // to be decided at each call and not when the object is handed out.
    IDispatch* kept = External(m_browser);
    ASSERT_NE(nullptr, kept);
    for (const Case& c : cases) {
        bridgetest::ResetShell();
        // Each row loads a new top document in the same control, which has to replace the verdict
        // of the row before. The last row shows it: it is bridged although the two rows ahead of
        // it were closed by their frames.
        ASSERT_EQ(S_OK, m_browser->FirePageEvent(DISPID_NAVIGATECOMPLETE2, c.top)) << c.what;
        if (c.frame != nullptr) {
            // The third argument names a source other than the browser itself, which marks the
            // event as a frame's. One frame that does not qualify closes the bridge for the whole
            // page.
            ASSERT_EQ(S_OK, m_browser->FirePageEvent(DISPID_NAVIGATECOMPLETE2, c.frame,
                                                     static_cast<IDispatch*>(m_browser->document)))
                << c.what;
        }
        EXPECT_EQ(c.bridged, m_web->IsBridgeOpen()) << c.what;
        // Not a real object: a refusing GetExternal must write null over it, or the check for null
        // below fails.
        IDispatch* external = reinterpret_cast<IDispatch*>(1);
        const HRESULT got = m_browser->document->uiHandler->GetExternal(&external);
        EXPECT_EQ(c.bridged ? S_OK : E_ACCESSDENIED, got) << c.what;
        EXPECT_EQ(c.bridged, external != nullptr) << c.what;
        // Gives back only the reference taken in this row; the one in kept stays for the next
        // rows.
        if (external != nullptr) external->Release();

        // The object a script took from an earlier document.
        Bstr request(OpenRequest(L"\"url\":\"https://localhost:9/offer\""));
        VARIANT argument;
        argument.vt = VT_BSTR;
        argument.bstrVal = request.value;
        VARIANT result;
        VariantInit(&result);
        EXPECT_EQ(c.bridged ? S_OK : E_ACCESSDENIED, CallClientFunction(kept, argument, &result)) << c.what;
        VariantClear(&result);
        // The opened address is on localhost, not on the configured host. The restriction is on
        // the page that asks, not on the web address it wants opened.
        EXPECT_EQ(c.bridged, !ShellCalls().empty()) << c.what;
    }
    // A page on its way in has no bridge until it has arrived.
    ASSERT_EQ(S_OK, m_browser->FirePageEvent(DISPID_NAVIGATECOMPLETE2, kBannerPage));
    EXPECT_TRUE(m_web->IsBridgeOpen());
    // The test fires no completion event after this call, so it is the start of the navigation
    // that has to close the bridge.
    m_web->Navigate2(L"https://banner.ixo.test/next");
    EXPECT_FALSE(m_web->IsBridgeOpen());
    kept->Release();
}

TEST(BridgePages, OnlyHttpsPagesNameAHost) {
    struct Case {
        const wchar_t* address;
        const wchar_t* host;
    } cases[] = {
        {L"https://Banner.Ixo.Test/a", L"banner.ixo.test"},
        {L"HTTPS://banner.ixo.test:8443", L"banner.ixo.test"},
        {L"https://user:pw@banner.ixo.test/", L"banner.ixo.test"},
        {L"https://[::1]:9/", L"[::1]"},
        {L"http://banner.ixo.test/", L""},
        {L"https://", L""},
        {L"about:blank", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(std::wstring(c.host), HttpsHostOf(c.address)) << Narrow(c.address);
    // The allowed pages are kept outside any control, so the list is emptied before the checks,
    // and again further down so that no host is left over.
    ClearBridgePages();
    AllowBridgePage(L"http://plain.ixo.test/licence");
    // A page configured over http adds no host at all, so the https address of the same host is
    // refused too.
    EXPECT_FALSE(IsBridgeDocument(L"https://plain.ixo.test/licence"));
    AllowBridgePage(L"https://licence.ixo.test/licence");
    // Only the host of an allowed page counts: /other passes although /licence was configured.
    EXPECT_TRUE(IsBridgeDocument(L"https://licence.ixo.test/other"));
    ClearBridgePages();
    EXPECT_FALSE(IsBridgeDocument(L"https://licence.ixo.test/other"));
}
