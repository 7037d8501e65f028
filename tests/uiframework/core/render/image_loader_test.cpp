/*
 * Follows an image from encoded bytes to a 32-bit premultiplied bitmap, then from a name to those
 * bytes. The decoder tests hand bytes straight to DecodeImage and check pixels, the alpha flag and
 * the reasons for refusal. The loader tests put small images in a folder, a zip, the resource list
 * or a module, and mostly recognise the one that was loaded by its size. The skin source is
 * process-wide, so tests that set it use the SkinSourceTest fixture, which resets it afterwards.
 */
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/test_paths.h"
#include "tests/uiframework/core/render/decoded_image.h"
#include "tests/uiframework/support/image_writer.h"
#include "tests/uiframework/support/pixel_canvas.h"
#include "tests/uiframework/support/zip_builder.h"
#include "uiframework/core/render/gdiplus_api.h"
#include "uiframework/core/render/image_decoder.h"
#include "uiframework/core/render/image_pixels.h"
#include "uiframework/core/render/render_engine.h"
#include "uiframework/core/resources/resource_registry.h"
#include "uiframework/core/resources/skin_file_source.h"

using skinuitest::EncodePng;
using skinuitest::RgbaImage;

namespace SkinUI {
namespace {

// Returns the pixel as 0xAARRGGBB. Pending GDI work is flushed first, because GDI may batch its
// drawing and the memory read here could lag behind. The coordinates are not checked.
uint32_t PixelOf(const TImageData* image, int x, int y) {
    ::GdiFlush();
    // Pixels are four bytes each, so rows carry no padding and row y starts at y * width.
    return reinterpret_cast<const uint32_t*>(image->bits)[y * image->width + x];
}

// Every test leaves the process-wide skin source as it found it: the folder
// set, no zip.
class SkinSourceTest : public ::testing::Test {
protected:
    // Runs even when a failed ASSERT ends the test early, so one test's folder or zip cannot leak
    // into the next.
    void TearDown() override {
        CSkinFileSource::SetResourceZip(L"", false, nullptr);
        CSkinFileSource::SetResourcePath(L"");
    }
    // Destroyed only after TearDown, by which time the skin source no longer points at this
    // folder.
    testsupport::ScratchDir m_dir;
};

TEST(ImageDecoder, PremultipliesTranslucentPixelsAndCopiesOpaqueOnes) {
    RgbaImage rgba(3, 2, 0xFF102030u);
    // Each channel becomes value * alpha / 255: 200 * 128 / 255 gives 100, 100 gives 50 and 50
    // gives 25, which is 0x80643219 in the block.
    rgba.Set(1, 0, 0x80C86432u);  // (200,100,50) at alpha 128
    // White at alpha 0 must lose its colour as well and come out as plain 0.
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
    // The old bitmap has to be selected back before the image is released, since GDI does not
    // delete a bitmap that is still selected into a DC.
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

    // The earlier image stays as decoded; only the next decode sees this pixel. One masked pixel
    // is enough to turn the alpha flag on.
    rgba.Set(0, 1, 0xFFFF00FFu);
    ImagePtr masked = Decode(rgba, 0xFFFF00FFu);
    ASSERT_TRUE(masked);
    EXPECT_TRUE(masked->alpha);
    EXPECT_EQ(masked->mask, 0xFFFF00FFu);
    EXPECT_EQ(PixelOf(masked.get(), 0, 1), 0u);
    EXPECT_EQ(PixelOf(masked.get(), 1, 1), 0xFF00FF00u);

    // The mask is compared with the premultiplied value.
    RgbaImage translucent(1, 1, 0x80C86432u);
    // By the time of the comparison the pixel is 0x80643219, so a mask written as the original
    // 0x80C86432 misses it and only the second mask matches.
    ImagePtr notMasked = Decode(translucent, 0x80C86432u);
    ImagePtr maskedPremultiplied = Decode(translucent, 0x80643219u);
    EXPECT_EQ(PixelOf(notMasked.get(), 0, 0), 0x80643219u);
    EXPECT_EQ(PixelOf(maskedPremultiplied.get(), 0, 0), 0u);
}

TEST(ImageDecoder, BytesThatAreNoImageGiveNothing) {
    const std::string png = EncodePng(RgbaImage(4, 4, 0xFF000000u));
    // A PNG signature takes 8 bytes and the header chunk 25, so 30 bytes end inside the header
    // chunk's checksum, before any image data.
    const std::string cases[] = {"", "not an image at all", png.substr(0, 30)};
    for (const std::string& bytes : cases) {
        EXPECT_EQ(DecodeImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0), nullptr)
            << bytes.size();
    }
    // The null pointer comes with a non-zero length, so the length alone must not lead to a read.
    EXPECT_EQ(DecodeImage(nullptr, 10, 0), nullptr);
}

// Callers check that the bytes are not empty before decoding: empty input is refused too, and a
// refusal would then prove nothing about the file.
std::string CorpusImage(const char* name) {
    return testsupport::ReadFileBytes(testsupport::WinePath(std::string(IXO_SOURCE_DIR) + "/tests/uiframework/corpus/images/" + name));
}

// Decodes with mask 0. The returned ImagePtr owns the image and is empty on refusal; reason may be
// null when the caller does not need the text.
ImagePtr DecodeBytes(const std::string& bytes, std::string* reason = nullptr) {
    return ImagePtr(DecodeImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0, reason));
}

// The formats skins use decode; what a skin or a path it names may hold
// beyond them, and what claims more pixels or memory than an image may, is
// refused before it costs much, with the reason for the log.
TEST(ImageDecoder, SkinFormatsDecodeAndHostileImagesAreRefusedWithAReason) {
    const RgbaImage opaque(3, 2, 0xFF2080C0u);
    // The smallest GIF: one transparent pixel.
    const std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00"
                          ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02" "D\x01\x00;", 43);
    // Only the size is compared, because JPEG is lossy and its colours may differ slightly from
    // the source.
    for (const std::string& bytes : {EncodePng(opaque), skinuitest::EncodeBmp(opaque), skinuitest::EncodeJpeg(opaque)}) {
        ImagePtr image = DecodeBytes(bytes);
        ASSERT_TRUE(image) << bytes.size();
        EXPECT_EQ(3, image->width);
        EXPECT_EQ(2, image->height);
    }
    std::string why;
    ImagePtr pixel = DecodeBytes(gif, &why);
    ASSERT_TRUE(pixel) << why;
    EXPECT_EQ(1, pixel->width);
    EXPECT_TRUE(pixel->alpha);

    // One row too wide; a row of one pixel followed by 200 MiB more.
    const std::string wide = EncodePng(RgbaImage(kMaxImageSide + 1, 1, 0xFF000000u));
    const std::string flood = skinuitest::PngWithImageData(1, 1, std::string(200u << 20, '\0'));
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // The claimed BMP size of 8388608 x 63 pixels at four bytes each is 2113929216 bytes, still
    // below 2^31, so a test for 32-bit overflow alone would not stop it.
    const Case cases[] = {
        {"16-bit PNM header", CorpusImage("pnm16.ppm"), "no PNG, JPEG, BMP or GIF image it can read"},
        {"truncated run-length HDR", CorpusImage("hdr_trunc.hdr"), "no PNG, JPEG, BMP or GIF image it can read"},
        {"BMP claiming 8388608 x 63", CorpusImage("bmp_big.bmp"), "too large: 8388608 x 63 pixels"},
        {"PNG a pixel too wide", wide, "too large: 16385 x 1 pixels"},
        {"PNG of one pixel and 200 MiB of data", flood, "needs more memory than an image may"},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.what;
        std::string reason;
        EXPECT_FALSE(DecodeBytes(c.bytes, &reason)) << c.what;
        // Position 0 means the reason starts with the expected text; more may follow it.
        EXPECT_EQ(0u, reason.find(c.reason)) << c.what << ": " << reason;
    }
}

// A JPEG whose scan uses a Huffman table it never defines reads the table
// from the decoder's state as allocated: whatever a block held before must
// not decide the outcome.
TEST(ImageDecoder, AJpegWithAnUndefinedHuffmanTableDecodesAlikeWhateverTheHeapHeld) {
    const std::string jpeg = CorpusImage("jpeg_huff.jpg");
    ASSERT_FALSE(jpeg.empty());
    std::vector<uint32_t> first;
    // The round with 0x00 supplies the reference that the other two fills are compared with.
    for (int fill : {0x00, 0xFF, 0x5A}) {
        // Blocks of the sizes the decoder asks for, dirtied and given back.
        for (size_t size : {size_t(16) << 10, size_t(20) << 10, size_t(24) << 10, size_t(32) << 10}) {
            void* block = malloc(size);
            memset(block, fill, size);
            free(block);
        }
        std::string reason;
        ImagePtr image = DecodeBytes(jpeg, &reason);
        // Stays empty when the image is refused. Refusal in every round therefore counts as alike,
        // while a refusal in one round and pixels in another fails the test.
        std::vector<uint32_t> pixels;
        if (image) {
            ::GdiFlush();
            const uint32_t* bits = reinterpret_cast<const uint32_t*>(image->bits);
            // Copied out because the image is released at the end of the round, while the
            // reference must last for the whole loop.
            pixels.assign(bits, bits + image->width * image->height);
        }
        if (fill == 0x00) first = pixels;
        EXPECT_EQ(first, pixels) << "fill " << fill << ": " << reason;
    }
}

// The two files differ in size, 5 x 3 and 2 x 7, so the checks show which one was loaded.
TEST_F(SkinSourceTest, LoadsFromTheResourceFolderThenAsAPath) {
    ASSERT_TRUE(testsupport::WriteFileBytes(m_dir.File(L"folder.png"), EncodePng(RgbaImage(5, 3, 0xFF0000FFu))));
    testsupport::ScratchDir other;
    ASSERT_TRUE(testsupport::WriteFileBytes(other.File(L"own.png"), EncodePng(RgbaImage(2, 7, 0xFF0000FFu))));
    CSkinFileSource::SetResourcePath(m_dir.Path().c_str());

    ImagePtr inFolder(CRenderEngine::LoadBitmapImage(L"folder.png"));
    ASSERT_TRUE(inFolder);
    EXPECT_EQ(inFolder->width, 5);
    // This file lies outside the resource folder and is reached through its own full path.
    ImagePtr byPath(CRenderEngine::LoadBitmapImage(other.File(L"own.png").c_str()));
    ASSERT_TRUE(byPath);
    EXPECT_EQ(byPath->height, 7);

    EXPECT_EQ(CRenderEngine::LoadBitmapImage(L"missing.png"), nullptr);
    // A file that exists but does not decode gives null, just like a missing one.
    ASSERT_TRUE(testsupport::WriteFileBytes(m_dir.File(L"broken.png"), "PNG? no"));
    EXPECT_EQ(CRenderEngine::LoadBitmapImage(L"broken.png"), nullptr);
    EXPECT_EQ(CRenderEngine::LoadBitmapImage(L""), nullptr);
    EXPECT_EQ(CRenderEngine::LoadBitmapImage(nullptr), nullptr);
}

TEST_F(SkinSourceTest, FindsAZipEntryStoredUnderAFolderForABackslashName) {
    std::vector<skinuitest::ZipTestEntry> entries(2);
    // The request below differs from this stored name in both the slash and the letter case, and
    // must still find it.
    entries[0].name = "img/Button.png";
    entries[0].data = EncodePng(RgbaImage(6, 4, 0xFFFF0000u));
    entries[0].deflate = true;
    entries[1].name = "other.png";
    entries[1].data = EncodePng(RgbaImage(1, 1, 0xFFFF0000u));
    ASSERT_TRUE(testsupport::WriteFileBytes(m_dir.File(L"skin.zip"), skinuitest::BuildZip(entries)));
    CSkinFileSource::SetResourcePath(m_dir.Path().c_str());
    for (bool cached : {false, true}) {
        // The zip is given by bare name and lies in the resource folder, so that folder is set
        // before this call. Both cache modes must give the same results.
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
    // TearDown resets the skin source but not this registry, so the id should stay distinct from
    // those other tests use.
    ASSERT_EQ(CResourceRegistry::GetInstance()->LoadResource(
                  L"<Res><Image id=\"render_test_logo\" path=\"logo_file.png\"/></Res>", nullptr),
              1);
    ImagePtr image(CRenderEngine::LoadImageByName(L"render_test_logo"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 9);
    // A name that is not an id in the list is taken as a file name.
    ImagePtr plain(CRenderEngine::LoadImageByName(L"logo_file.png"));
    EXPECT_TRUE(plain);
}

// A copy of this test program with PNG resources added, loaded as data: the
// images come from a module of the test's own making.
class ImageModule {
public:
    // Any failed step returns early and leaves the module handle null, which the test checks
    // before using it.
    explicit ImageModule(const std::wstring& folder) {
        wchar_t self[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        m_path = folder + L"images.dll";
        if (!::CopyFileW(self, m_path.c_str(), FALSE)) return;
        // FALSE keeps the resources already in the copied program and adds the new ones beside
        // them.
        HANDLE update = ::BeginUpdateResourceW(m_path.c_str(), FALSE);
        if (update == nullptr) return;
        // The sizes 3 x 2 and 7 x 1 tell the named resource from the numbered one.
        const std::string byName = EncodePng(RgbaImage(3, 2, 0xFFFF0000u));
        const std::string byId = EncodePng(RgbaImage(7, 1, 0xFF00FF00u));
        bool ok = ::UpdateResourceW(update, L"PNG", L"LOGO", MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                    const_cast<char*>(byName.data()), static_cast<DWORD>(byName.size())) &&
                  ::UpdateResourceW(update, L"PNG", MAKEINTRESOURCEW(321), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                    const_cast<char*>(byId.data()), static_cast<DWORD>(byId.size()));
        // Called even after a failed update, because it also closes the update handle; passing !ok
        // then discards the changes instead of writing them.
        if (!::EndUpdateResourceW(update, !ok) || !ok) return;
        // Loading as a data file maps the copy for resource lookup without running any of its
        // code.
        m_module = ::LoadLibraryExW(m_path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    // Unloading matters for the folder too: Windows does not delete a file that is still loaded.
    ~ImageModule() {
        if (m_module != nullptr) ::FreeLibrary(m_module);
    }
    // The handle stays owned by this object and is valid only during its lifetime; it is null if
    // the setup failed.
    HINSTANCE Get() const { return m_module; }

private:
    std::wstring m_path;
    HMODULE m_module = nullptr;
};

TEST(ImageLoader, ModuleResourcesByNameAndById) {
    testsupport::ScratchDir dir;
    // Declared after the folder so that it is destroyed first and the file is unloaded before the
    // folder goes.
    ImageModule module(dir.Path());
    ASSERT_NE(module.Get(), nullptr);
    ImagePtr byName(CRenderEngine::LoadBitmapImage(L"LOGO", L"PNG", 0, module.Get()));
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->width, 3);
    EXPECT_EQ(PixelOf(byName.get(), 2, 1), 0xFFFF0000u);
    // The mask equals the only colour in this image, which shows that the mask argument reaches
    // the decoder for module resources too.
    ImagePtr byId(CRenderEngine::LoadImageById(321, L"PNG", 0xFF00FF00u, module.Get()));
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->width, 7);
    EXPECT_TRUE(byId->alpha);  // every pixel was the mask colour
    EXPECT_EQ(CRenderEngine::LoadImageById(322, L"PNG", 0, module.Get()), nullptr);
    // The type is part of the lookup: LOGO exists as PNG, so asking for it as JPG finds nothing.
    EXPECT_EQ(CRenderEngine::LoadBitmapImage(L"LOGO", L"JPG", 0, module.Get()), nullptr);
}

TEST(ImageLoader, MissingModuleResourceGivesNothing) {
    EXPECT_EQ(CRenderEngine::LoadImageById(4242, L"PNG"), nullptr);
    // RT_RCDATA is a number cast to a pointer, not text, so the type must not be read as a string.
    EXPECT_EQ(CRenderEngine::LoadBitmapImage(L"NOSUCH", RT_RCDATA), nullptr);
}

TEST_F(SkinSourceTest, GdiplusImageComesFromTheSameSources) {
    // Declared first so that it outlives every GDI+ image below; those must be destroyed before
    // GDI+ shuts down.
    skinuitest::GdiplusSession gdiplus;
    ASSERT_TRUE(gdiplus.IsValid());
    ASSERT_TRUE(testsupport::WriteFileBytes(m_dir.File(L"anim.png"), EncodePng(RgbaImage(8, 5, 0xFF0000FFu))));
    CSkinFileSource::SetResourcePath(m_dir.Path().c_str());
    // Either a bare name or a full description works. The dest pair does not crop or scale, so
    // both give the whole 8 x 5 image.
    for (const wchar_t* description : {L"anim.png", L"file='anim.png' dest='0,0,4,4'"}) {
        std::unique_ptr<Gdiplus::Image> image(CRenderEngine::LoadGdiplusImage(description));
        ASSERT_TRUE(image) << description;
        EXPECT_EQ(image->GetWidth(), 8u);
        EXPECT_EQ(image->GetHeight(), 5u);
    }
    EXPECT_EQ(CRenderEngine::LoadGdiplusImage(L"file='gone.png'"), nullptr);
    // The file is found but holds no image, so the failure here comes from GDI+ decoding, not from
    // the lookup.
    ASSERT_TRUE(testsupport::WriteFileBytes(m_dir.File(L"junk.png"), "junk"));
    EXPECT_EQ(CRenderEngine::LoadGdiplusImage(L"junk.png"), nullptr);
}

}  // namespace
}  // namespace SkinUI
