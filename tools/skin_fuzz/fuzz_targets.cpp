/*
 * Sends one input down the framework path its target names and reports whether anything came of
 * it. Run screens skin and text bytes with IsContained before their runner sees them; zip and
 * image bytes go straight in, and RunZip screens each .xml entry itself once it is unpacked. A
 * World has to be ready first, because it writes the side files and points the process-wide
 * resource folder at them, where relative names are looked up. RunZip changes the process-wide zip
 * setting for its reads and sets it again before it returns, so runs must not overlap.
 */
#include "tools/skin_fuzz/fuzz_targets.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include "tools/skin_fuzz/file_bytes.h"
#include "tools/skin_fuzz/fuzz_window.h"
#include "uiframework/core/controls/control.h"
#include "uiframework/core/markup/dialog_builder.h"
#include "uiframework/core/markup/skin_xml.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/image_decoder.h"
#include "uiframework/core/render/render_engine.h"
#include "uiframework/core/resources/skin_file_source.h"
#include "uiframework/core/resources/zip_archive.h"

using namespace SkinUI;

namespace skinfuzz {

namespace {

// A skin the inputs may include or lay out as a child ("part.xml"), and an
// image they may draw ("image.png").
const char kPartSkin[] =
    "<Window><HorizontalLayout name=\"part\" bkcolor=\"#FF203040\"><Label text=\"{b}part{/b}\" showhtml=\"true\" "
    "bkimage=\"file='image.png' corner='2,2,2,2'\"/><Button text=\"b\" bordersize=\"1\" bordercolor=\"#FFFF0000\"/>"
    "</HorizontalLayout></Window>";

// Entries of a zip read per run: the reads go through the framework's own
// bounds, but an archive may list millions of entries.
const int kMaxZipEntries = 64;

// Output callback for the PNG writer; context is the std::string that SideImage passes. Appending
// keeps the result right however many pieces arrive.
void AppendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// Builds the 8 by 8 picture in memory, with red rising and green falling from pixel to pixel:
// pixel 10 gets red 40, green 215 and alpha 128. Odd pixels are opaque and even ones half
// transparent, so drawing has to blend. The last pixel, 63, reaches red 252 and green 3, so
// neither channel wraps.
std::string SideImage() {
    std::vector<unsigned char> rgba(8 * 8 * 4);
    for (int i = 0; i < 64; ++i) {
        rgba[i * 4] = static_cast<unsigned char>(i * 4);
        rgba[i * 4 + 1] = static_cast<unsigned char>(255 - i * 4);
        rgba[i * 4 + 2] = 0x80;
        rgba[i * 4 + 3] = static_cast<unsigned char>(i % 2 ? 255 : 128);
    }
    std::string png;
    stbi_write_png_to_func(AppendBytes, &png, 8, 8, 4, rgba.data(), 8 * 4);
    return png;
}

// UTF-8 to UTF-16 in two calls, the first for the length alone. With flags 0, malformed sequences
// are replaced instead of failing the conversion, so broken input still reaches the renderer.
std::wstring Widen(const std::string& bytes) {
    if (bytes.empty()) return std::wstring();
    const int length = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], length);
    // A terminator inside the bytes ends the text, as it would in a skin.
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}

// A 32-bit DIB section selected into a memory DC.
class Canvas {
public:
    // Any of the three steps may fail. m_old is set only when the bitmap was selected, and Get
    // returns null without it, so callers need a single check.
    Canvas(int width, int height) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        // A negative height makes the rows run from the top down.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (m_dc && m_bitmap) m_old = SelectObject(m_dc, m_bitmap);
    }
    // The old bitmap goes back first, since GDI does not delete a bitmap that is still selected
    // into a DC.
    ~Canvas() {
        if (m_old) SelectObject(m_dc, m_old);
        if (m_bitmap) DeleteObject(m_bitmap);
        if (m_dc) DeleteDC(m_dc);
    }
    // A copy would release the same handles a second time.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    HDC Get() const { return m_old ? m_dc : nullptr; }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
};

// The bytes go to disk because the builder loads the skin by name from the resource folder; this
// also lets a skin include itself as "fuzz.xml". The window is declared after the manager it
// refers to, so it is destroyed first.
Outcome RunSkin(const World& world, const std::string& bytes) {
    if (!WriteFileBytes(world.Folder() + L"fuzz.xml", bytes.data(), bytes.size())) return Outcome::Refused;
    CPaintManagerUI pm;
    FuzzWindow window(pm);
    CDialogBuilder builder;
    CControlUI* root = builder.Create(L"fuzz.xml", nullptr, nullptr, &pm);
    if (root == nullptr) return Outcome::Refused;
    // The tree belongs to this function until the manager accepts it; after a refusal it has to be
    // deleted here.
    if (!pm.AttachRoot(root)) {
        delete root;
        return Outcome::Refused;
    }
    window.Exercise();
    return Outcome::Drawn;
}

// Draws one text several ways on an off-screen canvas, then gives it to a bare control. Once the
// canvas exists the result is Drawn, whatever the text holds.
Outcome RunText(const std::string& bytes) {
    const std::wstring text = Widen(bytes);
    CPaintManagerUI pm;
    pm.AddFont(0, L"Liberation Sans", 12, false, false, false);
    pm.AddFont(1, L"Liberation Serif", 16, true, false, true);
    pm.AddFont(2, L"", 9, false, true, false);
    Canvas canvas(400, 300);
    if (canvas.Get() == nullptr) return Outcome::Refused;
    // Covers wrapped text, one centred line with an ellipsis, right and bottom alignment, and a
    // pass that asks for measurement.
    const UINT styles[] = {DT_WORDBREAK, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS,
                           DT_WORDBREAK | DT_RIGHT | DT_BOTTOM, DT_WORDBREAK | DT_CALCRECT};
    for (UINT style : styles) {
        // The link buffers, their count and the rectangle are made anew for each style, so nothing
        // one draw leaves in them reaches the next.
        RECT links[8] = {};
        CUIString linkTexts[8];
        int count = 8;
        RECT rc = {10, 10, 390, 290};
        CRenderEngine::DrawHtmlText(canvas.Get(), &pm, rc, text.c_str(), 0xFF102030, links, linkTexts, count, 0,
                                    style);
    }
    RECT rc = {0, 0, 400, 300};
    CRenderEngine::DrawPlainText(canvas.Get(), &pm, rc, text.c_str(), 0xFF000000, 1, DT_WORDBREAK);
    CRenderEngine::MeasureText(canvas.Get(), &pm, text.c_str(), 2);
    // The same text as a control's text, tooltip and attribute list.
    CControlUI control;
    control.SetManager(&pm, nullptr, false);
    control.SetText(text.c_str());
    control.SetToolTip(text.c_str());
    control.ApplyAttributeList(text.c_str());
    // Taken off the manager before either object is destroyed at the end of the function.
    control.SetManager(nullptr, nullptr, false);
    return Outcome::Drawn;
}

// Compares the ending without regard to case. The length test comes first because a name shorter
// than the extension would put the pointer before the start of the text.
bool HasExtension(const std::wstring& name, const wchar_t* extension) {
    const size_t length = wcslen(extension);
    return name.size() >= length && _wcsicmp(name.c_str() + name.size() - length, extension) == 0;
}

// Reads what the zip lists through the framework, as the skin loads it.
Outcome RunZip(const World& world, const std::string& bytes) {
    // The archive is opened twice: from memory to list its names, then from disk through the skin
    // source, which reads the entries by name. Bytes that do not open in memory are refused before
    // the file is written or the process-wide setting touched.
    ZipHandle* zip = OpenZipFromMemory(bytes.data(), static_cast<unsigned long>(bytes.size()), nullptr);
    if (zip == nullptr) return Outcome::Refused;
    std::vector<std::wstring> names;
    ZipEntryInfo entry;
    // Index -1 asks about the archive as a whole, and entry.index is then taken as the number of
    // entries. An archive that lists 1,000,000 gives 64 rounds here; a count of zero or less gives
    // none.
    if (GetZipItem(zip, -1, &entry) == 0) {
        const int count = std::min(entry.index, kMaxZipEntries);
        for (int i = 0; i < count; ++i) {
            if (GetZipItem(zip, i, &entry) == 0) names.push_back(entry.name);
        }
    }
    CloseZip(zip);
    if (!WriteFileBytes(world.Folder() + L"fuzz.zip", bytes.data(), bytes.size())) return Outcome::Refused;
    CSkinFileSource::SetResourceZip(L"fuzz.zip", false, nullptr);
    bool read = false;
    for (const std::wstring& name : names) {
        std::vector<unsigned char> content;
        // An entry that cannot be read is passed over, so one readable entry is enough for Drawn.
        if (CSkinFileSource::ReadSkinFile(name.c_str(), 0, content) != SKINFILE_OK) continue;
        read = true;
        if (HasExtension(name, L".xml")) {
            CSkinXml xml;
            xml.LoadFromMem(content.data(), static_cast<unsigned long>(content.size()));
            // Run cannot screen a zip by its raw bytes, since compressed text does not show there.
            // The check is made on the unpacked contents, before the builder may create controls
            // from them.
            if (IsContained(std::string(content.begin(), content.end()))) {
                CDialogBuilder builder;
                // Deleting null does nothing, so a skin the builder refuses needs no branch.
                delete builder.Create(name.c_str());
            }
        } else if (TImageData* image = DecodeImage(content.data(), content.size(), 0)) {
            CRenderEngine::FreeImage(image);
        }
    }
    // The setting outlives this call, so it is set again as World's constructor sets it; otherwise
    // the next skin run would start with this archive still named.
    CSkinFileSource::SetResourceZip(L"", false, nullptr);
    return read ? Outcome::Drawn : Outcome::Refused;
}

Outcome RunImage(const std::string& bytes) {
    TImageData* image = DecodeImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0xFFFF00FF);
    if (image == nullptr) return Outcome::Refused;
    Canvas canvas(200, 150);
    const RECT dest = {0, 0, 200, 150};
    const RECT source = {0, 0, image->width, image->height};
    // Corners of a third of each side: a 30 by 12 image gets 10, 4, 10, 4, and one under three
    // pixels wide gets 0 at the left and right.
    const RECT corners = {image->width / 3, image->height / 3, image->width / 3, image->height / 3};
    const RECT none = {0, 0, 0, 0};
    // Without a canvas the drawing is left out but the run still counts as Drawn, because the
    // image was decoded.
    if (canvas.Get() != nullptr) {
        CRenderEngine::DrawImage(canvas.Get(), image->bitmap, dest, dest, source, none, image->alpha);
        CRenderEngine::DrawImage(canvas.Get(), image->bitmap, dest, dest, source, corners, true, 128, false, true, true);
        CRenderEngine::DrawImage(canvas.Get(), image->bitmap, dest, dest, source, corners, false, 255, true, true,
                                 false);
    }
    CRenderEngine::FreeImage(image);
    return Outcome::Drawn;
}

}  // namespace

namespace {

struct TargetNames {
    Target target;
    const char* name;
    const char* extension;
};

// ParseTarget and NamesOf both read this table, so a new Target needs a row here. Without one
// NamesOf falls back to the first row and would call it "skin" with ".xml".
const TargetNames kTargetNames[] = {
    {Target::Skin, "skin", ".xml"},
    {Target::Text, "text", ".txt"},
    {Target::Zip, "zip", ".zip"},
    {Target::Image, "image", ".bin"},
};

const TargetNames& NamesOf(Target target) {
    for (const TargetNames& names : kTargetNames) {
        if (names.target == target) return names;
    }
    return kTargetNames[0];
}

}  // namespace

// The match is exact, case included, and *target is left alone when no row fits.
bool ParseTarget(const std::string& name, Target* target) {
    for (const TargetNames& names : kTargetNames) {
        if (name == names.name) {
            *target = names.target;
            return true;
        }
    }
    return false;
}

const char* TargetName(Target target) { return NamesOf(target).name; }

const char* TargetExtension(Target target) { return NamesOf(target).extension; }

// Each step that fails returns early with m_ready still false, so callers have to ask IsReady
// before they run anything.
World::World() {
    wchar_t temp[MAX_PATH] = {};
    if (GetTempPathW(MAX_PATH, temp) == 0) return;
    // The process id keeps fuzzers running side by side in separate folders: process 1234 works in
    // "skin_fuzz_1234" under the temporary folder.
    m_folder = std::wstring(temp) + L"skin_fuzz_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    // A folder left by an earlier process with the same id is taken over.
    if (!CreateDirectoryW(m_folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return;
    const std::string image = SideImage();
    // The minus one leaves the string's terminator out of the file.
    if (!WriteFileBytes(m_folder + L"part.xml", kPartSkin, sizeof(kPartSkin) - 1)) return;
    if (!WriteFileBytes(m_folder + L"image.png", image.data(), image.size())) return;
    CSkinFileSource::SetResourceZip(L"", false, nullptr);
    CSkinFileSource::SetResourcePath(m_folder.c_str());
    m_ready = true;
}

// The framework is pointed away from the folder before its files go. RemoveDirectoryW takes only
// an empty folder, so a file name added to the runs has to be added to this list too.
World::~World() {
    CSkinFileSource::SetResourceZip(L"", false, nullptr);
    CSkinFileSource::SetResourcePath(L"");
    for (const wchar_t* name : {L"part.xml", L"image.png", L"fuzz.xml", L"fuzz.zip"})
        DeleteFileW((m_folder + name).c_str());
    RemoveDirectoryW(m_folder.c_str());
}

bool IsContained(const std::string& bytes) {
    std::string lower(bytes);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char ch) { return static_cast<char>(std::tolower(static_cast<unsigned char>(ch))); });
    const char* outside[] = {"webbrowser", "activex", "flash", "\\\\", "//", "\\??\\", "unc\\", "unc/"};
    for (const char* fragment : outside) {
        if (lower.find(fragment) != std::string::npos) return false;
    }
    return true;
}

Outcome Run(Target target, const World& world, const std::string& bytes) {
    if (target != Target::Zip && target != Target::Image && !IsContained(bytes)) return Outcome::Skipped;
    switch (target) {
    case Target::Skin:
        return RunSkin(world, bytes);
    case Target::Text:
        return RunText(bytes);
    case Target::Zip:
        return RunZip(world, bytes);
    case Target::Image:
        return RunImage(bytes);
    }
    // Reached only by a value outside the four enumerators.
    return Outcome::Skipped;
}

}  // namespace skinfuzz
