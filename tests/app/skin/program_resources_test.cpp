// What the shipped program carries besides the skin: its application
// manifest (administrator rights, common controls 6, the Windows versions it
// knows, its own architecture) and its icon in three sizes; the test
// programs carry the skin and the icon but no manifest of their own.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/app/skin/embedded_skin.h"
#include "tests/support/test_paths.h"
#include "uiframework/core/markup/skin_xml.h"

namespace {

// The shipped program loaded for its resources only.
class ShippedProgram : public ::testing::Test {
protected:
    void SetUp() override {
        m_module = ::LoadLibraryExW(testsupport::WinePath(IXO_INSTALLER_EXE).c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(m_module, nullptr) << "cannot load " << IXO_INSTALLER_EXE << ", error " << ::GetLastError();
    }
    void TearDown() override {
        if (m_module != nullptr) ::FreeLibrary(m_module);
    }
    std::string Resource(const wchar_t* type, int id) {
        HRSRC info = ::FindResourceW(m_module, MAKEINTRESOURCEW(id), type);
        if (info == nullptr) return std::string();
        HGLOBAL loaded = ::LoadResource(m_module, info);
        const char* data = loaded != nullptr ? static_cast<const char*>(::LockResource(loaded)) : nullptr;
        return data != nullptr ? std::string(data, ::SizeofResource(m_module, info)) : std::string();
    }

    HMODULE m_module = nullptr;
};

TEST_F(ShippedProgram, ItsManifestAsksForAdministratorRightsCommonControls6AndNamesItsArchitecture) {
    const std::string manifest = Resource(MAKEINTRESOURCEW(24), 1);
    ASSERT_FALSE(manifest.empty()) << "no manifest";
    const std::wstring wide(manifest.begin(), manifest.end());
    SkinUI::CSkinXml parsed;
    EXPECT_TRUE(parsed.Load(wide.c_str())) << parsed.GetLastErrorMessage();

    const char* const expected[] = {
        "level=\"requireAdministrator\" uiAccess=\"false\"",
        "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
        "publicKeyToken=\"6595b64144ccf1df\"",
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // Windows 8
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // Windows 8.1
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
    };
    for (const char* text : expected) EXPECT_NE(manifest.find(text), std::string::npos) << text;
    // The program's own identity names the architecture it was built for;
    // a 32-bit program declaring amd64 (or the reverse) does not start.
    const std::string arch = sizeof(void*) == 8 ? "amd64" : "x86";
    EXPECT_NE(manifest.find("name=\"Talvenor.Quillory.Installer\""), std::string::npos);
    EXPECT_NE(manifest.find("processorArchitecture=\"" + arch + "\"/>"), std::string::npos) << manifest;
}

// The icon group 101 and the three images it lists, read as the loader reads
// them; the first test looks at the shipped program, the second at this one.
void ExpectIcon(HMODULE module) {
    HRSRC group = ::FindResourceW(module, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14));
    ASSERT_NE(group, nullptr) << "no icon 101";
    const BYTE* dir = static_cast<const BYTE*>(::LockResource(::LoadResource(module, group)));
    ASSERT_NE(dir, nullptr);
    const WORD count = *reinterpret_cast<const WORD*>(dir + 4);
    std::vector<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        const BYTE* entry = dir + 6 + 14 * i;  // GRPICONDIRENTRY
        sizes.push_back(entry[0]);
        const WORD id = *reinterpret_cast<const WORD*>(entry + 12);
        EXPECT_NE(::FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3)), nullptr) << "image " << id;
    }
    EXPECT_EQ((std::vector<int>{16, 32, 48}), sizes);
    for (int size : {16, 32, 48}) {
        HICON icon = static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(101), IMAGE_ICON, size, size, 0));
        EXPECT_NE(icon, nullptr) << size;
        if (icon != nullptr) ::DestroyIcon(icon);
    }
}

TEST_F(ShippedProgram, ItCarriesTheSkinAndTheIconInThreeSizes) {
    EXPECT_GT(Resource(L"ZIPRES", 133).size(), 1000u);
    ExpectIcon(m_module);
}

TEST(TestProgram, CarriesTheSkinAndTheIconButNoManifestOfItsOwn) {
    EXPECT_NE(skintest::FindEmbeddedSkin().data, nullptr);
    ExpectIcon(::GetModuleHandleW(nullptr));
    EXPECT_EQ(::FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)), nullptr);
}

}  // namespace
