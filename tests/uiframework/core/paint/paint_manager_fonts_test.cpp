/*
 * Checks how CPaintManagerUI makes, finds, replaces and deletes fonts, and loads font files. A
 * manager looks an id up in its own set, then in the set shared by managers, and falls back to a
 * default font, so a lookup by id still gives a font when the id is unknown. Fonts are also found
 * by attributes or by handle, and derived fonts are made on demand without an id. The tests ask
 * GDI about the handles themselves, to see what a font was made with and whether it still exists.
 * The shared set and the resource paths are process-wide, so the fixture resets them after each
 * test.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_paths.h"
#include "tests/uiframework/support/zip_builder.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/resources/skin_file_source.h"

using namespace SkinUI;

namespace {

LOGFONTW FontOf(HFONT font) {
    LOGFONTW lf = {};
    GetObjectW(font, sizeof(lf), &lf);
    return lf;
}

// GetObjectType gives 0 for a handle that has been deleted, which is how the tests see that a font
// was freed.
bool IsLiveFont(HFONT font) {
    return font && GetObjectType(font) == OBJ_FONT;
}

// A hidden window to attach managers to: fonts then measure with its DC.
class HiddenWindow {
public:
    HiddenWindow() {
        // Without WS_VISIBLE the window stays hidden, yet it has a DC.
        m_hwnd = CreateWindowExW(0, L"STATIC", L"fonts", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    }
    ~HiddenWindow() {
        if (m_hwnd) DestroyWindow(m_hwnd);
    }
    HWND Get() const { return m_hwnd; }

private:
    HWND m_hwnd;
};

// The shared set outlives every manager: empty it after each test.
class PaintManagerFontsTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Managers local to the test body are gone by now, so a fresh one reaches the shared set.
        CPaintManagerUI cleaner;
        cleaner.RemoveAllFonts(true);
        CSkinFileSource::SetResourceZip(L"", false, nullptr);
        CSkinFileSource::SetResourcePath(L"");
    }
};

}  // namespace

TEST_F(PaintManagerFontsTest, AFontIsMadeAsAskedAtTheScaledHeight) {
    CPaintManagerUI pm;
    // LOGFONT holds 31 characters and a terminator, so this face is expected back as "Liberation
    // Sans with a face nam".
    const wchar_t* longFace = L"Liberation Sans with a face name far longer than LOGFONT holds";
    struct Case {
        const wchar_t* face;
        int size;
        bool bold, underline, italic;
        int scale;  // DPI in effect
    } cases[] = {
        {L"Liberation Sans", 12, false, false, false, 96},
        {L"DejaVu Sans", 16, true, true, true, 96},
        {longFace, 10, false, false, false, 96},
        {L"Liberation Serif", 12, true, false, false, 144},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Set before AddFont, because the height is worked out from the DPI in effect when the
        // font is made.
        pm.GetDpiScaler()->SetDPI(c.scale);
        HFONT font = pm.AddFont(id, c.face, c.size, c.bold, c.underline, c.italic);
        ASSERT_TRUE(IsLiveFont(font));
        LOGFONTW lf = FontOf(font);
        // Size 12 at 144 DPI gives -MulDiv(12, 144, 96) = -18. The negative sign asks GDI for the
        // character height, not the cell height.
        EXPECT_EQ(-MulDiv(c.size, c.scale, 96), lf.lfHeight);
        EXPECT_EQ(std::wstring(c.face).substr(0, LF_FACESIZE - 1), lf.lfFaceName);
        EXPECT_EQ(DEFAULT_CHARSET, lf.lfCharSet);
        EXPECT_EQ(c.bold, lf.lfWeight == FW_BOLD);
        EXPECT_EQ(c.underline, lf.lfUnderline != 0);
        EXPECT_EQ(c.italic, lf.lfItalic != 0);
        TFontData* data = pm.GetFontData(id);
        EXPECT_EQ(font, data->font);
        EXPECT_EQ(c.size, data->size);  // unscaled
        EXPECT_GT(data->metrics.tmHeight, 0);
        EXPECT_EQ(font, pm.GetFont(id));
        ++id;
    }
}

TEST_F(PaintManagerFontsTest, AnIdRegisteredAgainLosesItsOldFont) {
    CPaintManagerUI pm;
    HFONT first = pm.AddFont(3, L"Liberation Sans", 12, false, false, false);
    HFONT second = pm.AddFont(3, L"Liberation Sans", 20, true, false, false);
    ASSERT_TRUE(IsLiveFont(second));
    // Would also fail if both calls gave one handle, as that handle is alive.
    EXPECT_FALSE(IsLiveFont(first));
    EXPECT_EQ(second, pm.GetFont(3));
    EXPECT_EQ(20, pm.GetFontData(3)->size);
}

TEST_F(PaintManagerFontsTest, UnknownAndNegativeIdsGiveTheDefaultFont) {
    CPaintManagerUI pm;
    TFontData* shared = pm.GetDefaultFontData();
    ASSERT_TRUE(IsLiveFont(shared->font));
    LOGFONTW stock = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(stock), &stock);
    EXPECT_EQ(std::wstring(stock.lfFaceName), shared->faceName.GetData());
    // The record holds a positive size where the stock font has a negative height: -11 would
    // become 11.
    EXPECT_EQ(-stock.lfHeight, shared->size);
    EXPECT_EQ(DEFAULT_CHARSET, FontOf(shared->font).lfCharSet);
    EXPECT_GT(shared->metrics.tmHeight, 0);
    // Nothing is registered here, so 0 and 42 are unknown ids and end at the same record as the
    // negative ones.
    for (int id : {-1, -7, 0, 42}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(shared->font, pm.GetFont(id));
        EXPECT_EQ(shared, pm.GetFontData(id));
    }
    // The window's own default font then replaces the shared one for it alone.
    pm.SetDefaultFont(L"DejaVu Sans", 15, true, false, false);
    TFontData* own = pm.GetDefaultFontData();
    EXPECT_NE(shared, own);
    EXPECT_EQ(own->font, pm.GetFont(-1));
    EXPECT_EQ(-15, FontOf(own->font).lfHeight);
    EXPECT_GT(own->metrics.tmHeight, 0);
    // Copied out first, since the next call replaces and deletes the font behind this handle.
    HFONT previous = own->font;
    pm.SetDefaultFont(L"DejaVu Sans", 11, false, false, true);
    EXPECT_FALSE(IsLiveFont(previous));
    EXPECT_TRUE(pm.GetDefaultFontData()->italic);
    CPaintManagerUI other;
    EXPECT_EQ(shared, other.GetDefaultFontData());
}

TEST_F(PaintManagerFontsTest, OwnFontsComeBeforeSharedOnes) {
    HiddenWindow window;
    CPaintManagerUI first;
    first.AttachWindow(window.Get(), L"first");
    // The last argument puts the font in the shared set, where other managers can find it.
    HFONT sharedFont = first.AddFont(1, L"Liberation Sans", 12, false, false, false, true);
    HFONT sharedOnly = first.AddFont(2, L"Liberation Mono", 13, false, false, false, true);
    CPaintManagerUI second;
    // Same id and same attributes as the shared font, so the handle alone tells which set a lookup
    // used.
    HFONT ownFont = second.AddFont(1, L"Liberation Sans", 12, false, false, false);
    EXPECT_EQ(sharedFont, first.GetFont(1));
    EXPECT_EQ(ownFont, second.GetFont(1));
    // The second manager has no id 2 of its own, so the lookup goes on to the shared set.
    EXPECT_EQ(sharedOnly, second.GetFont(2));

    // By attributes: own first, the face compared exactly.
    EXPECT_EQ(ownFont, second.FindFont(L"Liberation Sans", 12, false, false, false));
    EXPECT_EQ(sharedFont, first.FindFont(L"Liberation Sans", 12, false, false, false));
    // One attribute is off in each of these three searches: the case of the face, the weight, then
    // the size. A near match gives null, not the default font.
    EXPECT_EQ(nullptr, second.FindFont(L"liberation sans", 12, false, false, false));
    EXPECT_EQ(nullptr, second.FindFont(L"Liberation Sans", 12, true, false, false));
    EXPECT_EQ(nullptr, second.FindFont(L"Liberation Sans", 11, false, false, false));

    // By handle: the record that holds it, even when only the shared set does.
    TFontData* sharedRecord = second.GetFontData(sharedOnly);
    EXPECT_EQ(sharedOnly, sharedRecord->font);
    EXPECT_EQ(13, sharedRecord->size);
    EXPECT_GT(sharedRecord->metrics.tmHeight, 0);
    EXPECT_EQ(ownFont, second.GetFontData(ownFont)->font);
    // A handle that neither set holds gives the default record rather than null.
    EXPECT_EQ(second.GetDefaultFontData(), second.GetFontData(static_cast<HFONT>(GetStockObject(SYSTEM_FONT))));

    // Force-shared managers store in the shared set.
    second.SetForceSharedResources(true);
    // No shared argument is passed: the flag alone sends the font to the shared set, and the first
    // manager finds id 9 there.
    HFONT forced = second.AddFont(9, L"Liberation Serif", 12, false, false, false);
    EXPECT_EQ(forced, first.GetFont(9));
}

TEST_F(PaintManagerFontsTest, DerivedFontsAreMadeOnceAndOutliveIdReplacement) {
    CPaintManagerUI pm;
    pm.AddFont(30000, L"Liberation Sans", 12, false, false, false);
    // No registered font is bold, so a new one is made for this request.
    TFontData* bold = pm.GetDerivedFont(L"Liberation Sans", 12, true, false, false);
    ASSERT_NE(nullptr, bold);
    EXPECT_TRUE(bold->bold);
    EXPECT_GT(bold->metrics.tmHeight, 0);
    TFontData* italic = pm.GetDerivedFont(L"Liberation Sans", 12, false, false, true);
    // Repeated requests must return the same record, or a control asking at each paint would pile
    // up GDI fonts.
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(bold, pm.GetDerivedFont(L"Liberation Sans", 12, true, false, false));
        EXPECT_EQ(italic, pm.GetDerivedFont(L"Liberation Sans", 12, false, false, true));
    }
    // Registering ids (30000 included) never deletes a derived font.
    pm.AddFont(30000, L"Liberation Sans", 14, false, false, false);
    // Leaves 30000 and 30001 with equal attributes; the lookup below is expected to settle on the
    // font of 30001.
    pm.AddFont(30001, L"Liberation Sans", 14, false, false, false);
    EXPECT_TRUE(IsLiveFont(bold->font));
    EXPECT_TRUE(IsLiveFont(italic->font));
    // An already registered font with these attributes serves as it is.
    EXPECT_EQ(pm.GetFont(30001), pm.GetDerivedFont(L"Liberation Sans", 14, false, false, false)->font);
    // A search by attributes sees derived fonts as well as registered ones.
    EXPECT_EQ(bold->font, pm.FindFont(L"Liberation Sans", 12, true, false, false));
}

TEST_F(PaintManagerFontsTest, FacesAreMatchedAsTheFontWasMade) {
    LOGFONTW stock = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(stock), &stock);
    const std::wstring longFace = L"Liberation Sans with a face name far longer than LOGFONT holds";
    // The same cut to 31 characters that the font itself carries; a record that kept the full face
    // would miss a search by the cut one.
    const std::wstring cutFace = longFace.substr(0, LF_FACESIZE - 1);
    struct Case {
        const wchar_t* written;  // as a tag or a caller gives it
        const wchar_t* madeWith;  // the face the font carries
    } cases[] = {
        {nullptr, stock.lfFaceName},
        {L"", stock.lfFaceName},
        {longFace.c_str(), cutFace.c_str()},
    };
    CPaintManagerUI pm;
    int size = 11;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.madeWith)));
        // Derived fonts here are underlined and the registered ones bold, so at one size the two
        // cannot be taken for each other.
        TFontData* derived = pm.GetDerivedFont(c.written, size, false, true, false);
        ASSERT_NE(nullptr, derived);
        EXPECT_STREQ(c.madeWith, derived->faceName.GetData());
        EXPECT_EQ(std::wstring(c.madeWith), FontOf(derived->font).lfFaceName);
        // Asked again, written either way, it is the same font.
        EXPECT_EQ(derived, pm.GetDerivedFont(c.written, size, false, true, false));
        EXPECT_EQ(derived, pm.GetDerivedFont(c.madeWith, size, false, true, false));
        EXPECT_EQ(derived->font, pm.FindFont(c.written, size, false, true, false));
        EXPECT_EQ(derived->font, pm.FindFont(c.madeWith, size, false, true, false));
        // A registered font is found the same way.
        HFONT registered = pm.AddFont(size, c.written, size, true, false, false);
        ASSERT_TRUE(IsLiveFont(registered));
        EXPECT_EQ(registered, pm.FindFont(c.written, size, true, false, false));
        // The registered font satisfies the request under its cut or stock face, so no second font
        // is made.
        EXPECT_EQ(registered, pm.GetDerivedFont(c.madeWith, size, true, false, false)->font);
        ++size;  // each case its own size: the null and empty faces are one face
    }
}

// A font is made at the size asked, and GDI's fonts cost memory with the
// square of it: sizes beyond the bound are made at the bound.
TEST_F(PaintManagerFontsTest, SizesAreClampedToTheBound) {
    CPaintManagerUI pm;
    const int bound = CPaintManagerUI::kMaxFontSize;
    HFONT registered = pm.AddFont(1, L"Liberation Sans", 65535, false, false, false);
    EXPECT_EQ(-bound, FontOf(registered).lfHeight);
    EXPECT_EQ(bound, pm.GetFontData(1)->size);
    // The search clamps as well: 70000 and the registered 65535 both come down to the bound and so
    // match.
    EXPECT_EQ(registered, pm.FindFont(L"Liberation Sans", 70000, false, false, false));
    // This is the smallest int, whose negation would overflow. It is held at minus the bound, and
    // since the height is the negated size, the height comes out as plus the bound.
    TFontData* derived = pm.GetDerivedFont(L"Liberation Serif", -2147483647 - 1, true, false, false);
    ASSERT_NE(nullptr, derived);
    EXPECT_EQ(bound, FontOf(derived->font).lfHeight);
    pm.SetDefaultFont(L"Liberation Sans", 100000, false, false, false, false);
    EXPECT_EQ(-bound, FontOf(pm.GetDefaultFontData()->font).lfHeight);
}

TEST_F(PaintManagerFontsTest, RemovingAllFontsDeletesThemAndEmptiesTheSet) {
    CPaintManagerUI pm;
    HFONT own = pm.AddFont(1, L"Liberation Sans", 12, false, false, false);
    // Both sets now hold id 1, so each removal below uncovers the next place the lookup tries:
    // first the shared font, then the default.
    HFONT shared = pm.AddFont(1, L"Liberation Sans", 12, false, false, false, true);
    pm.RemoveAllFonts();
    EXPECT_FALSE(IsLiveFont(own));
    EXPECT_EQ(shared, pm.GetFont(1));
    pm.RemoveAllFonts(true);
    EXPECT_FALSE(IsLiveFont(shared));
    EXPECT_EQ(pm.GetDefaultFontData()->font, pm.GetFont(1));
}

TEST_F(PaintManagerFontsTest, FontFilesComeFromTheSkinOrTheirOwnPath) {
    const std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    std::string fontBytes;
    {
        FILE* file = _wfopen(testsupport::WinePath(fontPath).c_str(), L"rb");
        ASSERT_NE(nullptr, file);
        char buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) fontBytes.append(buffer, n);
        fclose(file);
    }
    testsupport::ScratchDir dir;
    skinuitest::ZipTestEntry font, junk;
    font.name = "fonts/mono.ttf";
    font.data = fontBytes;
    // A deflated entry makes the loader unpack the font before it hands it to GDI.
    font.deflate = true;
    junk.name = "fonts/junk.ttf";
    junk.data = "not a font at all";
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.File(L"skin.zip"), skinuitest::BuildZip({font, junk})));
    // The zip is named relative to this folder, so the folder is set as well.
    CSkinFileSource::SetResourcePath(dir.Path().c_str());
    CSkinFileSource::SetResourceZip(L"skin.zip", false, nullptr);

    CPaintManagerUI pm;
    // The archive holds "fonts/mono.ttf": neither letter case nor the kind of slash may matter.
    EXPECT_TRUE(pm.LoadFontFile(L"FONTS\\mono.ttf"));
    // A full path outside the skin works even while a zip is set.
    EXPECT_TRUE(pm.LoadFontFile(testsupport::WinePath(fontPath).c_str()));
    // Found in the zip but not a font; the next name is not there at all. Both report false.
    EXPECT_FALSE(pm.LoadFontFile(L"fonts/junk.ttf"));
    EXPECT_FALSE(pm.LoadFontFile(L"fonts/missing.ttf"));
}
