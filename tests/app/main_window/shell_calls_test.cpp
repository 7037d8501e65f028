// The real shell calls behind the window's seam: the taskbar list is made,
// initialised before its first use and released on the calling thread, and
// the notification icon's record goes to the shell as the build's own size.
#include "app/main_window/shell_calls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/uiframework/support/standin_ole_object.h"

namespace {

// A taskbar list that writes each call as a line into the log of the test.
std::vector<std::string>* g_calls = nullptr;
// What HrInit answers. The list object is made inside the call under test, so a test can steer it
// only through this global, set before the call.
HRESULT g_initResult = S_OK;

void Record(const std::string& line) {
    // TearDown clears the pointer, so a call that arrives outside a running test is dropped
    // instead of being written into a vector that is gone.
    if (g_calls) g_calls->push_back(line);
}

// Counts its own references and deletes itself at the last one, as a real COM object does. The log
// therefore shows the whole life of the object, from HrInit to the final release.
class TaskbarStandin final : public ITaskbarList3 {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        // The four interfaces form one line of inheritance, so one pointer serves them all. Any
        // other request leaves the caller's pointer null, as it was cleared above.
        if (riid != IID_IUnknown && riid != IID_ITaskbarList && riid != IID_ITaskbarList2 &&
            riid != IID_ITaskbarList3) {
            return E_NOINTERFACE;
        }
        *object = static_cast<ITaskbarList3*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++m_refs); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the member no longer exists once the object has
        // deleted itself, and the return value is still needed then.
        const LONG refs = --m_refs;
        if (refs == 0) {
            // Only the release that destroys the object leaves a line; earlier ones that merely
            // lower the count do not. A leaked reference thus shows up as a missing "Release".
            Record("Release");
            delete this;
        }
        return static_cast<ULONG>(refs);
    }
    HRESULT STDMETHODCALLTYPE HrInit() override {
        Record("HrInit");
        return g_initResult;
    }
    HRESULT STDMETHODCALLTYPE SetProgressValue(HWND hwnd, ULONGLONG done, ULONGLONG total) override {
        Record("SetProgressValue " + Window(hwnd) + " " + std::to_string(done) + "/" + std::to_string(total));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetProgressState(HWND hwnd, TBPFLAG flags) override {
        // The flag is logged as its number: TBPF_NORMAL gives "SetProgressState main 2" and
        // TBPF_ERROR gives "SetProgressState main 4".
        Record("SetProgressState " + Window(hwnd) + " " + std::to_string(static_cast<int>(flags)));
        return S_OK;
    }
    // Nothing else of the interface is used.
    HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return Unused("AddTab"); }
    HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return Unused("DeleteTab"); }
    HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return Unused("ActivateTab"); }
    HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return Unused("SetActiveAlt"); }
    HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, BOOL) override { return Unused("MarkFullscreenWindow"); }
    HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return Unused("RegisterTab"); }
    HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return Unused("UnregisterTab"); }
    HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return Unused("SetTabOrder"); }
    HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override { return Unused("SetTabActive"); }
    HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override {
        return Unused("ThumbBarAddButtons");
    }
    HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override {
        return Unused("ThumbBarUpdateButtons");
    }
    HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override { return Unused("ThumbBarSetImageList"); }
    HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND, HICON, LPCWSTR) override { return Unused("SetOverlayIcon"); }
    HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override { return Unused("SetThumbnailTooltip"); }
    HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT*) override { return Unused("SetThumbnailClip"); }

    static HWND expectedWindow;

private:
    // Handle values change from run to run, so the log holds a fixed word instead; a call for a
    // wrong window reads "other" and fails the comparison.
    static std::string Window(HWND hwnd) { return hwnd == expectedWindow ? "main" : "other"; }
    // The extra line makes the exact log comparison fail even when the caller ignores the
    // E_NOTIMPL it gets back.
    static HRESULT Unused(const char* name) {
        Record(std::string("unexpected ") + name);
        return E_NOTIMPL;
    }
    // Starts at 1, so a new object already carries a reference that has to be given back before it
    // can go away.
    LONG m_refs = 1;
};

HWND TaskbarStandin::expectedWindow = nullptr;

class ShellCallsTest : public ::testing::Test {
protected:
    // Creating a COM object needs COM initialised on the calling thread, so this runs before the
    // first test of the suite.
    static void SetUpTestSuite() { CoInitialize(nullptr); }
    void SetUp() override {
        g_calls = &calls;
        g_initResult = S_OK;
        // Created without WS_VISIBLE, so nothing appears on the screen; the tests need only a
        // valid handle.
        window = CreateWindowW(L"STATIC", L"taskbar", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        TaskbarStandin::expectedWindow = window;
    }
    void TearDown() override {
        // The log vector is a member of the fixture and dies with it, so the global must let go of
        // it first.
        g_calls = nullptr;
        DestroyWindow(window);
    }

    std::vector<std::string> calls;
    HWND window = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(ShellCallsTest, TheTaskbarListIsInitialisedBeforeItsStateAndValueAndReleasedEachTime) {
    activextest::StandinRegistration<TaskbarStandin> standin(CLSID_TaskbarList);
    ASSERT_HRESULT_SUCCEEDED(standin.Result());
    struct Case {
        TBPFLAG state;
        int value;
        HRESULT init;
        Lines expected;
    } const cases[] = {
        {TBPF_NORMAL, 57, S_OK,
         {"HrInit", "SetProgressState main 2", "SetProgressValue main 57/100", "Release"}},
        {TBPF_NORMAL, 0, S_OK, {"HrInit", "SetProgressState main 2", "SetProgressValue main 0/100", "Release"}},
        // The error state carries no value.
        {TBPF_ERROR, -1, S_OK, {"HrInit", "SetProgressState main 4", "Release"}},
        // A list that cannot be initialised is left alone.
        {TBPF_NORMAL, 57, E_FAIL, {"HrInit", "Release"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " value " << c.value);
        // The log would otherwise grow from case to case. The answer of HrInit must also be in
        // place before the call, which makes the object and initialises it.
        calls.clear();
        g_initResult = c.init;
        SystemShellCalls().taskbar(window, c.state, c.value);
        EXPECT_EQ(calls, c.expected);
    }
    // One object for each of the four cases, the one whose initialisation fails included.
    EXPECT_EQ(standin.factory.created, 4) << "a new taskbar list for every call";
}

TEST_F(ShellCallsTest, TheShellTakesTheNotificationIconAtTheBuildsOwnVersion3Size) {
    // 952 bytes is the 32-bit program's size; the 64-bit twin's structure is
    // longer, and the shell reads the record by its size field.
    const DWORD expected = sizeof(void*) == 8 ? 968 : 952;
    ASSERT_EQ(NOTIFYICONDATAW_V3_SIZE, expected);

    NOTIFYICONDATAW data = {};
    // The version 3 size ends before the balloon icon, the structure's last field, so it is
    // smaller than sizeof(data).
    data.cbSize = NOTIFYICONDATAW_V3_SIZE;
    data.hWnd = window;
    // Window and identifier together name the icon to the shell, so both stay the same through
    // adding, changing and deleting it.
    data.uID = 101;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = WM_APP + 1984;
    data.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));
    lstrcpynW(data.szTip, L"Quillory", 128);
    EXPECT_TRUE(SystemShellCalls().notifyIcon(NIM_ADD, data));
    lstrcpynW(data.szTip, L"Quillory 57%", 128);
    EXPECT_TRUE(SystemShellCalls().notifyIcon(NIM_MODIFY, data));
    // Deleting needs only the icon's identity, so no other field is marked as valid.
    data.uFlags = 0;
    EXPECT_TRUE(SystemShellCalls().notifyIcon(NIM_DELETE, data));
}

}  // namespace
