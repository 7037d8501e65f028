/*
 * Exercises the static resource settings of the paint manager: the skin folder, the resource type,
 * the module handles and the zip that skin files are read from. The values belong to the whole
 * process, so the tests set them back to empty or null when done. The checks of the initial state
 * hold only while nothing earlier in the process has changed it.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/uiframework/support/zip_builder.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/resources/skin_file_source.h"

using namespace SkinUI;

TEST(ResourceSettingsTest, FolderTypeAndInstance) {
    struct PathCase {
        const wchar_t* given;
        const wchar_t* kept;
    } paths[] = {
        {L"C:\\skin", L"C:\\skin\\"}, {L"C:\\skin\\", L"C:\\skin\\"}, {L"skin/", L"skin/"}, {L"", L""},
    };
    // A backslash is added unless the path is empty or already ends in a slash of either kind:
    // "skin/" stays as it is. The empty path comes last and so leaves the setting cleared.
    for (const PathCase& c : paths) {
        CPaintManagerUI::SetResourcePath(c.given);
        EXPECT_STREQ(c.kept, CPaintManagerUI::GetResourcePath());
    }
    EXPECT_EQ(UILIB_FILE, CPaintManagerUI::GetResourceType());
    CPaintManagerUI::SetResourceType(UILIB_ZIPRESOURCE);
    EXPECT_EQ(UILIB_ZIPRESOURCE, CPaintManagerUI::GetResourceType());
    CPaintManagerUI::SetResourceType(UILIB_FILE);

    EXPECT_TRUE(CPaintManagerUI::GetModuleFolder().IsEmpty());
    EXPECT_EQ(nullptr, CPaintManagerUI::GetResourceModule());
    HINSTANCE self = GetModuleHandleW(nullptr);
    CPaintManagerUI::SetInstance(self);
    EXPECT_EQ(self, CPaintManagerUI::GetInstance());
    // With no resource instance set, the resource module falls back to the instance.
    EXPECT_EQ(self, CPaintManagerUI::GetResourceModule());
    wchar_t file[MAX_PATH] = {};
    GetModuleFileNameW(self, file, MAX_PATH);
    std::wstring folder = CPaintManagerUI::GetModuleFolder().GetData();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(L'\\', folder.back());
    // The folder is a prefix of the module's file name and no backslash follows it, so it is cut
    // right after the last separator: C:\a\b.exe gives C:\a\.
    EXPECT_EQ(0u, std::wstring(file).find(folder));
    EXPECT_EQ(std::wstring::npos, std::wstring(file).find(L'\\', folder.size()));
    HINSTANCE other = reinterpret_cast<HINSTANCE>(GetModuleHandleW(L"kernel32.dll"));
    CPaintManagerUI::SetResourceInstance(other);
    EXPECT_EQ(other, CPaintManagerUI::GetResourceModule());
    CPaintManagerUI::SetResourceInstance(nullptr);
    CPaintManagerUI::SetInstance(nullptr);

    EXPECT_EQ(0, CPaintManagerUI::GetControlPlugins()->GetSize());
    short h = 0, s = 0, l = 0;
    EXPECT_FALSE(CPaintManagerUI::GetHSL(&h, &s, &l));
    // The outputs are filled even when the result is false: the zeros are replaced by the neutral
    // values 180, 100 and 100.
    EXPECT_EQ(180, h);
    EXPECT_EQ(100, s);
    EXPECT_EQ(100, l);
}

TEST(ResourceSettingsTest, TheMemoryZipIsSetOnce) {
    skinuitest::ZipTestEntry entry;
    entry.name = "skin.xml";
    entry.data = "<Window/>";
    // Static storage keeps the bytes in place for the rest of the process, so a zip handle reading
    // from them cannot outlive its buffer.
    static const std::string first = skinuitest::BuildZip({entry});
    entry.data = "<Other/>";
    static const std::string second = skinuitest::BuildZip({entry});
    ASSERT_TRUE(CPaintManagerUI::SetResourceZip(first.data(), static_cast<unsigned long>(first.size()), nullptr));
    EXPECT_STREQ(L"membuffer", CPaintManagerUI::GetResourceZip());
    EXPECT_STREQ(L"", CPaintManagerUI::GetResourceZipPassword());
    EXPECT_TRUE(CPaintManagerUI::IsCachedResourceZip());
    ZipHandle* kept = CPaintManagerUI::GetResourceZipHandle();
    ASSERT_NE(nullptr, kept);
    // With a memory zip already set, this call changes neither the handle nor the password, and
    // skin.xml still reads as in the first archive.
    CPaintManagerUI::SetResourceZip(second.data(), static_cast<unsigned long>(second.size()), L"pw");
    EXPECT_EQ(kept, CPaintManagerUI::GetResourceZipHandle());
    EXPECT_STREQ(L"", CPaintManagerUI::GetResourceZipPassword());
    std::vector<unsigned char> bytes;
    ASSERT_EQ(SKINFILE_OK, CSkinFileSource::ReadSkinFile(L"skin.xml", 0, bytes));
    EXPECT_EQ("<Window/>", std::string(bytes.begin(), bytes.end()));

    // A zip file by name replaces it; unchanged settings change nothing.
    CPaintManagerUI::SetResourceZip(L"skin.zip", false, L"");
    EXPECT_STREQ(L"skin.zip", CPaintManagerUI::GetResourceZip());
    EXPECT_FALSE(CPaintManagerUI::IsCachedResourceZip());
    // A zip that is not cached is known by its name only, so the handle of the memory zip is no
    // longer given out.
    EXPECT_EQ(nullptr, CPaintManagerUI::GetResourceZipHandle());
    CPaintManagerUI::SetResourceZip(L"", false, nullptr);
}
