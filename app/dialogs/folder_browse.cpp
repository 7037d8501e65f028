#include "app/dialogs/folder_browse.h"

#include <objbase.h>
#include <shlobj.h>

#include "app/dialogs/dialog_layout.h"
#include "foundation/system/folders.h"

namespace {

// The new-style picker hosts shell objects and needs COM on its thread; the
// dialogs often run on worker threads that never initialised it. A thread
// that has COM already keeps it as it is.
class ThreadApartment {
public:
    ThreadApartment() : m_initialised(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ThreadApartment() {
        if (m_initialised) ::CoUninitialize();
    }
    ThreadApartment(const ThreadApartment&) = delete;
    ThreadApartment& operator=(const ThreadApartment&) = delete;

private:
    bool m_initialised;
};

}  // namespace

std::wstring BrowseDialogFolder(HWND owner) {
    ThreadApartment apartment;
    return WithTrailingBackslash(PickFolder(owner, nullptr, BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE, false));
}
