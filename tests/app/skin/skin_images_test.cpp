// Every picture a layout names is in the embedded archive and decodes, and
// the pictures the dialogs set by name themselves are there too.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/app/skin/embedded_skin.h"
#include "uiframework/core/render/image_decoder.h"
#include "uiframework/core/render/render_engine.h"

using skintest::kSkinFiles;
using skintest::Narrow;

namespace {

// Width and height of the decoded picture; false when it is missing or no image.
bool Decode(const std::wstring& file, int* width, int* height) {
    std::string bytes;
    if (!skintest::ReadSkinEntry(file, &bytes)) return false;
    SkinUI::TImageData* image =
        SkinUI::DecodeImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0);
    if (image == nullptr) return false;
    *width = image->width;
    *height = image->height;
    SkinUI::CRenderEngine::FreeImage(image);
    return true;
}

TEST(SkinImages, EveryPictureALayoutNamesIsInTheArchiveAndDecodes) {
    std::set<std::wstring> named;
    for (const wchar_t* file : kSkinFiles) {
        std::vector<skintest::SkinElement> elements;
        std::wstring error;
        ASSERT_TRUE(skintest::ReadLayout(file, &elements, &error)) << Narrow(file) << ": " << Narrow(error);
        for (const skintest::SkinElement& element : elements) {
            for (const auto& attribute : element.attributes) {
                // Image descriptions: bkimage, foreimage and every state image.
                if (attribute.first.find(L"image") == std::wstring::npos) continue;
                const std::wstring picture = skintest::ImageFileOf(attribute.second);
                if (picture.empty()) continue;
                named.insert(picture);
                int width = 0, height = 0;
                EXPECT_TRUE(Decode(picture, &width, &height))
                    << Narrow(file) << ": " << Narrow(attribute.first) << " names " << Narrow(picture);
            }
        }
    }
    // The layouts name pictures at all (a reader that found none would pass).
    EXPECT_GT(named.size(), 30u);
}

struct PictureCase {
    const wchar_t* file;
    int width;
    int height;
};

// Pictures the windows set by name in their code, and the sizes the dialogs
// draw them at without stretching them out of shape.
TEST(SkinImages, ThePicturesTheWindowsSetThemselvesAreThere) {
    const PictureCase pictures[] = {
        {L"folder_bk.png", 24, 24},    {L"success.png", 56, 56},      {L"warn.png", 56, 56},
        {L"diskFull.png", 56, 56},     {L"file.png", 56, 56},         {L"info_bg_warning.png", 48, 48},
        {L"btn1_normal.png", 80, 32},  {L"btn1_hot.png", 80, 32},     {L"btn1_pushed.png", 80, 32},
        {L"btn1_disabled.png", 80, 32}, {L"btn2_normal.png", 80, 32}, {L"btn2_hot.png", 80, 32},
        {L"btn2_pushed.png", 80, 32},  {L"btn2_disabled.png", 80, 32},
    };
    for (const PictureCase& p : pictures) {
        int width = 0, height = 0;
        ASSERT_TRUE(Decode(p.file, &width, &height)) << Narrow(p.file);
        EXPECT_EQ(p.width, width) << Narrow(p.file);
        EXPECT_EQ(p.height, height) << Narrow(p.file);
    }
}

// A name that is not in the archive reads as missing, and bytes that are no
// picture do not decode: the test above can fail.
TEST(SkinImages, AMissingOrBrokenPictureIsNoticed) {
    int width = 0, height = 0;
    EXPECT_FALSE(Decode(L"no_such_picture.png", &width, &height));
    EXPECT_FALSE(Decode(L"skin.xml", &width, &height));
}

}  // namespace
