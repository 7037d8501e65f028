// The web browser control on the browser stand-in, for the paths the system
// browser cannot take here: events of a loaded page, the document host, the
// page's script, accelerators, and events that do not have the browser's
// shape (the event sink is reachable from page script too).
#include "uiframework/controls/web_browser.h"

#include <downloadmgr.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/uiframework/support/activex_test_environment.h"
#include "tests/uiframework/controls/activex/recording_browser_handler.h"
#include "tests/uiframework/support/standin_web_browser.h"
#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/core/controls/container.h"

using activextest::RecordingBrowserHandler;
using activextest::StandinRegistration;
using activextest::StandinWebBrowser;
using activextest::kWebBrowserClsid;
using skinuitest::ControlWindow;
using skinuitest::Watchdog;

namespace {

const wchar_t kPage[] = L"http://127.0.0.1:9/page";

// Takes no reference, so the result must not be passed to VariantClear, which would release one
// that was never added.
VARIANT Dispatch(IDispatch* dispatch) {
    VARIANT v;
    v.vt = VT_DISPATCH;
    v.pdispVal = dispatch;
    return v;
}
// The shape in which the browser sends urls and similar arguments. The target must outlive the
// call that uses it.
VARIANT Ref(VARIANT* target) {
    VARIANT v;
    v.vt = VT_VARIANT | VT_BYREF;
    v.pvarVal = target;
    return v;
}
// A null target gives the right type with nowhere to write, which the refusal cases below use.
// Otherwise the handler's answer lands in the caller's variable.
VARIANT BoolRef(VARIANT_BOOL* target) {
    VARIANT v;
    v.vt = VT_BOOL | VT_BYREF;
    v.pboolVal = target;
    return v;
}
VARIANT Int(LONG value) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}
// VARIANT_TRUE is -1, so a C++ true, which converts to 1, is translated instead of being stored
// directly.
VARIANT Bool(bool value) {
    VARIANT v;
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}
// Not owned: the texts live as long as the test's BSTR holders.
VARIANT Text(BSTR text) {
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = text;
    return v;
}

// Makes a real BSTR, whose length prefix a plain literal lacks, and frees it at the end of the
// scope. Keep it as a named local and do not copy it, since two holders would free the same
// string.
struct Bstr {
    explicit Bstr(const wchar_t* text) : value(SysAllocString(text)) {}
    ~Bstr() { SysFreeString(value); }
    BSTR value;
};

}  // namespace

class WebBrowserOnStandin : public ::testing::Test {
protected:
    // A fatal failure in here keeps the test body from running, so the bodies can use m_web and
    // m_browser without checking them.
    void SetUp() override { Build(L""); }

    // Makes the window, and with it the control and its browser, from a skin with extra
    // attributes. It can be called again within a test; m_web and m_browser then point to the new
    // pair.
    void Build(const wchar_t* attributes) {
        ASSERT_HRESULT_SUCCEEDED(m_standin.Result());
        // The earlier window goes first, so its control has let go of its browser before the next
        // one is made.
        m_window.reset();
        const std::wstring skin = std::wstring(L"<Window><VerticalLayout><WebBrowser name=\"web\" float=\"true\" "
                                               L"pos=\"10,10,210,110\" ") +
                                  attributes + L" /></VerticalLayout></Window>";
        m_window.reset(new ControlWindow(skin.c_str()));
        ASSERT_TRUE(m_window->IsBuilt());
        m_web = m_window->Find<SkinUI::CWebBrowserUI>(L"web");
        ASSERT_NE(nullptr, m_web);
        m_browser = m_standin.factory.last;
        ASSERT_NE(nullptr, m_browser);
        ASSERT_EQ(m_browser->Browser(), m_web->GetWebBrowser2());
        // Set only after the browser exists, so events fired during creation are not recorded
        // here. Tests of the creation itself read the browser's navigations or build their own
        // window.
        m_web->SetWebBrowserEventHandler(&m_handler);
    }

    Watchdog m_watchdog{30000, "web browser on the stand-in"};
    // Declared before the window so that it is destroyed after it: the class stays registered for
    // as long as a control might create the object.
    StandinRegistration<StandinWebBrowser> m_standin{kWebBrowserClsid};
    std::unique_ptr<ControlWindow> m_window;
    RecordingBrowserHandler m_handler;
    SkinUI::CWebBrowserUI* m_web = nullptr;
    StandinWebBrowser* m_browser = nullptr;
};

TEST_F(WebBrowserOnStandin, PageEventsReachTheHandlerAndNavigationCompleteInstallsTheUIHandler) {
    EXPECT_EQ(1, m_browser->events.advised);
    // Nothing is installed before the first completed navigation, so the pointer found after the
    // event must come from it.
    EXPECT_EQ(nullptr, m_browser->document->uiHandler);
    EXPECT_EQ(S_OK, m_browser->FirePageEvent(DISPID_NAVIGATECOMPLETE2, kPage));
    // The control has several interface bases at different addresses; the cast picks the one that
    // the document was given.
    EXPECT_EQ(static_cast<IDocHostUIHandler*>(m_web), m_browser->document->uiHandler);
    EXPECT_EQ(S_OK, m_browser->FirePageEvent(DISPID_DOCUMENTCOMPLETE, kPage));
    const std::vector<std::wstring> expected = {std::wstring(L"NavigateComplete2 ") + kPage,
                                                std::wstring(L"DocumentComplete ") + kPage};
    EXPECT_EQ(expected, m_handler.lines);
    EXPECT_TRUE(m_handler.sourcesMatch);
}

TEST_F(WebBrowserOnStandin, EventsWithoutTheBrowsersArgumentsAreRefusedBeforeAnyHandler) {
    IDispatch* browser = m_browser->Browser();
    Bstr url(kPage);
    Bstr title(L"Title");
    VARIANT address = Text(url.value);
    VARIANT_BOOL cancel = VARIANT_FALSE;
    IDispatch* created = nullptr;
    // The out slot for a new browser is a reference to an interface pointer, which none of the
    // helpers makes. The recording handler leaves it null.
    VARIANT createdRef;
    createdRef.vt = VT_DISPATCH | VT_BYREF;
    createdRef.ppdispVal = &created;

    struct Case {
        const char* what;
        DISPID id;
        std::vector<VARIANT> args;  // declaration order
        HRESULT expected;
        const wchar_t* line;        // what the handler writes down, null for nothing
    };
    // The refused rows come first and are wrong in count, in passing by value or by reference, or
    // in type. A null cancel reference counts as a type mismatch although its type tag is right.
    // Next come two ids that end without a handler call, one known and one unknown, and last the
    // accepted events.
    const Case cases[] = {
        {"document complete, one argument", DISPID_DOCUMENTCOMPLETE, {Dispatch(browser)}, DISP_E_BADPARAMCOUNT,
         nullptr},
        {"document complete, three arguments", DISPID_DOCUMENTCOMPLETE,
         {Dispatch(browser), Ref(&address), Int(1)}, DISP_E_BADPARAMCOUNT, nullptr},
        {"document complete, url not by reference", DISPID_DOCUMENTCOMPLETE, {Dispatch(browser), Text(url.value)},
         DISP_E_TYPEMISMATCH, nullptr},
        {"document complete, source not a dispatch", DISPID_DOCUMENTCOMPLETE, {Text(url.value), Ref(&address)},
         DISP_E_TYPEMISMATCH, nullptr},
        {"before navigate, cancel a null reference", DISPID_BEFORENAVIGATE2,
         {Dispatch(browser), Ref(&address), Ref(&address), Ref(&address), Ref(&address), Ref(&address),
          BoolRef(nullptr)},
         DISP_E_TYPEMISMATCH, nullptr},
        {"before navigate, cancel by value", DISPID_BEFORENAVIGATE2,
         {Dispatch(browser), Ref(&address), Ref(&address), Ref(&address), Ref(&address), Ref(&address),
          Bool(false)},
         DISP_E_TYPEMISMATCH, nullptr},
        {"navigate error, four arguments", DISPID_NAVIGATEERROR,
         {Dispatch(browser), Ref(&address), Ref(&address), Ref(&address)}, DISP_E_BADPARAMCOUNT, nullptr},
        {"new window, target by value", DISPID_NEWWINDOW3,
         {Dispatch(nullptr), BoolRef(&cancel), Int(0), Text(url.value), Text(url.value)}, DISP_E_TYPEMISMATCH,
         nullptr},
        {"title change, a number", DISPID_TITLECHANGE, {Int(5)}, DISP_E_TYPEMISMATCH, nullptr},
        {"title change, no argument", DISPID_TITLECHANGE, {}, DISP_E_BADPARAMCOUNT, nullptr},
        {"command state, command a text", DISPID_COMMANDSTATECHANGE, {Text(title.value), Bool(true)},
         DISP_E_TYPEMISMATCH, nullptr},
        {"status text, answered without a call", DISPID_STATUSTEXTCHANGE, {Text(title.value)}, S_OK, nullptr},
        {"an id the sink does not know", 999, {Text(title.value)}, DISP_E_MEMBERNOTFOUND, nullptr},
        {"title change", DISPID_TITLECHANGE, {Text(title.value)}, S_OK, L"TitleChange Title"},
        {"command state", DISPID_COMMANDSTATECHANGE, {Int(2), Bool(true)}, S_OK, L"CommandStateChange 2 on"},
        {"new window", DISPID_NEWWINDOW3,
         {createdRef, BoolRef(&cancel), Int(6), Text(url.value), Text(url.value)}, S_OK,
         L"NewWindow3 http://127.0.0.1:9/page 6"},
    };
    for (const Case& c : cases) {
        // Each row starts from an empty list, so a line can only come from its own event.
        m_handler.lines.clear();
        EXPECT_EQ(c.expected, m_browser->Fire(c.id, c.args)) << c.what;
        // A null line becomes an empty list, so an unwanted call fails the row just as a missing
        // one does.
        const std::vector<std::wstring> expected =
            c.line != nullptr ? std::vector<std::wstring>{c.line} : std::vector<std::wstring>{};
        EXPECT_EQ(expected, m_handler.lines) << c.what;
    }
    EXPECT_EQ(VARIANT_TRUE, cancel) << "the handler's answer reaches the browser";

    // Calls that are no events at all.
    IDispatch* sink = m_browser->events.sink;
    // The direct calls below go through this pointer, because they need parameter blocks of their
    // own making.
    ASSERT_NE(nullptr, sink);
    m_handler.lines.clear();
    // DISPPARAMS holds arguments last to first, so the url stands at index 0 and the source at
    // index 1, the reverse of the table above.
    VARIANT args[2] = {Ref(&address), Dispatch(browser)};
    DISPID named = 0;
    // Count and types are right here, so the one named argument alone must cause the refusal.
    DISPPARAMS withNames = {args, &named, 2, 1};
    EXPECT_EQ(DISP_E_NONAMEDARGS, sink->Invoke(DISPID_DOCUMENTCOMPLETE, IID_NULL, 0, DISPATCH_METHOD, &withNames,
                                               nullptr, nullptr, nullptr));
    EXPECT_EQ(DISP_E_BADPARAMCOUNT,
              sink->Invoke(DISPID_DOCUMENTCOMPLETE, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr));
    // Claims two arguments without an array; the sink has to notice this before it reads the first
    // one.
    DISPPARAMS noArray = {nullptr, nullptr, 2, 0};
    EXPECT_EQ(DISP_E_BADPARAMCOUNT,
              sink->Invoke(DISPID_DOCUMENTCOMPLETE, IID_NULL, 0, DISPATCH_METHOD, &noArray, nullptr, nullptr, nullptr));
    // The same arguments as a valid event, so only the interface id, which must be IID_NULL, can
    // be the reason for the refusal.
    DISPPARAMS good = {args, nullptr, 2, 0};
    EXPECT_EQ(E_INVALIDARG, sink->Invoke(DISPID_DOCUMENTCOMPLETE, IID_IDispatch, 0, DISPATCH_METHOD, &good, nullptr,
                                         nullptr, nullptr));
    // Starts at a value that is no valid index here, so the 0 checked below must have been written
    // by the sink.
    UINT argError = 99;
    VARIANT wrong[2] = {Text(url.value), Dispatch(browser)};
    DISPPARAMS wrongType = {wrong, nullptr, 2, 0};
    EXPECT_EQ(DISP_E_TYPEMISMATCH, sink->Invoke(DISPID_DOCUMENTCOMPLETE, IID_NULL, 0, DISPATCH_METHOD, &wrongType,
                                                nullptr, nullptr, &argError));
    EXPECT_EQ(0u, argError) << "the url is the last argument of the array";
    // Covers all the direct calls since the list was last cleared.
    EXPECT_TRUE(m_handler.lines.empty());
}

TEST_F(WebBrowserOnStandin, ScriptCallReachesThePage) {
    IDispatch* page = m_web->GetHtmlWindow();
    ASSERT_NE(nullptr, page);
    Bstr hello(L"hello");
    VARIANT argument = Text(hello.value);
    VARIANT result;
    // The result is an out value and has to start as a valid empty variant.
    VariantInit(&result);
    EXPECT_EQ(S_OK, SkinUI::CWebBrowserUI::InvokeScriptMethod(page, L"pageFunction", &result, &argument, 1));
    EXPECT_EQ(VT_I4, result.vt);
    EXPECT_EQ(7, result.lVal);
    EXPECT_EQ(E_FAIL, SkinUI::CWebBrowserUI::InvokeScriptMethod(page, L"noSuchFunction", &result, &argument, 1));
    EXPECT_EQ(E_INVALIDARG, SkinUI::CWebBrowserUI::InvokeScriptMethod(nullptr, L"pageFunction", &result));
    // One entry for three calls: neither the unknown name nor the null page got as far as the
    // page's function.
    const std::vector<std::vector<std::wstring>> calls = {{L"hello"}};
    EXPECT_EQ(calls, m_browser->document->window->calls);
    // GetHtmlWindow hands over a reference, which the caller gives back.
    page->Release();
}

TEST_F(WebBrowserOnStandin, AcceleratorsGoToThePageOnlyWhileTheFocusIsInside) {
    HWND page = m_browser->window;
    ASSERT_NE(nullptr, page);
    // The control can recognise focus inside the page only if the page's window lies below its
    // host window, so this is settled before the focus is moved.
    ASSERT_TRUE(IsChild(m_web->GetHostWindow(), page));
    SetForegroundWindow(m_window->Hwnd());
    SetActiveWindow(m_window->Hwnd());

    SetFocus(page);
    // Windows can turn down a focus change; stopping here keeps that from looking like a fault in
    // the key routing.
    ASSERT_EQ(page, GetFocus());
    // Posted, not sent: a sent message goes straight to the window procedure and never passes the
    // message loop, where accelerators are translated.
    PostMessageW(page, WM_KEYDOWN, VK_F5, 0);
    // A message that is no key, sent with the focus inside, must not be offered to the page as an
    // accelerator.
    PostMessageW(page, WM_MOUSEMOVE, 0, 0);
    skinuitest::PumpMessages();
    EXPECT_EQ(std::vector<WPARAM>{VK_F5}, m_browser->accelerators);

    SetFocus(m_window->Hwnd());
    ASSERT_EQ(m_window->Hwnd(), GetFocus());
    // A different key from the first, so a wrong delivery would show as a second, distinct entry.
    PostMessageW(m_window->Hwnd(), WM_KEYDOWN, VK_F6, 0);
    skinuitest::PumpMessages();
    EXPECT_EQ(std::vector<WPARAM>{VK_F5}, m_browser->accelerators) << "the focus is outside the page";
}

// Giving the host window the focus must activate the object in that window, with a rectangle in
// the host window's own coordinates.
TEST_F(WebBrowserOnStandin, FocusedHostWindowActivatesTheObjectAtItsOwnOrigin) {
    HWND host = m_web->GetHostWindow();
    ASSERT_NE(nullptr, host);
    ASSERT_NE(m_window->Hwnd(), host);
    SetForegroundWindow(m_window->Hwnd());
    // SetFocus delivers WM_SETFOCUS before it returns, so the verb can be checked without pumping
    // messages.
    SetFocus(host);
    ASSERT_EQ(host, GetFocus());
    // Guards the calls to back() below, which are undefined on an empty list.
    ASSERT_FALSE(m_browser->verbs.empty());
    EXPECT_EQ(OLEIVERB_UIACTIVATE, m_browser->verbs.back());
    EXPECT_EQ(host, m_browser->verbParents.back());
    // Width 210 - 10 = 200 and height 110 - 10 = 100. The offset of 10 already lies in the host
    // window's position; passing it on would shift the object twice.
    const RECT expected = {0, 0, 200, 100};  // the control is 10,10,210,110
    const RECT& given = m_browser->verbRects.back();
    EXPECT_TRUE(EqualRect(&expected, &given)) << given.left << "," << given.top << "," << given.right << ","
                                              << given.bottom;
}

// Calls the control's host interfaces directly, as the browser would, with a handler that answers
// but writes no out values.
TEST_F(WebBrowserOnStandin, DocumentHostAnswersAndClearsOutValuesTheHandlerLeaves) {
    IDocHostUIHandler* host = static_cast<IDocHostUIHandler*>(m_web);
    DOCHOSTUIINFO info = {};
    info.cbSize = sizeof(info);
    // A flag set by the caller, to show that the control's own flags are added to it and do not
    // replace it.
    info.dwFlags = DOCHOSTUIFLAG_DIALOG;
    host->GetHostInfo(&info);
    EXPECT_EQ(static_cast<DWORD>(DOCHOSTUIFLAG_DIALOG | 0x200004), info.dwFlags);

    // The handler answers S_OK for these without writing their out values.
    IDispatch* external = reinterpret_cast<IDispatch*>(static_cast<INT_PTR>(0x1234));
    EXPECT_EQ(S_OK, host->GetExternal(&external));
    EXPECT_EQ(nullptr, external);
    LPWSTR translated = reinterpret_cast<LPWSTR>(static_cast<INT_PTR>(0x1234));
    Bstr url(kPage);
    // The recording handler does not override this request, so the answer comes from its base
    // class and no line is written.
    EXPECT_EQ(S_OK, host->TranslateUrl(0, url.value, &translated));
    EXPECT_EQ(nullptr, translated);
    IDataObject* filtered = reinterpret_cast<IDataObject*>(static_cast<INT_PTR>(0x1234));
    EXPECT_EQ(S_OK, host->FilterDataObject(nullptr, &filtered));
    EXPECT_EQ(nullptr, filtered);
    LPOLESTR key = reinterpret_cast<LPOLESTR>(static_cast<INT_PTR>(0x1234));
    EXPECT_EQ(S_OK, host->GetOptionKeyPath(&key, 0));
    EXPECT_EQ(nullptr, key);

    // Script errors: no dialog, scripts go on.
    IOleCommandTarget* target = static_cast<IOleCommandTarget*>(m_web);
    // The group is checked before the command: 40 means something in this group only, and 41 in
    // the right group gets a different error from 40 in a wrong one.
    const GUID docHostGroup = {0xf38bc242, 0xb950, 0x11d1, {0x89, 0x18, 0x00, 0xc0, 0x4f, 0xc2, 0xc8, 0x36}};
    VARIANT out;
    VariantInit(&out);
    EXPECT_EQ(S_OK, target->Exec(&docHostGroup, 40, 0, nullptr, &out));
    EXPECT_EQ(VT_BOOL, out.vt);
    EXPECT_EQ(VARIANT_TRUE, out.boolVal);
    EXPECT_EQ(OLECMDERR_E_NOTSUPPORTED, target->Exec(&docHostGroup, 41, 0, nullptr, &out));
    EXPECT_EQ(OLECMDERR_E_UNKNOWNGROUP, target->Exec(&IID_IUnknown, 40, 0, nullptr, &out));
    EXPECT_EQ(OLECMDERR_E_UNKNOWNGROUP, target->Exec(nullptr, 40, 0, nullptr, &out));

    // Services: the security manager (which leaves every decision to the
    // browser's default) and downloads, which reach the handler.
    IServiceProvider* services = static_cast<IServiceProvider*>(m_web);
    IInternetSecurityManager* security = nullptr;
    ASSERT_EQ(S_OK, services->QueryService(IID_IInternetSecurityManager, IID_IInternetSecurityManager,
                                           reinterpret_cast<void**>(&security)));
    DWORD zone = 0xBAD;
    // This answer hands the decision back to the system's own security manager, so installing this
    // one does not change the browser's policy.
    EXPECT_EQ(INET_E_DEFAULT_ACTION, security->MapUrlToZone(url.value, &zone, 0));
    BYTE policy[4] = {0, 0, 0, 0};
    EXPECT_EQ(INET_E_DEFAULT_ACTION,
              security->ProcessUrlAction(url.value, URLACTION_SCRIPT_RUN, policy, sizeof(policy), nullptr, 0, 0, 0));
    // QueryService returned a counted reference, so the test releases it.
    security->Release();
    IDownloadManager* downloads = nullptr;
    ASSERT_EQ(S_OK, services->QueryService(__uuidof(IDownloadManager), __uuidof(IDownloadManager),
                                           reinterpret_cast<void**>(&downloads)));
    // The recorder looks at none of these arguments, so nulls are enough to show that the call
    // reaches it.
    EXPECT_EQ(S_OK, downloads->Download(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, 0));
    downloads->Release();
    // Any pointer that is not null will do: an unknown service must clear it as well as fail.
    void* other = &out;
    EXPECT_EQ(E_NOINTERFACE, services->QueryService(IID_IWebBrowser2, IID_IWebBrowser2, &other));
    EXPECT_EQ(nullptr, other);
    // GetExternal and Download are the only requests made above that the recorder overrides.
    EXPECT_EQ(std::vector<std::wstring>({L"GetExternal", L"Download"}), m_handler.lines);
}

// A control with neither window nor handler must still answer its host interfaces. Most arguments
// are null, so these paths must not follow them either.
TEST(WebBrowserWithoutHandler, DocumentHostRequestsGetTheDefaultAnswers) {
    SkinUI::CWebBrowserUI web;
    IDocHostUIHandler* host = static_cast<IDocHostUIHandler*>(&web);
    // S_FALSE says that the host showed no menu, so the browser goes on to show its own.
    EXPECT_EQ(S_FALSE, host->ShowContextMenu(0, nullptr, nullptr, nullptr));
    EXPECT_EQ(S_FALSE, host->TranslateAccelerator(nullptr, nullptr, 0));
    EXPECT_EQ(S_OK, host->ShowUI(0, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(E_NOTIMPL, host->EnableModeless(TRUE));
    IDispatch* external = reinterpret_cast<IDispatch*>(static_cast<INT_PTR>(0x1234));
    // The result differs from that with a handler, S_FALSE in place of S_OK, but the out value is
    // cleared all the same.
    EXPECT_EQ(S_FALSE, host->GetExternal(&external));
    EXPECT_EQ(nullptr, external);
    LPWSTR translated = reinterpret_cast<LPWSTR>(static_cast<INT_PTR>(0x1234));
    EXPECT_EQ(E_NOTIMPL, host->TranslateUrl(0, nullptr, &translated));
    EXPECT_EQ(nullptr, translated);
    IDataObject* filtered = reinterpret_cast<IDataObject*>(static_cast<INT_PTR>(0x1234));
    EXPECT_EQ(E_NOTIMPL, host->FilterDataObject(nullptr, &filtered));
    EXPECT_EQ(nullptr, filtered);
}

TEST_F(WebBrowserOnStandin, HomePageIsOpenedAtCreationOnlyWithAutoNavigation) {
    struct Case {
        const wchar_t* attributes;
        std::vector<std::wstring> navigations;
    };
    // The value of autonavi is compared without regard to case, so "TRUE" works, but "yes" does
    // not count as true. Auto navigation without a home page opens nothing.
    const Case cases[] = {
        {L"homepage=\"http://127.0.0.1:9/home\" autonavi=\"TRUE\"", {L"Navigate2 http://127.0.0.1:9/home"}},
        {L"homepage=\"http://127.0.0.1:9/home\" autonavi=\"yes\"", {}},
        {L"autonavi=\"true\"", {}},
    };
    for (const Case& c : cases) {
        // Makes a new browser for each row, so its navigations hold only what this creation did.
        Build(c.attributes);
        // Narrows the attributes for the failure message; this works because they are plain ASCII.
        const std::string shown(c.attributes, c.attributes + wcslen(c.attributes));
        EXPECT_EQ(c.navigations, m_browser->navigations) << shown;
    }
    // The control is the one from the last row, which has no home page.
    m_web->NavigateHomePage();  // no home page: nothing
    m_web->SetHomePage(L"http://127.0.0.1:9/other");
    m_web->NavigateHomePage();
    m_web->Navigate2(L"about:blank");
    m_web->Navigate2(L"");
    m_web->Navigate(nullptr);
    m_web->Refresh();
    // An explicit call opens the home page with Navigate, while creation used Navigate2. The empty
    // and the null url leave no entry, and Refresh is counted separately.
    EXPECT_EQ(std::vector<std::wstring>({L"Navigate http://127.0.0.1:9/other", L"Navigate2 about:blank"}),
              m_browser->navigations);
    EXPECT_EQ(1, m_browser->refreshCount);
}

// Replaces the browser once and then destroys the window, checking both times that the object left
// behind has been closed and disconnected.
TEST_F(WebBrowserOnStandin, MakingTheBrowserAgainClosesTheOldOneAndMovesTheEventSink) {
    // The test keeps each browser, and with it its document, beyond the
    // control's hold: neither may keep pointers into the control.
    StandinWebBrowser* old = m_browser;
    // Without this reference the old browser could be destroyed with the control's release, and
    // the checks below would read freed memory.
    old->AddRef();
    // Makes the document hold a pointer to the control, so that there is something to clear.
    ASSERT_EQ(S_OK, old->FirePageEvent(DISPID_NAVIGATECOMPLETE2, kPage));
    ASSERT_NE(nullptr, old->document->uiHandler);
    EXPECT_TRUE(m_web->SetClsid(kWebBrowserClsid));
    // The position is unchanged; laying out again after SetClsid is what brings the new browser
    // into being.
    m_web->SetPos({10, 10, 210, 110});
    StandinWebBrowser* fresh = m_standin.factory.last;
    ASSERT_NE(old, fresh);
    // Exactly once: the change of class and the new creation must not both close it.
    EXPECT_EQ(1, old->closeCount);
    EXPECT_EQ(1, old->events.unadvised);
    EXPECT_EQ(nullptr, old->events.sink);
    EXPECT_EQ(nullptr, old->document->uiHandler);
    EXPECT_EQ(1, fresh->events.advised);
    EXPECT_EQ(fresh->Browser(), m_web->GetWebBrowser2());

    // Destroying the window releases the browser the same way.
    fresh->AddRef();
    ASSERT_EQ(S_OK, fresh->FirePageEvent(DISPID_NAVIGATECOMPLETE2, kPage));
    ASSERT_NE(nullptr, fresh->document->uiHandler);
    m_window.reset();
    EXPECT_EQ(1, fresh->closeCount);
    EXPECT_EQ(1, fresh->events.unadvised);
    EXPECT_EQ(nullptr, fresh->document->uiHandler);
    fresh->Release();
    old->Release();
}

// Stands outside the fixture because the fixture sets its handler only after the browser exists,
// too late for the events of creation.
TEST(WebBrowserCreation, HandlerSetBeforeCreationHearsTheHomePageNavigationStart) {
    Watchdog watchdog(30000, "home page navigation");
    StandinRegistration<StandinWebBrowser> standin(kWebBrowserClsid);
    ASSERT_HRESULT_SUCCEEDED(standin.Result());
    // Declared before the window and so destroyed after it: the control keeps a pointer to the
    // handler for as long as it lives.
    RecordingBrowserHandler handler;
    ControlWindow window(L"<Window><VerticalLayout name=\"root\" /></Window>");
    ASSERT_TRUE(window.IsBuilt());
    auto* root = window.Find<SkinUI::CContainerUI>(L"root");
    ASSERT_NE(nullptr, root);

    // As an owner does: the handler is set before the first layout makes
    // the browser.
    auto* web = new SkinUI::CWebBrowserUI();
    root->Add(web);
    web->SetWebBrowserEventHandler(&handler);
    web->SetAttribute(L"homepage", L"http://127.0.0.1:9/home");
    web->SetAttribute(L"autonavi", L"true");
    // The position comes last because it creates the browser, which reads the home page and
    // autonavi at that moment.
    web->SetPos({10, 10, 210, 110});
    ASSERT_NE(nullptr, standin.factory.last);
    EXPECT_EQ(std::vector<std::wstring>{L"Navigate2 http://127.0.0.1:9/home"}, standin.factory.last->navigations);
    // The request reached the browser and its event came back to the handler, so the event sink
    // was connected before the navigation began.
    EXPECT_EQ(std::vector<std::wstring>{L"BeforeNavigate2 http://127.0.0.1:9/home"}, handler.lines);
    root->Remove(web);
}
