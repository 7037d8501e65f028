/*
 * Checks the image and image description caches of CPaintManagerUI. An image is loaded on first
 * request, kept under its name and found again by it, with the manager's own images tried before
 * the shared ones. A name that failed is remembered until the images are removed, which the
 * captured log makes visible. Descriptions are cached apart from the images, by their text
 * together with a modifier. The fixture empties the shared set after each test, because it
 * outlives the managers.
 */
#include <gtest/gtest.h>

#include "tests/support/test_paths.h"
#include "tests/uiframework/support/image_writer.h"
#include "tests/uiframework/support/log_capture.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"
#include "uiframework/core/resources/skin_file_source.h"

using namespace SkinUI;

namespace {

bool IsLiveBitmap(HBITMAP bitmap) {
    return bitmap && GetObjectType(bitmap) == OBJ_BITMAP;
}

// Two fixture images in a resource folder of their own.
class PaintManagerImagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One image is opaque and the other has alpha 0x80, and their sizes differ, so both the
        // alpha flag and the dimensions can be told apart.
        ASSERT_TRUE(testsupport::WriteFileBytes(m_dir.File(L"red.png"),
                                               skinuitest::EncodePng(skinuitest::RgbaImage(6, 4, 0xFFFF0000))));
        ASSERT_TRUE(testsupport::WriteFileBytes(m_dir.File(L"half.png"),
                                               skinuitest::EncodePng(skinuitest::RgbaImage(3, 5, 0x80FFFFFF))));
        CSkinFileSource::SetResourcePath(m_dir.Path().c_str());
    }
    void TearDown() override {
        CPaintManagerUI cleaner;
        cleaner.RemoveAllImages(true);
        CSkinFileSource::SetResourcePath(L"");
    }
    testsupport::ScratchDir m_dir;
};

}  // namespace

TEST_F(PaintManagerImagesTest, ImagesLoadOnceAndAreFoundByName) {
    CPaintManagerUI pm;
    EXPECT_EQ(nullptr, pm.FindImage(L"red.png"));
    TImageData* red = pm.GetOrLoadImage(L"red.png");
    ASSERT_NE(nullptr, red);
    EXPECT_EQ(6, red->width);
    EXPECT_EQ(4, red->height);
    EXPECT_FALSE(red->alpha);
    // Without colour adjustment no second copy of the pixels is held.
    EXPECT_EQ(nullptr, red->srcBits);
    EXPECT_EQ(red, pm.FindImage(L"red.png"));
    EXPECT_EQ(red, pm.GetOrLoadImage(L"red.png"));

    TImageData* half = pm.AddImage(L"half.png", nullptr, 0, true);
    ASSERT_NE(nullptr, half);
    EXPECT_TRUE(half->alpha);
    EXPECT_TRUE(half->useHSL);
    ASSERT_NE(nullptr, half->srcBits);  // kept for colour adjustment

    // Loading a name again replaces and frees the older image.
    HBITMAP oldBitmap = red->bitmap;
    // The mask equals the colour the image is filled with. The old bitmap's handle was copied out
    // above because this call frees it, and red must not be used afterwards.
    TImageData* again = pm.AddImage(L"red.png", nullptr, 0xFFFF0000);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(0xFFFF0000u, again->mask);
    EXPECT_TRUE(again->alpha);  // every pixel was the mask colour
    EXPECT_FALSE(IsLiveBitmap(oldBitmap));
    EXPECT_EQ(again, pm.FindImage(L"red.png"));

    pm.RemoveAllImages();
    EXPECT_EQ(nullptr, pm.FindImage(L"red.png"));
}

TEST_F(PaintManagerImagesTest, ImagesThatCannotLoadLeaveNoEntry) {
    CPaintManagerUI pm;
    struct Case {
        const wchar_t* name;
        const wchar_t* type;
    } cases[] = {
        {L"", nullptr},
        {nullptr, nullptr},
        {L"missing.png", nullptr},
        {L"red.png", L"PNG"},  // a typed name must be a resource id
        {L"4711", L"PNG"},     // no such resource
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : L"(null)");
        EXPECT_EQ(nullptr, pm.AddImage(c.name, c.type));
        // A failed load must not leave a record that a later search could return.
        EXPECT_EQ(nullptr, pm.FindImage(c.name));
    }
}

// Each paint asks for its images again; a name that failed, to be read or to
// be decoded, is tried once until the images go.
TEST_F(PaintManagerImagesTest, AnImageThatFailedIsTriedOnceUntilTheImagesGo) {
    ASSERT_TRUE(testsupport::WriteFileBytes(m_dir.File(L"text.png"), "no image in here"));
    skinuitest::FrameworkLogCapture log;
    CPaintManagerUI pm;
    // Each round stands for a paint. The good image is asked for in between, so a remembered
    // failure must not block other names.
    for (int paint = 0; paint < 3; ++paint) {
        EXPECT_EQ(nullptr, pm.GetOrLoadImage(L"missing.png"));
        EXPECT_EQ(nullptr, pm.GetOrLoadImage(L"text.png"));
        EXPECT_NE(nullptr, pm.GetOrLoadImage(L"red.png"));
    }
    EXPECT_EQ(1, log.Count("cannot read [missing.png]")) << log.Text();
    EXPECT_EQ(1, log.Count("cannot decode [text.png]")) << log.Text();

    pm.RemoveAllImages();
    EXPECT_EQ(nullptr, pm.GetOrLoadImage(L"missing.png"));
    // The log keeps its earlier line, so one new attempt after the removal brings the count from 1
    // to 2.
    EXPECT_EQ(2, log.Count("cannot read [missing.png]"));
}

TEST_F(PaintManagerImagesTest, OwnImagesComeBeforeSharedOnes) {
    CPaintManagerUI first;
    CPaintManagerUI second;
    TImageData* shared = first.AddImage(L"red.png", nullptr, 0, false, true);
    ASSERT_NE(nullptr, shared);
    EXPECT_EQ(shared, second.GetOrLoadImage(L"red.png"));
    TImageData* own = second.AddImage(L"red.png");
    ASSERT_NE(nullptr, own);
    EXPECT_EQ(own, second.FindImage(L"red.png"));
    EXPECT_EQ(shared, first.FindImage(L"red.png"));
    // Removes the second manager's own image only; the same name then leads to the shared one
    // again, whose bitmap is still alive.
    second.RemoveAllImages();
    EXPECT_EQ(shared, second.FindImage(L"red.png"));
    EXPECT_TRUE(IsLiveBitmap(shared->bitmap));

    first.SetForceSharedResources(true);
    // No shared argument is given: the flag alone makes this load land where the second manager
    // finds it.
    TImageData* forced = first.GetOrLoadImage(L"half.png");
    EXPECT_EQ(forced, second.FindImage(L"half.png"));
}

TEST_F(PaintManagerImagesTest, DescriptionsAreParsedOncePerDescriptionAndModifier) {
    CPaintManagerUI pm;
    EXPECT_EQ(nullptr, pm.GetImageDesc(L"", nullptr));
    EXPECT_EQ(nullptr, pm.GetImageDesc(nullptr, L""));
    TImageDesc* plain = pm.GetImageDesc(L"file='red.png' fade='128'");
    ASSERT_NE(nullptr, plain);
    EXPECT_STREQ(L"red.png", plain->imageName.GetData());
    EXPECT_EQ(128, plain->fade);
    EXPECT_EQ(plain, pm.GetImageDesc(L"file='red.png' fade='128'"));
    // The modifier is applied over the description, so fade 64 replaces 128. It is a record of its
    // own, which leaves the plain one unchanged.
    TImageDesc* modified = pm.GetImageDesc(L"file='red.png' fade='128'", L"fade='64'");
    ASSERT_NE(plain, modified);
    EXPECT_EQ(64, modified->fade);
    EXPECT_EQ(128, plain->fade);
    // Pointers from earlier calls must not be used after this, so a new one is asked for.
    pm.RemoveAllImageDescs();
    // A bare file name is accepted as a description too.
    TImageDesc* fresh = pm.GetImageDesc(L"red.png");
    ASSERT_NE(nullptr, fresh);
    EXPECT_STREQ(L"red.png", fresh->imageName.GetData());
}
