/*
 * Runs the real main window in a test process whose hosts, shell calls and tray calls are
 * redirected before the first window exists. That redirection is process-wide and done once; SetUp
 * and TearDown add and remove what belongs to a single test. OpenWindow swaps XML resources, loads
 * manager and strings from them and creates the window, and CloseWindow undoes this in the reverse
 * direction, workers before window. The pumping helpers run on the test's thread, while BoxAnswer
 * works from a second thread, because a modal box keeps the first one busy. Log and shell record
 * outlive the individual tests, so a test reads the log from a remembered offset and starts with a
 * cleared record.
 */
#include "tests/app/main_window/main_window_fixture.h"

#include <objbase.h>
#include <ole2.h>

#include <regex>

#include "app/main_window/shell_calls.h"
#include "app/startup/skin_source.h"
#include "foundation/http/http_dns_config.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/text_convert.h"
#include "installer/browsers.h"
#include "installer/shell_execute.h"
#include "installer/xml_resource.h"
#include "services/analytics/analytics_hosts.h"
#include "services/webapi/api_hosts.h"
#include "services/webapi/prodweb_host.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/window/window_impl_base.h"

namespace mainwindowtest {

const char kDeadHost[] = "https://127.0.0.1:9";

namespace {

const int kProductResourceId = 106;
const int kLangResourceId = 131;

// ---- the recorded shell ----------------------------------------------------

int RecordShellCall(const wchar_t* verb, const wchar_t* file, const wchar_t* params, const wchar_t*, int)
{
    ShellRecord& record = Shell();
    std::lock_guard<std::mutex> guard(record.lock);
    // Null arguments become empty fields, as building a wstring from a null pointer is undefined;
    // the two separators are there even so, as in "|file|".
    record.shellCalls.push_back(std::wstring(verb ? verb : L"") + L"|" + (file ? file : L"") + L"|" +
                                (params ? params : L""));
    // ShellExecute reports success with a value above 32, so the caller goes on as if the program
    // had started.
    return 42;
}

// The desktop's shell, which would start the product as the desktop's user:
// recorded as "desktop|<file>|<params>", and nothing starts.
DesktopShellStart RecordDesktopShellCall(const wchar_t* file, const wchar_t* params, const wchar_t*, int)
{
    ShellRecord& record = Shell();
    std::lock_guard<std::mutex> guard(record.lock);
    record.shellCalls.push_back(std::wstring(L"desktop|") + (file ? file : L"") + L"|" + (params ? params : L""));
    return DesktopShellStart::Started;
}

// ---- the world, once per process ------------------------------------------

struct World {
    testsupport::ScratchDir logDir;
    std::wstring logPath;
    bool skin = false;

    // The log comes first, so that the steps after it can write to it, and the hosts and shell
    // hooks are set before a test can create a manager or a window.
    World()
    {
        OleInitialize(nullptr);
        // One log for the process: threads of a finished test may still write.
        logPath = logDir.File(L"vqIXO.log");
        g_simpleLog = new simpleLog(UnicodeToAnsi(logPath));
        simpleLog::Log();
        SkinUI::CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
        // Only stored here: a constructor cannot use ASSERT, so SetUp checks it for each test.
        skin = InitSkin();

        SetApiHosts(kDeadHost, kDeadHost);
        SetProductWebBase(kDeadHost);
        SetAnalyticsHosts("127.0.0.1", "127.0.0.1", 9);
        SetHttpDnsResolvers(std::string(kDeadHost) + "/dns-query", std::string(kDeadHost) + "/dns-query");
        SetAppPathsKey(L"Software\\IxoMainWindowTests\\NoAppPaths\\");
        SetShellExecuteFn(&RecordShellCall);
        SetDesktopShellExecuteFn(&RecordDesktopShellCall);
        WindowShellCalls& calls = GetWindowShellCalls();
        calls.notifyIcon = [](DWORD message, NOTIFYICONDATAW&) -> BOOL {
            ShellRecord& record = Shell();
            std::lock_guard<std::mutex> guard(record.lock);
            record.notifyIconCalls.push_back(message);
            return TRUE;
        };
        calls.taskbar = [](HWND, TBPFLAG, int) {};
    }
};

World& TheWorld()
{
    static World* world = new World();  // lives as long as the threads that log
    return *world;
}

size_t LogSize()
{
    // Reads the whole file; the size serves as the byte offset at which LogSince starts.
    return testsupport::ReadFileBytes(TheWorld().logPath).size();
}

// Goes through the input once, character by character, so the ampersands it adds are not escaped
// again: "a<b&c" becomes "a&lt;b&amp;c". Apostrophes stay as they are, which is valid in element
// text.
std::string XmlEscape(const std::string& text)
{
    std::string out;
    for (char ch : text) {
        if (ch == '&') out += "&amp;";
        else if (ch == '<') out += "&lt;";
        else if (ch == '>') out += "&gt;";
        else if (ch == '"') out += "&quot;";
        else out += ch;
    }
    return out;
}

const std::vector<std::pair<std::string, std::string>>& ProductDefaults()
{
    static const std::string host = kDeadHost;
    // A vector of pairs rather than a map, so ProductXml writes the elements in this order. The
    // French language name is split into two literals because a hex escape takes in every hex
    // digit that follows, and the "a" of "ais" is one.
    static const std::vector<std::pair<std::string, std::string>> defaults = {
        {"ProductSkin", "default"},
        {"ProductBrand", "Talvenor"},
        {"ProductName", "Quillory"},
        {"ProductExe", "Quillory.exe"},
        {"FoldBottom", "1"},
        {"PrivacyPost", "0"},
        {"IsAllowInstallAdminPath", "1"},
        {"ServerHost", host + "/"},
        {"ProductID", "10482"},
        {"Channel", "official"},
        {"DownloadFirstUrl", host + "/quillory/"},
        {"Downurl", "<OnlyUseLocalUrl>1</OnlyUseLocalUrl><Url_Down>" + host + "/pkg/Quillory_x86.exe</Url_Down>"},
        {"Downurl_x64", "<OnlyUseLocalUrl>1</OnlyUseLocalUrl><Url_Down>" + host + "/pkg/Quillory_x64.exe</Url_Down>"},
        {"Downurl_arm64",
         "<OnlyUseLocalUrl>1</OnlyUseLocalUrl><Url_Down>" + host + "/pkg/Quillory_arm64.exe</Url_Down>"},
        {"InstallTime", "240"},
        {"Installurl", "<OnlyUseLocalUrl>1</OnlyUseLocalUrl><Url_Install>" + host + "/thank-you</Url_Install>"},
        {"Url_License", host + "/license"},
        {"UserAgreementUrl", ""},
        {"PrivacyAgreementUrl", ""},
        {"Languages", "English,Deutsch,Fran\xC3\xA7" "ais,\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
        {"Dotnetminver", ""},
        {"AgreeUserLicense", "1"},
        {"StartupProduct", "0"},
        {"NotSupportWin32", "0"},
        {"SceneCode", "default"},
        {"BannerImg", ""},
        {"AllowRunTimeInstall", "1"},
        {"IsDelInstaller", "0"},
        {"InstallerStorageDirectory", "0"},
        {"InstallationConfirmation", "0"},
        {"Dependent", ""},
    };
    return defaults;
}

// Elements whose value is markup, not text.
bool IsMarkup(const std::string& name)
{
    // Escaping these would turn their inner tags into plain text. A new element that holds child
    // elements has to be listed here too.
    return name == "Downurl" || name == "Downurl_x64" || name == "Downurl_arm64" || name == "Installurl" ||
           name == "Dependent";
}

}  // namespace

// ---- the world's pieces ---------------------------------------------------------

ShellRecord& Shell()
{
    // Allocated once and not deleted, so a thread that still records a call while the process ends
    // finds a live mutex.
    static ShellRecord* record = new ShellRecord();
    return *record;
}

std::vector<std::wstring> ShellRecord::Calls()
{
    // Returns a copy made under the lock, so the test can walk through it while other threads go
    // on recording.
    std::lock_guard<std::mutex> guard(lock);
    return shellCalls;
}

void ShellRecord::Clear()
{
    // The mutex is not recursive: a caller that already holds the lock to read notifyIconCalls
    // must release it before calling this or Calls.
    std::lock_guard<std::mutex> guard(lock);
    shellCalls.clear();
    notifyIconCalls.clear();
}

std::string ProductXml(const std::map<std::string, std::string>& changes)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Product>\n";
    // A working copy from which used entries are struck out; what remains after the defaults are
    // the elements they lack. With PrivacyPost and a new element X given, PrivacyPost is replaced
    // in its place and X is appended at the end.
    std::map<std::string, std::string> rest = changes;
    for (const auto& entry : ProductDefaults()) {
        const auto changed = rest.find(entry.first);
        // Has to be a copy, not a reference: the next line erases the map entry the value may come
        // from.
        const std::string value = changed == rest.end() ? entry.second : changed->second;
        if (changed != rest.end()) rest.erase(changed);
        xml += "<" + entry.first + ">" + (IsMarkup(entry.first) ? value : XmlEscape(value)) + "</" + entry.first +
               ">\n";
    }
    for (const auto& entry : rest) {
        xml += "<" + entry.first + ">" + (IsMarkup(entry.first) ? entry.second : XmlEscape(entry.second)) + "</" +
               entry.first + ">\n";
    }
    return xml + "</Product>\n";
}

std::string LangXml(const std::map<std::wstring, std::wstring>& changes)
{
    // Starts from the program's own strings; otherwise an earlier replacement would be read back
    // and its changes carried into this one.
    RestoreXmlResource(kLangResourceId);
    std::string xml;
    EXPECT_EQ(ReadXmlResource(kLangResourceId, xml), XmlResourceStatus::Found);
    std::string added;
    for (const auto& change : changes) {
        const std::string name = WideToUtf8(change.first);
        // The name goes into the pattern unescaped, so regex characters in it keep their special
        // meaning. The text part stops at the next "<", so an item that contains child elements
        // does not match and would stay beside the added one.
        const std::regex item("<item name=\"" + name + "\">[^<]*</item>");
        xml = std::regex_replace(xml, item, "");
        added += "<item name=\"" + name + "\">" + XmlEscape(WideToUtf8(change.second)) + "</item>\n";
    }
    const size_t end = xml.rfind("</Lang>");
    EXPECT_NE(end, std::string::npos);
    // The expectation above does not stop the function, and insert at npos would throw.
    if (end != std::string::npos) xml.insert(end, added);
    return xml;
}

// ---- the window ---------------------------------------------------------------------

void MainWindowTest::SetUpTestSuite()
{
    TheWorld();
}

void MainWindowTest::SetUp()
{
    // A fatal failure in SetUp makes gtest skip the test body, so no window is opened without its
    // skin.
    ASSERT_TRUE(TheWorld().skin) << "the program carries no skin zip";
    SetStorageVolumes(&volumes);
    Shell().Clear();
}

void MainWindowTest::TearDown()
{
    // The window goes first, while the volumes and replaced resources its threads may use are
    // still in place. The volumes are a member of this fixture, so their pointer must be withdrawn
    // before the fixture is destroyed.
    CloseWindow();
    SetStorageVolumes(nullptr);
    RestoreXmlResource(kProductResourceId);
    RestoreXmlResource(kLangResourceId);
}

// A failed ASSERT in here returns only from this function; the calling test goes on unless it
// checks for the failure itself.
void MainWindowTest::OpenWindow(const WindowOptions& options)
{
    // The manager and the string table are replaced below, so a window built on the former ones
    // has to be gone by then.
    ASSERT_EQ(m_window, nullptr) << "one window per test";
    // Taken before the manager loads, so LogSince also covers the lines written while loading.
    m_logStart = LogSize();
    ReplaceXmlResource(kProductResourceId, ProductXml(options.product));
    mgr = std::make_unique<IxoMgr>(DownloadManagerFactory{});
    ASSERT_TRUE(mgr->LoadLocalXml());
    mgr->ReadRunConfig();
    // Runs after the configuration was read, so what it sets is not overwritten by it, and before
    // the strings and the window, which then see its changes.
    if (options.prepareManager) options.prepareManager(*mgr);

    if (!options.texts.empty()) ReplaceXmlResource(kLangResourceId, LangXml(options.texts));
    lang = std::make_unique<LangTable>();
    ASSERT_TRUE(lang->loadLangXML(mgr->productConfig.ProductBrand));
    // The table is loaded by now, so the replaced strings are needed no longer. The product
    // resource, in contrast, stays replaced until TearDown.
    RestoreXmlResource(kLangResourceId);

    HINSTANCE instance = GetModuleHandleW(nullptr);
    m_window = new IxoWnd(instance, *mgr, *lang);
    m_hwnd = m_window->Create(nullptr, mgr->productConfig.ProductName.c_str(), 0x80B, 0, 0, 0, 500, 400);
    if (!m_hwnd) m_window = nullptr;  // deleted itself
    ASSERT_NE(m_hwnd, nullptr);
    mgr->mainWindow = m_hwnd;
    m_window->SetIcon(101);
    m_window->CenterWindow();
    if (options.show) m_window->ShowWindow(true, true);
    if (!options.waitForPrepare) return;
    // Delivers what the creation posted before this thread blocks in the wait; the second pump
    // delivers what was queued meanwhile.
    Pump();
    ASSERT_TRUE(m_window->WaitForPrepare(30000)) << "the prepare thread did not end";
    Pump();
    if (options.show) UpdateWindow(m_hwnd);
}

// Can be called twice: the second call finds no window and returns. If the window was already
// destroyed, the object is not touched and only the pointers and the message queue are cleaned up.
void MainWindowTest::CloseWindow()
{
    if (!m_window) return;
    if (IsWindow(m_hwnd)) {
        if (!m_window->IsStopping()) PostMessageW(m_hwnd, WM_EXIT_APP, 0, 0);
        // EXPECT rather than ASSERT from here on, so that a timeout still leads to the destruction
        // of the window and the emptied queue.
        EXPECT_TRUE(PumpUntil([this] { return m_window->IsStopping(); }, 20000)) << "WM_EXIT_APP was not handled";
        // Must come before DestroyWindow, which deletes the object the workers may still be using.
        EXPECT_TRUE(m_window->WaitForWorkerThreads(30000)) << "a worker thread did not end";
        DestroyWindow(m_hwnd);  // deletes the window object
    }
    m_window = nullptr;
    m_hwnd = nullptr;
    // The quit that ended the run's message loop, and whatever else is left.
    MSG msg;
    // A WM_QUIT left in the queue would end the message loop of the next test on this thread.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message != WM_QUIT) DispatchMessageW(&msg);
    }
}

SkinUI::CControlUI* MainWindowTest::Find(const wchar_t* name)
{
    return m_window ? m_window->GetPaintManager().FindControl(name) : nullptr;
}

// Pump(0) makes a single pass without waiting. Pump(300) repeats passes for about 300 ms, resting
// up to 10 ms between them unless input arrives sooner.
void MainWindowTest::Pump(DWORD ms)
{
    const ULONGLONG end = GetTickCount64() + ms;
    do {
        skinuitest::PumpMessages();
        if (ms) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (GetTickCount64() < end);
}

bool MainWindowTest::PumpUntil(const std::function<bool()>& condition, DWORD limitMs)
{
    const ULONGLONG end = GetTickCount64() + limitMs;
    for (;;) {
        skinuitest::PumpMessages();
        // Tested before the deadline, so a condition met by the last pass still counts, and a
        // limit of 0 still gets one pass.
        if (condition()) return true;
        if (GetTickCount64() >= end) return false;
        // The short timeout matters where another thread makes the condition true without posting
        // a message here.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void MainWindowTest::Click(const wchar_t* name)
{
    ASSERT_NE(m_window, nullptr);
    UpdateWindow(m_hwnd);
    SkinUI::CControlUI* control = Find(name);
    ASSERT_NE(control, nullptr) << "no control " << WideToUtf8(name);
    // ClickIn does not look at visibility and would click at a hidden control's position, so this
    // is checked here.
    ASSERT_TRUE(control->IsVisible()) << WideToUtf8(name) << " is hidden";
    ClickIn(m_hwnd, name);
    Pump();
}

std::string MainWindowTest::LogSince() const
{
    const std::string text = testsupport::ReadFileBytes(TheWorld().logPath);
    // The offset is compared first because substr throws when it lies beyond the end. With a start
    // of 1200 and a log of 1500 bytes, the last 300 are returned.
    return text.size() > m_logStart ? text.substr(m_logStart) : std::string();
}

void MainWindowTest::SavePicture(const char* name)
{
    ASSERT_NE(m_hwnd, nullptr);
    UpdateWindow(m_hwnd);
    WritePicture(Capture(m_hwnd), name);
}

std::vector<std::wstring> ComboItems(SkinUI::CComboUI* combo)
{
    std::vector<std::wstring> items;
    // A null combo gives an empty list.
    for (int i = 0; combo && i < combo->GetCount(); ++i) items.push_back(combo->GetItemAt(i)->GetText().GetData());
    return items;
}

std::wstring SelectedItem(SkinUI::CComboUI* combo)
{
    const int index = combo ? combo->GetCurSel() : -1;
    return index < 0 ? std::wstring() : std::wstring(combo->GetItemAt(index)->GetText().GetData());
}

// ---- the boxes --------------------------------------------------------------------------

HWND FindProcessWindow(const wchar_t* className)
{
    HWND candidate = nullptr;
    // Passing the previous hit back in continues the search behind it in the Z order, so the
    // topmost match is returned first.
    while ((candidate = FindWindowExW(nullptr, candidate, className, nullptr)) != nullptr) {
        DWORD process = 0;
        GetWindowThreadProcessId(candidate, &process);
        // Another running process may have windows of the same class, hence the process check.
        if (process == GetCurrentProcessId() && IsWindowVisible(candidate)) return candidate;
    }
    return nullptr;
}

SkinUI::WindowImplBase* WindowObject(HWND hwnd)
{
    // Relies on the framework keeping its CWindowWnd pointer in the window's user data. Use it
    // only on framework windows: other non-null user data would be taken for an object. Null means
    // that no object is attached.
    auto* window = reinterpret_cast<SkinUI::CWindowWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return window ? dynamic_cast<SkinUI::WindowImplBase*>(window) : nullptr;
}

std::wstring ControlText(HWND hwnd, const wchar_t* controlName)
{
    SkinUI::WindowImplBase* window = WindowObject(hwnd);
    SkinUI::CControlUI* control = window ? window->GetPaintManager().FindControl(controlName) : nullptr;
    return control ? std::wstring(control->GetText().GetData()) : std::wstring();
}

void ClickIn(HWND hwnd, const wchar_t* controlName)
{
    SkinUI::WindowImplBase* window = WindowObject(hwnd);
    ASSERT_NE(window, nullptr) << "no framework window";
    SkinUI::CControlUI* control = window->GetPaintManager().FindControl(controlName);
    ASSERT_NE(control, nullptr) << "no control " << WideToUtf8(controlName);
    const RECT rc = control->GetPos();
    // Aims at the centre in client coordinates: a control from 100 to 140 is clicked at 120.
    const int x = (rc.left + rc.right) / 2;
    const int y = (rc.top + rc.bottom) / 2;
    skinuitest::SendMouse(hwnd, WM_MOUSEMOVE, 0, x, y);
    skinuitest::SendMouse(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    skinuitest::SendMouse(hwnd, WM_LBUTTONUP, 0, x, y);
}

namespace {

const UINT kAskApartment = WM_APP + 911;
// A window procedure gets no context argument, so the replaced procedure is kept here; the lock in
// ApartmentOf guards it.
WNDPROC g_boxProcedure = nullptr;  // one question at a time

// A sent message is handled on the thread that owns the window, so CoGetApartmentType answers for
// that thread and not for the asking one. Other messages go on to the box's own procedure.
LRESULT CALLBACK AnswerApartment(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kAskApartment) {
        APTTYPE type = APTTYPE_CURRENT;
        APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
        return SUCCEEDED(CoGetApartmentType(&type, &qualifier)) ? static_cast<LRESULT>(type) : -1;
    }
    return CallWindowProcW(g_boxProcedure, hwnd, message, wParam, lParam);
}

}  // namespace

int ApartmentOf(HWND hwnd)
{
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    g_boxProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AnswerApartment)));
    // Blocks until the window's thread has answered, so the original procedure is put back only
    // after the question was handled.
    const LRESULT type = SendMessageW(hwnd, kAskApartment, 0, 0);
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_boxProcedure));
    return static_cast<int>(type);
}

void PostAltF4(HWND hwnd)
{
    // Repeat count 1 plus bit 29, which says that Alt is held: 0x20000001. Posted, not sent, so it
    // passes through the message loop of the window's thread as a key press does.
    PostMessageW(hwnd, WM_SYSKEYDOWN, VK_F4, static_cast<LPARAM>(1u | (1u << 29)));
}

const wchar_t BoxAnswer::kAltF4[] = L"<Alt+F4>";

BoxAnswer::BoxAnswer(const wchar_t* className, std::vector<std::wstring> buttons, Look look)
    : m_class(className), m_buttons(std::move(buttons)), m_look(std::move(look))
{
    // Started in the body, when the members Run uses are already constructed.
    m_thread = std::thread([this] { Run(); });
}

BoxAnswer::~BoxAnswer()
{
    // Run looks at the flag only between boxes, so the join can wait for a box in progress,
    // including up to 5 seconds (250 times 20 ms) for it to disappear.
    m_stop = true;
    m_thread.join();
}

std::vector<std::wstring> BoxAnswer::Texts()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_texts;
}

std::vector<DWORD> BoxAnswer::Threads()
{
    // Entry i belongs to the same box as entry i of Texts, since Run appends both under one lock.
    std::lock_guard<std::mutex> guard(m_lock);
    return m_threads;
}

void BoxAnswer::Run()
{
    HWND last = nullptr;
    while (!m_stop) {
        HWND box = FindProcessWindow(m_class.c_str());
        // Skips the box just answered, which may still be closing, and a window that has no
        // framework object attached yet.
        if (!box || box == last || !WindowObject(box)) {
            Sleep(20);
            continue;
        }
        // Laid out and painted before anyone looks at it.
        UpdateWindow(box);
        std::wstring text = ControlText(box, L"edit_content");
        if (text.empty()) text = ControlText(box, L"lbl_content");
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_texts.push_back(text);
            m_threads.push_back(GetWindowThreadProcessId(box, nullptr));
        }
        // Called with the lock released, so the callback may itself read Texts or Threads.
        if (m_look) m_look(box);
        // With two buttons, boxes 0, 1 and 2 get buttons 0, 1 and 1. The empty list is handled
        // apart, because size() - 1 would wrap around there.
        const size_t turn = static_cast<size_t>(m_answered.load());
        const std::wstring button =
            m_buttons.empty() ? std::wstring(kAltF4) : m_buttons[std::min(turn, m_buttons.size() - 1)];
        if (button == kAltF4) {
            PostAltF4(box);
        } else {
            ClickIn(box, button.c_str());
        }
        // Counted after the text was stored and the click or key was issued, so a test that sees
        // Answered() == 1 can read Texts()[0].
        ++m_answered;
        last = box;
        // The next box of the class is a new window; this one goes first.
        for (int i = 0; i < 250 && IsWindow(box) && IsWindowVisible(box); ++i) Sleep(20);
    }
}

// ---- pictures ---------------------------------------------------------------------------

skinuitest::WindowPixels Capture(HWND hwnd)
{
    return skinuitest::CaptureClient(hwnd, 0xFFFFFFFFu);
}

void DrawOver(skinuitest::WindowPixels& base, HWND baseHwnd, const skinuitest::WindowPixels& over, HWND overHwnd)
{
    // The corner of over's client area goes through screen coordinates into base's. It is negative
    // when over sticks out to the left or top; such pixels are skipped below.
    POINT origin = {0, 0};
    ClientToScreen(overHwnd, &origin);
    ScreenToClient(baseHwnd, &origin);
    for (int y = 0; y < over.height; ++y) {
        for (int x = 0; x < over.width; ++x) {
            const int bx = origin.x + x;
            const int by = origin.y + y;
            if (bx < 0 || by < 0 || bx >= base.width || by >= base.height) continue;
            // Blended by over's alpha, as the screen blends a layered window;
            // an opaque capture covers base.
            const uint32_t top = over.At(x, y);
            const uint32_t alpha = top >> 24;
            uint32_t& pixel = base.pixels[static_cast<size_t>(by) * base.width + bx];
            uint32_t blended = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t front = (top >> shift) & 0xFFu;
                const uint32_t back = (pixel >> shift) & 0xFFu;
                // Adding 127 rounds to the nearest value: front 200 over back 100 at alpha 128
                // gives 38427 / 255 = 150. Alpha 255 yields exactly front, alpha 0 exactly back.
                blended |= ((front * alpha + back * (255u - alpha) + 127u) / 255u) << shift;
            }
            pixel = blended;
        }
    }
}

void WritePicture(const skinuitest::WindowPixels& capture, const char* name)
{
    ASSERT_TRUE(capture.IsValid()) << "nothing captured for " << name;
    const std::wstring path = testsupport::WinePath(std::string(IXO_BINARY_DIR) + "/" + name);
    EXPECT_TRUE(testsupport::WriteFileBytes(path, skinuitest::EncodePng(capture))) << "could not write " << name;
}

}  // namespace mainwindowtest
