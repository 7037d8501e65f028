/*
 * Checks how CResourceRegistry fills its tables of image and xml paths and how it answers text
 * queries. LoadResource takes a list as markup text, as a skin file name or as a module resource
 * with a type, and returns 1 or 0; the getters then look up paths by id. Texts take another way:
 * GetText asks a callback and keeps the answer. Most tests use a registry of their own, but the
 * folder that skin files are read from is static in CSkinFileSource and has to be put back.
 */
#include "uiframework/core/resources/resource_registry.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_paths.h"
#include "uiframework/core/resources/skin_file_source.h"

using namespace SkinUI;

namespace {

// A text callback that counts its calls, so that a test can tell a cached text from one asked for
// again. The returned pointer refers to answer, which the next call overwrites, so it must not be
// held across calls.
class CountingQuery : public IQueryControlText {
public:
    const wchar_t* QueryControlText(const wchar_t* id, const wchar_t*) override {
        ++calls;
        answer = std::wstring(L"text of ") + id;
        return answer.c_str();
    }
    int calls = 0;
    std::wstring answer;
};

}  // namespace

// One list mixes entries that register with entries that must not. Element names match in any
// case, as IMAGE and xml show, while ids do not. An entry lacking its path and an element of
// another kind, such as Font, are passed over without failing the load.
TEST(ResourceRegistryTest, RegistersImagesAndSkinFilesFromAResourceList) {
    CResourceRegistry registry;
    EXPECT_EQ(1, registry.LoadResource(L"<Resource>"
                                       L"  <Image id=\"logo\" path=\"img\\logo.png\"/>"
                                       L"  <IMAGE id=\"bk\" path=\"img/bk.png\"/>"
                                       L"  <Image id=\"logo\" path=\"img/other.png\"/>"
                                       L"  <Image id=\"nopath\"/>"
                                       L"  <Image path=\"noid.png\"/>"
                                       L"  <Group><Xml id=\"main\" path=\"skin.xml\"/><xml id=\"mask\" path=\"mask.xml\"/></Group>"
                                       L"  <Image id=\"parent\" path=\"p.png\"><Xml id=\"child\" path=\"c.xml\"/></Image>"
                                       L"  <Font id=\"f\" path=\"f.ttf\"/>"
                                       L"</Resource>",
                                       nullptr));
    // A null image or xml means that the getter must return null for this id, so each row also
    // checks that an id did not land in the other table.
    struct Case {
        const wchar_t* id;
        const wchar_t* image;
        const wchar_t* xml;
    } cases[] = {
        {L"logo", L"img\\logo.png", nullptr},  // the first path stays
        {L"bk", L"img/bk.png", nullptr},
        {L"nopath", nullptr, nullptr},
        {L"main", nullptr, L"skin.xml"},
        {L"mask", nullptr, L"mask.xml"},
        {L"parent", nullptr, nullptr},  // an element with children is only descended into
        {L"child", nullptr, L"c.xml"},
        {L"f", nullptr, nullptr},
        {L"LOGO", nullptr, nullptr},  // ids are exact
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const wchar_t* image = registry.GetImagePath(c.id);
        const wchar_t* xml = registry.GetXmlPath(c.id);
        if (c.image) {
            EXPECT_STREQ(c.image, image);
        } else {
            EXPECT_EQ(nullptr, image);
        }
        if (c.xml) {
            EXPECT_STREQ(c.xml, xml);
        } else {
            EXPECT_EQ(nullptr, xml);
        }
    }

    // A list that cannot be read changes nothing.
    EXPECT_EQ(0, registry.LoadResource(L"<Resource><Image id=\"new\" path=\"n.png\"></Res>", nullptr));
    // The list closes with </Res> while its Image is still open. Neither the new image nor a
    // change to the earlier ones may remain from it.
    EXPECT_EQ(nullptr, registry.GetImagePath(L"new"));
    EXPECT_STREQ(L"img/bk.png", registry.GetImagePath(L"bk"));
    EXPECT_EQ(0, registry.LoadResource(nullptr, nullptr));
}

TEST(ResourceRegistryTest, ListsNestedFarDeeperThanAnyStackLoadInDocumentOrder) {
    // 100,000 nested groups with an image at the bottom; on the way out every
    // thousandth level goes on after its inner group with more elements, which
    // must wait until everything inside that group is registered.
    const int kDepth = 100000;
    std::wstring list = L"<Resource>";
    for (int level = 0; level < kDepth; ++level) list += L"<Group>";
    list += L"<Image id=\"deep\" path=\"innermost.png\"/>";
    // Levels are closed from 99999 down to 0, and only multiples of 1000 get more elements. The
    // first of these is level 99000 and the last is level 0, which makes 100 levels.
    for (int level = kDepth - 1; level >= 0; --level) {
        list += L"</Group>";
        if (level % 1000 != 0) continue;
        std::wstring n = std::to_wstring(level);
        // The level ids are unique, so each can be found later, while deep and trail repeat on
        // purpose to show which one came first.
        list += L"<Xml id=\"level" + n + L"\" path=\"level" + n + L".xml\"/>";
        list += L"<Image id=\"deep\" path=\"level" + n + L".png\"/><Image id=\"trail\" path=\"level" + n + L".png\"/>";
    }
    list += L"<Image id=\"deep\" path=\"outermost.png\"/></Resource>";

    CResourceRegistry registry;
    ASSERT_EQ(1, registry.LoadResource(list.c_str(), nullptr));
    // The first registration wins, so these show the order of the walk: the
    // bottom of the nesting first, then the later elements from the innermost
    // level outwards.
    EXPECT_STREQ(L"innermost.png", registry.GetImagePath(L"deep"));
    // Levels 99999 to 99001 add no elements, so the first trail in the document is the one at
    // level 99000.
    EXPECT_STREQ(L"level99000.png", registry.GetImagePath(L"trail"));
    for (int level = 0; level < kDepth; level += 1000) {
        std::wstring n = std::to_wstring(level);
        EXPECT_STREQ((L"level" + n + L".xml").c_str(), registry.GetXmlPath((L"level" + n).c_str())) << level;
    }
    // 500 is not a multiple of 1000, so no such id was written.
    EXPECT_EQ(nullptr, registry.GetXmlPath(L"level500"));
}

TEST(ResourceRegistryTest, ReadsListsFromSkinFilesAndModuleResources) {
    testsupport::ScratchDir dir;
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.File(L"res.xml"), "<Res><Image id=\"a\" path=\"a.png\"/></Res>"));
    CSkinFileSource::SetResourcePath(dir.Path().c_str());
    CResourceRegistry registry;
    // The same argument that carried markup text in the tests above is a file name here, looked up
    // in the folder just set.
    EXPECT_EQ(1, registry.LoadResource(L"res.xml", nullptr));
    EXPECT_STREQ(L"a.png", registry.GetImagePath(L"a"));
    EXPECT_EQ(0, registry.LoadResource(L"missing.xml", nullptr));
    // The registry returns only 0; the reason for a failed load stays in its markup object.
    EXPECT_STREQ(L"Error opening file", registry.GetMarkup().GetLastErrorMessage());
    // The folder is static state and would otherwise still point later tests at this scratch
    // folder.
    CSkinFileSource::SetResourcePath(L"");

    EXPECT_EQ(1, registry.LoadResource(MAKEINTRESOURCEW(1601), L"SKINLIST"));
    EXPECT_STREQ(L"img\\logo.png", registry.GetImagePath(L"logo"));
    EXPECT_STREQ(L"skin.xml", registry.GetXmlPath(L"main"));
    // A resource needs both its number and its type to match: 1601 loads as SKINLIST but not as
    // OTHER.
    EXPECT_EQ(0, registry.LoadResource(MAKEINTRESOURCEW(1602), L"SKINLIST"));
    EXPECT_EQ(0, registry.LoadResource(MAKEINTRESOURCEW(1601), L"OTHER"));
}

TEST(ResourceRegistryTest, TextsComeFromTheCallbackOnceOrAreTheIdItself) {
    CResourceRegistry registry;
    // A null id gives an empty string, never a null pointer, and without a callback an id is its
    // own text.
    EXPECT_STREQ(L"", registry.GetText(nullptr).GetData());
    EXPECT_STREQ(L"btn_install", registry.GetText(L"btn_install").GetData());

    CountingQuery query;
    registry.SetTextQueryCallback(&query);
    EXPECT_STREQ(L"text of btn_close", registry.GetText(L"btn_close", L"param").GetData());
    // The second request leaves out the parameter and still gets the cached text, so the count
    // stays at 1.
    EXPECT_STREQ(L"text of btn_close", registry.GetText(L"btn_close").GetData());
    EXPECT_EQ(1, query.calls);
    registry.SetTextQueryCallback(nullptr);
    EXPECT_STREQ(L"text of btn_close", registry.GetText(L"btn_close").GetData());  // cached
    EXPECT_STREQ(L"other", registry.GetText(L"other").GetData());

    EXPECT_EQ(CResourceRegistry::GetInstance(), CResourceRegistry::GetInstance());
}
