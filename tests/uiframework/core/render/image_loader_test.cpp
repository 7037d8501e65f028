#include <gtest/gtest.h>

#include <memory>

#include "tests/support/test_paths.h"
#include "tests/uiframework/core/render/decoded_image.h"
#include "tests/uiframework/support/image_writer.h"
#include "tests/uiframework/support/pixel_canvas.h"
#include "tests/uiframework/support/zip_builder.h"
#include "uiframework/core/render/gdiplus_api.h"
#include "uiframework/core/render/image_decoder.h"
#include "uiframework/core/render/render_engine.h"
#include "uiframework/core/resources/resource_registry.h"
#include "uiframework/core/resources/skin_file_source.h"

using skinuitest::EncodePng;
using skinuitest::RgbaImage;

namespace SkinUI {
namespace {

uint32_t PixelOf(const TImageData* image, int x, int y) {
    ::GdiFlush();
    return reinterpret_cast<const uint32_t*>(image->bits)[y * image->width + x];
}

// Every test leaves the process-wide skin source as it found it: the folder
// set, no zip.
class SkinSourceTest : public ::testing::Test {
protected:
    void TearDown() override {
        CSkinFileSource::SetResourceZip(L"", false, nullptr);
        CSkinFileSource::SetResourcePath(L"");
    }
    testsupport::ScratchDir m_dir;
};

TEST(ImageDecoder, PremultipliesTranslucentPixelsAndCopiesOpaqueOnes) {
    RgbaImage rgba(3, 2, 0xFF102030u);
    rgba.Set(1, 0, 0x80C86432u);  // (200,100,50) at alpha 128
    rgba.Set(2, 1, 0x00FFFFFFu);
    ImagePtr image = Decode(rgba);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_TRUE(image->alpha);
    // BGRA bytes (25,50,100,128): red 100, green 50, blue 25.
    EXPECT_EQ(PixelOf(image.get(), 1, 0), 0x80643219u);
    EXPECT_EQ(PixelOf(image.get(), 0, 0), 0xFF102030u);
    EXPECT_EQ(PixelOf(image.get(), 2, 1), 0x00000000u);
    // Rows run top-down: the first pixel of the block is the top-left one.
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, image->bitmap);
    EXPECT_EQ(::GetPixel(dc, 1, 0), RGB(100, 50, 25));
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    EXPECT_EQ(image->srcBits, nullptr);
}

TEST(ImageDecoder, OpaqueImageHasNoAlphaAndTheMaskColourBecomesTransparent) {
    RgbaImage rgba(2, 2, 0xFF00FF00u);
    ImagePtr opaque = Decode(rgba);
    ASSERT_TRUE(opaque);
    EXPECT_FALSE(opaque->alpha);

    rgba.Set(0, 1, 0xFFFF00FFu);
    ImagePtr masked = Decode(rgba, 0xFFFF00FFu);
    ASSERT_TRUE(masked);
    EXPECT_TRUE(masked->alpha);
    EXPECT_EQ(masked->mask, 0xFFFF00FFu);
    EXPECT_EQ(PixelOf(masked.get(), 0, 1), 0u);
    EXPECT_EQ(PixelOf(masked.get(), 1, 1), 0xFF00FF00u);

    // The mask is compared with the premultiplied value.
    RgbaImage translucent(1, 1, 0x80C86432u);
    ImagePtr notMasked = Decode(translucent, 0x80C86432u);
    ImagePtr maskedPremultiplied = Decode(translucent, 0x80643219u);
    EXPECT_EQ(PixelOf(notMasked.get(), 0, 0), 0x80643219u);
    EXPECT_EQ(PixelOf(maskedPremultiplied.get(), 0, 0), 0u);
}

TEST(ImageDecoder, BytesThatAreNoImageGiveNothing) {
    const std::string png = EncodePng(RgbaImage(4, 4, 0xFF000000u));
    const std::string cases[] = {"", "not an image at all", png.substr(0, 30)};
    for (const std::string& bytes : cases) {
        EXPECT_EQ(DecodeImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0), nullptr)
            << bytes.size();
    }
    EXPECT_EQ(DecodeImage(nullptr, 10, 0), nullptr);
}

TEST_F(SkinSourceTest, LoadsFromTheResourceFolderThenAsAPath) {
    ASSERT_TRUE(testsupport::WriteFileBytes(m_dir.File(L"folder.png"), EncodePng(RgbaImage(5, 3, 0xFF0000FFu))));
    testsupport::ScratchDir other;
    ASSERT_TRUE(testsupport::WriteFileBytes(other.File(L"own.png"), EncodePng(RgbaImage(2, 7, 0xFF0000FFu))));
    CSkinFileSource::SetResourcePath(m_dir.Path().c_str());

    ImagePtr inFolder(CRenderEngine::LoadBitmapImage(L"folder.png"));
    ASSERT_TRUE(inFolder);
    EXPECT_EQ(inFolder->width, 5);
    ImagePtr byPath(CRenderEngine::LoadBitmapImage(other.File(L"own.png").c_str()));
    ASSERT_TRUE(byPath);
    EXPECT_EQ(byPath->height, 7);

    EXPECT_EQ(CRenderEngine::LoadBitmapImage(L"missing.png"), nullptr);
    ASSERT_TRUE(testsupport::WriteFileBytes(m_dir.File(L"broken.png"), "PNG? no"));
    EXPECT_EQ(CRenderEngine::LoadBitmapImage(L"broken.png"), nullptr);
    EXPECT_EQ(CRenderEngine::LoadBitmapImage(L""), nullptr);
    EXPECT_EQ(CRenderEngine::LoadBitmapImage(nullptr), nullptr);
}

TEST_F(SkinSourceTest, FindsAZipEntryStoredUnderAFolderForABackslashName) {
    std::vector<skinuitest::ZipTestEntry> entries(2);
    entries[0].name = "img/Button.png";
    entries[0].data = EncodePng(RgbaImage(6, 4, 0xFFFF0000u));
    entries[0].deflate = true;
    entries[1].name = "other.png";
    entries[1].data = EncodePng(RgbaImage(1, 1, 0xFFFF0000u));
    ASSERT_TRUE(testsupport::WriteFileBytes(m_dir.File(L"skin.zip"), skinuitest::BuildZip(entries)));
    CSkinFileSource::SetResourcePath(m_dir.Path().c_str());
    for (bool cached : {false, true}) {
        CSkinFileSource::SetResourceZip(L"skin.zip", cached, nullptr);
        ImagePtr image(CRenderEngine::LoadBitmapImage(L"img\\button.PNG"));
        ASSERT_TRUE(image) << cached;
        EXPECT_EQ(image->width, 6);
        EXPECT_EQ(CRenderEngine::LoadBitmapImage(L"img\\none.png"), nullptr);
    }
}

TEST_F(SkinSourceTest, ResourceListIdsNameTheirFiles) {
    ASSERT_TRUE(testsupport::WriteFileBytes(m_dir.File(L"logo_file.png"), EncodePng(RgbaImage(9, 2, 0xFF00FF00u))));
    CSkinFileSource::SetResourcePath(m_dir.Path().c_str());
    ASSERT_EQ(CResourceRegistry::GetInstance()->LoadResource(
                  L"<Res><Image id=\"render_test_logo\" path=\"logo_file.png\"/></Res>", nullptr),
              1);
    ImagePtr image(CRenderEngine::LoadImageByName(L"render_test_logo"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 9);
    ImagePtr plain(CRenderEngine::LoadImageByName(L"logo_file.png"));
    EXPECT_TRUE(plain);
}

// A copy of this test program with PNG resources added, loaded as data: the
// images come from a module of the test's own making.
class ImageModule {
public:
    explicit ImageModule(const std::wstring& folder) {
        wchar_t self[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        m_path = folder + L"images.dll";
        if (!::CopyFileW(self, m_path.c_str(), FALSE)) return;
        HANDLE update = ::BeginUpdateResourceW(m_path.c_str(), FALSE);
        if (update == nullptr) return;
        const std::string byName = EncodePng(RgbaImage(3, 2, 0xFFFF0000u));
        const std::string byId = EncodePng(RgbaImage(7, 1, 0xFF00FF00u));
        bool ok = ::UpdateResourceW(update, L"PNG", L"LOGO", MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                    const_cast<char*>(byName.data()), static_cast<DWORD>(byName.size())) &&
                  ::UpdateResourceW(update, L"PNG", MAKEINTRESOURCEW(321), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                    const_cast<char*>(byId.data()), static_cast<DWORD>(byId.size()));
        if (!::EndUpdateResourceW(update, !ok) || !ok) return;
        m_module = ::LoadLibraryExW(m_path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    ~ImageModule() {
        if (m_module != nullptr) ::FreeLibrary(m_module);
    }
    HINSTANCE Get() const { return m_module; }

private:
    std::wstring m_path;
    HMODULE m_module = nullptr;
};

TEST(ImageLoader, ModuleResourcesByNameAndById) {
    testsupport::ScratchDir dir;
    ImageModule module(dir.Path());
    ASSERT_NE(module.Get(), nullptr);
    ImagePtr byName(CRenderEngine::LoadBitmapImage(L"LOGO", L"PNG", 0, module.Get()));
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->width, 3);
    EXPECT_EQ(PixelOf(byName.get(), 2, 1), 0xFFFF0000u);
    ImagePtr byId(CRenderEngine::LoadImageById(321, L"PNG", 0xFF00FF00u, module.Get()));
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->width, 7);
    EXPECT_TRUE(byId->alpha);  // every pixel was the mask colour
    EXPECT_EQ(CRenderEngine::LoadImageById(322, L"PNG", 0, module.Get()), nullptr);
    EXPECT_EQ(CRenderEngine::LoadBitmapImage(L"LOGO", L"JPG", 0, module.Get()), nullptr);
}

TEST(ImageLoader, MissingModuleResourceGivesNothing) {
    EXPECT_EQ(CRenderEngine::LoadImageById(4242, L"PNG"), nullptr);
    EXPECT_EQ(CRenderEngine::LoadBitmapImage(L"NOSUCH", RT_RCDATA), nullptr);
}

TEST_F(SkinSourceTest, GdiplusImageComesFromTheSameSources) {
    skinuitest::GdiplusSession gdiplus;
    ASSERT_TRUE(gdiplus.IsValid());
    ASSERT_TRUE(testsupport::WriteFileBytes(m_dir.File(L"anim.png"), EncodePng(RgbaImage(8, 5, 0xFF0000FFu))));
    CSkinFileSource::SetResourcePath(m_dir.Path().c_str());
    for (const wchar_t* description : {L"anim.png", L"file='anim.png' dest='0,0,4,4'"}) {
        std::unique_ptr<Gdiplus::Image> image(CRenderEngine::LoadGdiplusImage(description));
        ASSERT_TRUE(image) << description;
        EXPECT_EQ(image->GetWidth(), 8u);
        EXPECT_EQ(image->GetHeight(), 5u);
    }
    EXPECT_EQ(CRenderEngine::LoadGdiplusImage(L"file='gone.png'"), nullptr);
    ASSERT_TRUE(testsupport::WriteFileBytes(m_dir.File(L"junk.png"), "junk"));
    EXPECT_EQ(CRenderEngine::LoadGdiplusImage(L"junk.png"), nullptr);
}

}  // namespace
}  // namespace SkinUI
