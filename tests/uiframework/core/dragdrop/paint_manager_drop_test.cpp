/*
 * Drives a paint manager as the drop target of a real window. The helpers build a medium of each
 * accepted kind, and DropOn sends it through a data object to the manager's DragEnter and Drop.
 * ImageWindow, added as a message filter, catches the STM_SETIMAGE that follows and decides
 * whether the bitmap is kept, which settles who has to delete it. The other tests follow the
 * window's OLE registration; where they need OLE they open the OleScope before the manager and the
 * window, so that it closes after them.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_paths.h"
#include "tests/uiframework/core/dragdrop/ole_scope.h"
#include "tests/uiframework/support/host_window.h"
#include "uiframework/core/dragdrop/data_object.h"
#include "uiframework/core/paint/paint_manager.h"

using SkinUI::CIDataObject;
using SkinUI::CPaintManagerUI;
using SkinUI::IMessageFilterUI;
using skinuitest::HostWindow;
using skinuitest::OleScope;

namespace {

// Shows images the way a static control does: keeps the bitmap it is sent
// and hands back the one it held, or (keeps off) ignores it.
class ImageWindow : public IMessageFilterUI {
public:
    LRESULT MessageHandler(UINT message, WPARAM, LPARAM lParam, bool& handled) override {
        if (message == WM_LBUTTONUP) ++buttonUps;
        if (message != STM_SETIMAGE) return 0;
        handled = true;
        images.push_back(reinterpret_cast<HBITMAP>(lParam));
        // Answers null and leaves m_held as it was. The sender then gets nothing back to delete
        // and has to look after the earlier picture by itself.
        if (!keeps) return 0;
        HBITMAP previous = m_held;
        m_held = images.back();
        return reinterpret_cast<LRESULT>(previous);
    }
    bool keeps = true;
    int buttonUps = 0;
    std::vector<HBITMAP> images;  // every bitmap sent

private:
    HBITMAP m_held = nullptr;
};

// Asks OLE, as the window's last message arrives, whether it is still registered.
class RegistrationAtEnd : public IMessageFilterUI {
public:
    LRESULT MessageHandler(UINT message, WPARAM, LPARAM, bool&) override {
        // WM_NCDESTROY is the last message, and the handle is still valid during it.
        // DRAGDROP_E_NOTREGISTERED here means that the manager had already revoked the window.
        if (message == WM_NCDESTROY) revoke = RevokeDragDrop(hwnd);
        return 0;
    }
    HWND hwnd = nullptr;
    // Starts as the wrong answer, so the test also fails if the message never arrives.
    HRESULT revoke = S_OK;
};

// The size comes from the string's length and not from a terminator, since the bytes are binary
// and contain zeros.
STGMEDIUM Global(const std::string& bytes) {
    STGMEDIUM medium = {TYMED_HGLOBAL};
    medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    memcpy(GlobalLock(medium.hGlobal), bytes.data(), bytes.size());
    GlobalUnlock(medium.hGlobal);
    return medium;
}

template <typename T>
std::string Bytes(const T& value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

// A packed 32-bit DIB; missing leaves out that many bytes of its pixels.
std::string PackedDib(int width, int height, int missing = 0) {
    // A 32-bit BI_RGB header has no colour table, so the pixels follow at once, and rows need no
    // padding. 6 x 4 pixels take 96 bytes; with 48 missing, only two of the four rows are there.
    const BITMAPINFOHEADER header = {sizeof(header), width, height, 1, 32, BI_RGB};
    return Bytes(header) + std::string(width * height * 4 - missing, '\x40');
}

STGMEDIUM Bitmap(int width, int height) {
    STGMEDIUM medium = {TYMED_GDI};
    medium.hBitmap = CreateBitmap(width, height, 1, 32, nullptr);
    return medium;
}

const RECT kMetafileFrame = {0, 0, 2000, 1000};  // hundredths of a millimetre

STGMEDIUM Metafile() {
    STGMEDIUM medium = {TYMED_ENHMF};
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &kMetafileFrame, nullptr);
    Rectangle(dc, 0, 0, 10, 10);
    // Closing also ends the device context, so there is none left to delete. The metafile belongs
    // to whoever takes the medium.
    medium.hEnhMetaFile = CloseEnhMetaFile(dc);
    return medium;
}

// The frame in screen pixels, as the screen's size in millimetres gives it.
SIZE MetafilePixels() {
    HDC screen = GetDC(nullptr);
    // The screen's size is in millimetres, hence the 100, and multiplying first keeps the integer
    // division from losing the fraction early. For 1920 pixels on 480 mm the width is 2000 * 1920
    // / 48000 = 80.
    const SIZE size = {kMetafileFrame.right * GetDeviceCaps(screen, HORZRES) / (GetDeviceCaps(screen, HORZSIZE) * 100),
                       kMetafileFrame.bottom * GetDeviceCaps(screen, VERTRES) / (GetDeviceCaps(screen, VERTSIZE) * 100)};
    ReleaseDC(nullptr, screen);
    return size;
}

STGMEDIUM FileList(const std::wstring& path, bool wide) {
    // The first field is the offset of the names, which start right behind the header. The last
    // one tells the reader whether they are wide.
    DROPFILES header = {sizeof(DROPFILES), {0, 0}, FALSE, wide};
    std::string names;
    if (wide) {
        // The first zero ends the path and the second ends the list.
        const std::wstring list = path + L'\0' + L'\0';
        names.assign(reinterpret_cast<const char*>(list.data()), list.size() * sizeof(wchar_t));
    } else {
        // Each character is cut to a single byte, so the path has to be plain ASCII.
        names = std::string(path.begin(), path.end()) + '\0' + '\0';
    }
    return Global(Bytes(header) + names);
}

// A 3 x 2 24-bit bitmap file.
std::string BitmapFile() {
    // Three 24-bit pixels take 9 bytes, padded to 12 because rows end on a multiple of four. With
    // two rows the file has 14 + 40 + 24 = 78 bytes.
    const std::string pixels(2 * 12, '\x7f');
    BITMAPINFOHEADER info = {sizeof(info), 3, 2, 1, 24, BI_RGB};
    BITMAPFILEHEADER file = {0x4d42, DWORD(sizeof(file) + sizeof(info) + pixels.size()), 0, 0,
                             DWORD(sizeof(file) + sizeof(info))};
    return Bytes(file) + Bytes(info) + pixels;
}

// Drags the medium over the manager's window and drops it there.
void DropOn(CPaintManagerUI& pm, CLIPFORMAT cf, STGMEDIUM medium) {
    CIDataObject* data = new CIDataObject(nullptr);
    data->AddRef();
    FORMATETC format = {cf, nullptr, DVASPECT_CONTENT, -1, medium.tymed};
    // Hands the medium over, so each one can be dropped only once and its handle is dead after the
    // Release below.
    EXPECT_EQ(S_OK, data->SetData(&format, &medium, TRUE));
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(S_OK, pm.DragEnter(data, 0, {5, 5}, &effect));
    // Expected for the truncated DIB and the missing file as well: hovering shows a copy whatever
    // the contents turn out to be.
    EXPECT_EQ(DWORD(DROPEFFECT_COPY), effect) << cf;
    EXPECT_EQ(S_OK, pm.Drop(data, 0, {5, 5}, &effect));
    data->Release();
}

// STATIC is a system class and needs no registration. The caller destroys the window.
HWND PlainWindow() {
    return CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

TEST(PaintManagerDropTest, DroppedPicturesBecomeTheWindowsImageAndReplacedOnesAreDeleted) {
    testsupport::ScratchDir dir;
    const std::wstring bmp = dir.File(L"dropped.bmp");
    ASSERT_TRUE(testsupport::WriteFileBytes(bmp, BitmapFile()));
    const SIZE metafile = MetafilePixels();
    CPaintManagerUI pm;
    HostWindow host(pm);
    ImageWindow window;
    pm.AddMessageFilter(&window);
    struct Case {
        const char* what;
        CLIPFORMAT cf;
        STGMEDIUM medium;
        bool keeps;  // the window keeps what it is sent
        LONG width, height;  // 0: no picture comes of it
    } cases[] = {
        {"dib", CF_DIB, Global(PackedDib(6, 4)), true, 6, 4},
        {"bitmap", CF_BITMAP, Bitmap(7, 5), true, 7, 5},
        {"truncated dib", CF_DIB, Global(PackedDib(6, 4, 48)), true, 0, 0},
        {"metafile", CF_ENHMETAFILE, Metafile(), false, metafile.cx, metafile.cy},
        {"wide file list", CF_HDROP, FileList(bmp, true), false, 3, 2},
        {"narrow file list", CF_HDROP, FileList(bmp, false), true, 3, 2},
        {"missing file", CF_HDROP, FileList(dir.File(L"none.bmp"), true), true, 0, 0},
    };
    int drops = 0;
    for (const Case& c : cases) {
        window.keeps = c.keeps;
        const size_t sent = window.images.size();
        // Noted before the drop, because back() is the new picture afterwards. It is null in the
        // first case, which replaces nothing.
        HBITMAP earlier = sent ? window.images.back() : nullptr;
        DropOn(pm, c.cf, c.medium);
        EXPECT_EQ(++drops, window.buttonUps) << c.what;  // the click ends first
        // A drop without a picture must send nothing and leave the current image in place: after
        // the truncated DIB, the metafile still finds the 7 x 5 bitmap as the one to replace.
        if (!c.width) {
            EXPECT_EQ(sent, window.images.size()) << c.what;
            continue;
        }
        ASSERT_EQ(sent + 1, window.images.size()) << c.what;
        BITMAP info = {};
        ASSERT_TRUE(GetObjectW(window.images.back(), sizeof(info), &info)) << c.what;
        EXPECT_EQ(c.width, info.bmWidth) << c.what;
        EXPECT_EQ(c.height, info.bmHeight) << c.what;
        // Handed back or never kept, the earlier picture is gone.
        if (earlier) {
            // GetObjectType returns 0 for a handle that no longer names a GDI object.
            EXPECT_EQ(0u, GetObjectType(earlier)) << c.what;
        }
    }
    HBITMAP last = window.images.back();
    // Destroyed by hand while the manager and the filter still exist, so that the last picture's
    // end can be checked.
    DestroyWindow(host.Get());
    EXPECT_EQ(0u, GetObjectType(last));
}

TEST(PaintManagerDropTest, TheWindowIsRegisteredWhileAttachedAndRevokedWhenDestroyed) {
    OleScope ole;
    ASSERT_TRUE(ole.IsInitialized());
    CPaintManagerUI pm;
    HostWindow host(pm);
    EXPECT_TRUE(pm.IsDropWindowRegistered());
    // The refusal comes from OLE itself, so the registration is shown to be real and not just a
    // flag in the manager.
    EXPECT_EQ(DRAGDROP_E_ALREADYREGISTERED, RegisterDragDrop(host.Get(), &pm));
    RegistrationAtEnd end;
    end.hwnd = host.Get();
    pm.AddMessageFilter(&end);
    DestroyWindow(host.Get());
    EXPECT_EQ(DRAGDROP_E_NOTREGISTERED, end.revoke);
    EXPECT_FALSE(pm.IsDropWindowRegistered());
    EXPECT_EQ(1u, pm.AddRef());  // OLE holds no reference any more
    pm.Release();
}

TEST(PaintManagerDropTest, TheRegistrationMovesWithTheWindowAndEndsWithTheManager) {
    OleScope ole;
    HWND first = PlainWindow(), second = PlainWindow();
    {
        CPaintManagerUI pm;
        pm.AttachWindow(first, L"first");
        pm.AttachWindow(second, L"second");
        // Revoking doubles as the question: it would succeed if the first window were still
        // registered after the move.
        EXPECT_EQ(DRAGDROP_E_NOTREGISTERED, RevokeDragDrop(first));
        EXPECT_EQ(DRAGDROP_E_ALREADYREGISTERED, RegisterDragDrop(second, &pm));
    }
    EXPECT_EQ(DRAGDROP_E_NOTREGISTERED, RevokeDragDrop(second));
    DestroyWindow(first);
    DestroyWindow(second);
}

TEST(PaintManagerDropTest, AManagerOnAThreadWithoutOleWorksWithoutDrops) {
    // Each of the four starts as the opposite of what is expected, so a line in the thread that
    // did not run cannot pass.
    bool registered = true;
    HRESULT revoke = S_OK;
    ULONG refs = 0;
    bool sized = false;
    std::thread([&] {
        CPaintManagerUI pm;
        HostWindow host(pm);
        registered = pm.IsDropWindowRegistered();
        revoke = RevokeDragDrop(host.Get());
        // A result of 1 means that the count was 0, so the registration that failed left no
        // reference behind.
        refs = pm.AddRef();
        pm.Release();
        LRESULT result = 1;
        sized = pm.HandleWindowMessage(WM_SIZE, 0, 0, result);
        DestroyWindow(host.Get());
    }).join();
    EXPECT_FALSE(registered);
    EXPECT_EQ(DRAGDROP_E_NOTREGISTERED, revoke);
    EXPECT_EQ(1u, refs);
    EXPECT_TRUE(sized);
}
