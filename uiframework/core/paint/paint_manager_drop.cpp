// The paint manager as a drop target: its window is registered while it is
// attached, and dropped pictures (a DIB, a bitmap, an enhanced metafile or
// the first of some dropped files) are set on it as a bitmap (STM_SETIMAGE).
#include <windows.h>
#include <shlobj.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>

#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

namespace {

// The formats a window accepts, in order of preference.
const FORMATETC kAcceptedFormats[] = {
    {CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_GDI},
    {CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL},
    {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL},
    {CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF},
};

// Where the pixels of a packed DIB begin: after its header, masks and colour
// table; 0 for a header too short to be one.
uint64_t PackedDibBitsOffset(const BITMAPINFOHEADER& header) {
    if (header.biSize < sizeof(BITMAPINFOHEADER)) return 0;
    uint64_t offset = header.biSize;
    if (header.biCompression == BI_BITFIELDS && header.biSize == sizeof(BITMAPINFOHEADER)) offset += 3 * sizeof(DWORD);
    uint64_t colours = header.biClrUsed;
    if (colours == 0 && header.biBitCount >= 1 && header.biBitCount <= 8) colours = uint64_t(1) << header.biBitCount;
    return offset + colours * sizeof(RGBQUAD);
}

// The bytes its pixels take; 0 for a header that describes no image.
uint64_t PackedDibImageBytes(const BITMAPINFOHEADER& header) {
    if (header.biWidth <= 0 || header.biHeight == 0) return 0;
    if (header.biCompression != BI_RGB && header.biCompression != BI_BITFIELDS) return header.biSizeImage;
    const uint64_t stride = (uint64_t(header.biWidth) * header.biBitCount + 31) / 32 * 4;
    const int64_t height = header.biHeight;
    return stride * uint64_t(height < 0 ? -height : height);
}

// A device-dependent bitmap from a packed DIB in global memory; null when the
// block is shorter than its header says.
HBITMAP BitmapFromPackedDib(HGLOBAL block, HDC dc) {
    const uint64_t size = GlobalSize(block);
    const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(block));
    if (!bytes) return nullptr;
    HBITMAP bitmap = nullptr;
    if (size >= sizeof(BITMAPINFOHEADER)) {
        const BITMAPINFOHEADER* header = reinterpret_cast<const BITMAPINFOHEADER*>(bytes);
        const uint64_t offset = PackedDibBitsOffset(*header);
        const uint64_t imageBytes = PackedDibImageBytes(*header);
        if (offset && imageBytes && offset <= size && imageBytes <= size - offset) {
            bitmap = CreateDIBitmap(dc, header, CBM_INIT, bytes + offset, reinterpret_cast<const BITMAPINFO*>(header),
                                    DIB_RGB_COLORS);
        }
    }
    GlobalUnlock(block);
    return bitmap;
}

// The metafile played into a bitmap of its frame's size; the frame is in
// hundredths of a millimetre, turned into pixels by the screen's size.
HBITMAP BitmapFromEnhMetaFile(HENHMETAFILE metafile, HDC dc) {
    ENHMETAHEADER header = {};
    if (!GetEnhMetaFileHeader(metafile, sizeof(header), &header)) return nullptr;
    const int64_t horzMM = GetDeviceCaps(dc, HORZSIZE), vertMM = GetDeviceCaps(dc, VERTSIZE);
    if (horzMM <= 0 || vertMM <= 0) return nullptr;
    const int64_t width = int64_t(header.rclFrame.right - header.rclFrame.left) * GetDeviceCaps(dc, HORZRES) / (horzMM * 100);
    const int64_t height = int64_t(header.rclFrame.bottom - header.rclFrame.top) * GetDeviceCaps(dc, VERTRES) / (vertMM * 100);
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return nullptr;
    HBITMAP bitmap = CreateCompatibleBitmap(dc, int(width), int(height));
    HDC memory = bitmap ? CreateCompatibleDC(dc) : nullptr;
    if (memory) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        const RECT frame = {0, 0, LONG(width), LONG(height)};
        PlayEnhMetaFile(memory, metafile, &frame);
        SelectObject(memory, old);
        DeleteDC(memory);
    } else if (bitmap) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
    return bitmap;
}

// The first dropped file loaded as a bitmap; null when the file list runs
// past its block or the file is no bitmap.
HBITMAP BitmapFromFileDrop(HGLOBAL block) {
    const size_t size = GlobalSize(block);
    const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(block));
    if (!bytes) return nullptr;
    HBITMAP bitmap = nullptr;
    const DROPFILES* drop = reinterpret_cast<const DROPFILES*>(bytes);
    const UINT flags = LR_DEFAULTSIZE | LR_LOADFROMFILE;
    if (size >= sizeof(DROPFILES) && drop->pFiles < size) {
        const size_t room = size - drop->pFiles;
        if (drop->fWide) {
            std::wstring name(room / sizeof(wchar_t), L'\0');
            memcpy(&name[0], bytes + drop->pFiles, name.size() * sizeof(wchar_t));
            if (wcsnlen(name.c_str(), name.size()) < name.size())
                bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, name.c_str(), IMAGE_BITMAP, 0, 0, flags));
        } else {
            const char* name = reinterpret_cast<const char*>(bytes + drop->pFiles);
            if (strnlen(name, room) < room) bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, name, IMAGE_BITMAP, 0, 0, flags));
        }
    }
    GlobalUnlock(block);
    return bitmap;
}

}  // namespace

void CPaintManagerUI::StartDropTarget() {
    StopDropTarget();  // the previous window's
    if (GetSupportedFormatCount() == 0) {
        for (const FORMATETC& format : kAcceptedFormats) AddSupportedFormat(format);
    }
    if (m_hWndPaint) RegisterDropWindow(m_hWndPaint);
}

void CPaintManagerUI::StopDropTarget() {
    RevokeDropWindow();
    if (m_hDropImage) DeleteObject(m_hDropImage);
    m_hDropImage = nullptr;
}

bool CPaintManagerUI::OnDrop(FORMATETC* format, STGMEDIUM& medium, DWORD*) {
    HWND window = GetTargetWnd();
    POINT cursor = {};
    GetCursorPos(&cursor);
    ScreenToClient(window, &cursor);
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(cursor.x, cursor.y));

    HDC dc = GetDC(window);
    HBITMAP bitmap = nullptr;
    if (format->cfFormat == CF_DIB && medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
        bitmap = BitmapFromPackedDib(medium.hGlobal, dc);
    } else if (format->cfFormat == CF_BITMAP && medium.tymed == TYMED_GDI && medium.hBitmap) {
        // A copy: the medium is released after the drop like every other.
        bitmap = static_cast<HBITMAP>(CopyImage(medium.hBitmap, IMAGE_BITMAP, 0, 0, 0));
    } else if (format->cfFormat == CF_ENHMETAFILE && medium.tymed == TYMED_ENHMF && medium.hEnhMetaFile) {
        bitmap = BitmapFromEnhMetaFile(medium.hEnhMetaFile, dc);
    } else if (format->cfFormat == CF_HDROP && medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
        bitmap = BitmapFromFileDrop(medium.hGlobal);
    }
    ReleaseDC(window, dc);
    if (bitmap) SetDropImage(bitmap);
    return true;
}

void CPaintManagerUI::SetDropImage(HBITMAP bitmap) {
    // As with a static control, the window hands back the image it held and
    // the sender deletes it. An image the manager set earlier that is not
    // handed back was not kept by the window: it is deleted too.
    HBITMAP previous = reinterpret_cast<HBITMAP>(
        SendMessageW(GetTargetWnd(), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    if (previous) DeleteObject(previous);
    if (m_hDropImage && m_hDropImage != previous) DeleteObject(m_hDropImage);
    m_hDropImage = bitmap;
}

}  // namespace SkinUI
