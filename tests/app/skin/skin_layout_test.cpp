// The layouts of the embedded skin against what the installer's windows look
// up: every control name with its class (a renamed or retyped control fails
// here, not as a silently missing pointer in a window), the names that must
// not be there, and the window settings, fonts and places the windows rely
// on.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/app/skin/embedded_skin.h"

using skintest::kSkinFiles;
using skintest::Narrow;
using skintest::SkinElement;

namespace {

// The layouts read once for every test.
const std::vector<SkinElement>& Layout(const std::wstring& file) {
    static std::map<std::wstring, std::vector<SkinElement>> cache;
    auto found = cache.find(file);
    if (found == cache.end()) {
        std::vector<SkinElement> elements;
        std::wstring error;
        EXPECT_TRUE(skintest::ReadLayout(file, &elements, &error)) << Narrow(file) << ": " << Narrow(error);
        found = cache.emplace(file, elements).first;
    }
    return found->second;
}

std::vector<const SkinElement*> Named(const std::wstring& file, const std::wstring& name) {
    std::vector<const SkinElement*> out;
    for (const SkinElement& element : Layout(file))
        if (element.Attribute(L"name") == name) out.push_back(&element);
    return out;
}

struct ControlCase {
    const wchar_t* file;
    const wchar_t* name;
    const wchar_t* tag;  // the element, that is the control's class
};

// Every control the main window, the privacy-mode page and the five dialogs
// look up by name.
const ControlCase kControls[] = {
    // Main window: caption and pages.
    {L"skin.xml", L"lay_main", L"VerticalLayout"},
    {L"skin.xml", L"lay_caption", L"Container"},
    {L"skin.xml", L"btn_close", L"Button"},
    {L"skin.xml", L"btn_minimal", L"Button"},
    {L"skin.xml", L"lay_before", L"Container"},
    {L"skin.xml", L"lay_download", L"Container"},
    {L"skin.xml", L"lay_failed", L"Container"},
    {L"skin.xml", L"lay_after", L"Container"},
    // Start page: install button, agreement row, settings toggle.
    {L"skin.xml", L"btn_install", L"Button"},
    {L"skin.xml", L"cbx_agree", L"CheckBox"},
    {L"skin.xml", L"lbl_agree", L"Label"},
    {L"skin.xml", L"btn_privacy", L"Button"},
    {L"skin.xml", L"lbl_and", L"Label"},
    {L"skin.xml", L"btn_eula", L"Button"},
    {L"skin.xml", L"lbl_tail", L"Label"},
    {L"skin.xml", L"btn_settings", L"Button"},
    {L"skin.xml", L"btn_downIcon", L"Button"},
    {L"skin.xml", L"btn_upIcon", L"Button"},
    // Start page: settings area, companion offer, language row, licence area.
    {L"skin.xml", L"cbx_ext_install", L"CheckBox"},
    {L"skin.xml", L"lbl_install_dir", L"Label"},
    {L"skin.xml", L"lbl_folder_bk", L"Label"},
    {L"skin.xml", L"edit_install_dir", L"Edit"},
    {L"skin.xml", L"btn_select_dir", L"Button"},
    {L"skin.xml", L"lbl_language", L"Label"},
    {L"skin.xml", L"cmb_language", L"Combo"},
    {L"skin.xml", L"lay_license", L"VerticalLayout"},
    {L"skin.xml", L"web_license", L"WebBrowserEx"},
    // Download page: banner and progress.
    {L"skin.xml", L"web_banner", L"WebBrowserEx"},
    {L"skin.xml", L"progress_download", L"Progress"},
    {L"skin.xml", L"lbl_progress_tip", L"Label"},
    {L"skin.xml", L"lbl_progress_value", L"Label"},
    {L"skin.xml", L"lbl_wait_for_time_tip", L"Label"},
    // Download page: the privacy-mode install area.
    {L"skin.xml", L"btn_settingPrivacy", L"Button"},
    {L"skin.xml", L"btn_downIconPrivacy", L"Button"},
    {L"skin.xml", L"btn_upIconPrivacy", L"Button"},
    {L"skin.xml", L"lbl_install_path_download", L"Label"},
    {L"skin.xml", L"lbl_folder_bk_path_download", L"Label"},
    {L"skin.xml", L"edit_install_path_download", L"Edit"},
    {L"skin.xml", L"line_change_path_download", L"Label"},
    {L"skin.xml", L"btn_change_path_download", L"Button"},
    {L"skin.xml", L"lbl_space_info", L"Label"},
    // Failed page.
    {L"skin.xml", L"lbl_title", L"Label"},
    {L"skin.xml", L"lbl_install_failed", L"Label"},
    {L"skin.xml", L"lbl_tip1", L"Label"},
    {L"skin.xml", L"lbl_tip2", L"Label"},
    {L"skin.xml", L"lbl_tip3", L"Label"},
    {L"skin.xml", L"lbl_tip4", L"Label"},
    {L"skin.xml", L"btn_download_pkg", L"Button"},
    {L"skin.xml", L"lbl_contact", L"Label"},
    {L"skin.xml", L"edit_contact", L"Edit"},
    {L"skin.xml", L"edit_remark", L"RichEdit"},
    {L"skin.xml", L"btn_help", L"Button"},
    {L"skin.xml", L"btn_send_report", L"Button"},
    // Never shown.
    {L"skin.xml", L"btn_run", L"Button"},
    {L"skin.xml", L"edit_package", L"Edit"},
    // Install-confirmation dialog.
    {L"installconfirm.xml", L"lay_main", L"VerticalLayout"},
    {L"installconfirm.xml", L"lbl_title", L"Label"},
    {L"installconfirm.xml", L"lbl_folder_bk", L"Label"},
    {L"installconfirm.xml", L"lab_icon", L"Label"},
    {L"installconfirm.xml", L"edit_path", L"Edit"},
    {L"installconfirm.xml", L"btn_browse", L"Button"},
    {L"installconfirm.xml", L"line_browse", L"Label"},
    {L"installconfirm.xml", L"btn_install", L"Button"},
    // Mask window.
    {L"mask.xml", L"lay_main", L"Container"},
    {L"mask.xml", L"btn_minimal", L"Button"},
    {L"mask.xml", L"btn_close", L"Button"},
    {L"mask.xml", L"btn_close_tip", L"Button"},
    {L"mask.xml", L"lbl_tips_bkg", L"Label"},
    {L"mask.xml", L"lbl_tips", L"Label"},
    // Message box.
    {L"messagebox.xml", L"lay_main", L"VerticalLayout"},
    {L"messagebox.xml", L"lbl_title", L"Label"},
    {L"messagebox.xml", L"lab_icon", L"Label"},
    {L"messagebox.xml", L"edit_content", L"RichEdit"},
    {L"messagebox.xml", L"btn_close", L"Button"},
    {L"messagebox.xml", L"btn_ok", L"Button"},
    {L"messagebox.xml", L"btn_cancel", L"Button"},
    {L"messagebox.xml", L"btn_gray", L"Button"},
    {L"messagebox.xml", L"lbl_folder_bk", L"Label"},
    {L"messagebox.xml", L"edit_path", L"Edit"},
    {L"messagebox.xml", L"btn_browse", L"Button"},
    {L"messagebox.xml", L"line_browse", L"Label"},
    // Privacy box.
    {L"privacybox.xml", L"lay_main", L"VerticalLayout"},
    {L"privacybox.xml", L"lbl_content", L"Label"},
    {L"privacybox.xml", L"lbl_title", L"Label"},
    {L"privacybox.xml", L"btn_agree_install", L"Button"},
    {L"privacybox.xml", L"btn_not_agree", L"Button"},
    {L"privacybox.xml", L"box_btn_privacy", L"Button"},
    {L"privacybox.xml", L"box_lbl_and", L"Label"},
    {L"privacybox.xml", L"box_lbl_tail", L"Label"},
    {L"privacybox.xml", L"box_btn_eula", L"Button"},
    // Redeem box.
    {L"redeembox.xml", L"lay_main", L"VerticalLayout"},
    {L"redeembox.xml", L"lbl_content", L"Label"},
    {L"redeembox.xml", L"lbl_tip", L"Label"},
    {L"redeembox.xml", L"lbl_error_tip", L"Label"},
    {L"redeembox.xml", L"edit_email", L"Edit"},
    {L"redeembox.xml", L"edit_email_bk", L"Label"},
    {L"redeembox.xml", L"btn_close", L"Button"},
    {L"redeembox.xml", L"btn_ok", L"Button"},
    {L"redeembox.xml", L"btn_cancel", L"Button"},
};

TEST(SkinLayout, EveryControlTheWindowsLookUpIsThereOnceWithItsClass) {
    for (const ControlCase& c : kControls) {
        const std::vector<const SkinElement*> found = Named(c.file, c.name);
        ASSERT_EQ(1u, found.size()) << Narrow(c.file) << ": " << Narrow(c.name);
        EXPECT_EQ(std::wstring(c.tag), found[0]->tag) << Narrow(c.file) << ": " << Narrow(c.name);
    }
}

// The windows look these names up and expect to find nothing: a control
// under one of them would change what the windows do.
TEST(SkinLayout, TheNamesTheWindowsExpectToMissAreMissing) {
    const ControlCase absent[] = {
        {L"skin.xml", L"lbl_tail2", nullptr},
        {L"skin.xml", L"ExtLayout", nullptr},
        {L"privacybox.xml", L"box_lbl_tail2", nullptr},
    };
    for (const ControlCase& c : absent) EXPECT_TRUE(Named(c.file, c.name).empty()) << Narrow(c.name);
}

// A window finds the first of two controls with one name; the second would
// never be moved, shown or filled.
TEST(SkinLayout, NoNameIsUsedTwiceInOneLayout) {
    for (const wchar_t* file : kSkinFiles) {
        std::set<std::wstring> seen;
        for (const SkinElement& element : Layout(file)) {
            const std::wstring name = element.Attribute(L"name");
            if (name.empty() || element.tag == L"Font" || element.tag == L"Image") continue;
            EXPECT_TRUE(seen.insert(name).second) << Narrow(file) << ": " << Narrow(name);
        }
    }
}

struct WindowCase {
    const wchar_t* file;
    const wchar_t* size;
    bool shadow;
};

// The root of each layout: its size, the caption rectangle the windows'
// hit tests assume, and the shadow every installer window but the mask has.
TEST(SkinLayout, EachWindowHasItsSizeCaptionAndShadow) {
    const WindowCase windows[] = {
        {L"skin.xml", L"600,400", true},        {L"installconfirm.xml", L"450,166", true},
        {L"mask.xml", L"600,330", false},       {L"messagebox.xml", L"248,248", true},
        {L"privacybox.xml", L"248,264", true},  {L"redeembox.xml", L"288,344", true},
    };
    for (const WindowCase& w : windows) {
        const std::vector<SkinElement>& layout = Layout(w.file);
        ASSERT_FALSE(layout.empty()) << Narrow(w.file);
        const SkinElement& root = layout.front();
        EXPECT_EQ(L"Window", root.tag) << Narrow(w.file);
        EXPECT_EQ(w.size, root.Attribute(L"size")) << Narrow(w.file);
        EXPECT_EQ(L"0,0,0,0", root.Attribute(L"caption")) << Narrow(w.file);
        if (w.shadow) {
            EXPECT_EQ(L"true", root.Attribute(L"showshadow")) << Narrow(w.file);
            EXPECT_EQ(L"6", root.Attribute(L"shadowsize")) << Narrow(w.file);
            EXPECT_EQ(L"25", root.Attribute(L"shadowdarkness")) << Narrow(w.file);
            EXPECT_EQ(L"0,2", root.Attribute(L"shadowposition")) << Narrow(w.file);
            EXPECT_EQ(L"#000000", root.Attribute(L"shadowcolor")) << Narrow(w.file);
        } else {
            EXPECT_TRUE(root.Attribute(L"showshadow").empty()) << Narrow(w.file);
        }
    }
    // The mask: layered, fully opaque as a whole, without a mask image.
    const SkinElement& mask = Layout(L"mask.xml").front();
    EXPECT_EQ(L"255", mask.Attribute(L"layeredopacity"));
    ASSERT_EQ(1u, mask.attributes.count(L"layeredimage"));
    EXPECT_TRUE(mask.Attribute(L"layeredimage").empty());
}

struct FontCase {
    const wchar_t* file;
    const wchar_t* id;
    const wchar_t* size;
    bool bold;
    bool underline;
};

// The font ids the dialogs set on their controls by number.
TEST(SkinLayout, TheDialogsHaveTheFontsTheyAskForByNumber) {
    const FontCase fonts[] = {
        {L"installconfirm.xml", L"1", L"12", false, false}, {L"installconfirm.xml", L"2", L"12", true, false},
        {L"installconfirm.xml", L"3", L"14", false, false}, {L"installconfirm.xml", L"4", L"14", true, false},
        {L"installconfirm.xml", L"5", L"16", true, false},  {L"messagebox.xml", L"1", L"12", false, false},
        {L"messagebox.xml", L"2", L"12", true, false},      {L"messagebox.xml", L"3", L"14", false, false},
        {L"messagebox.xml", L"4", L"14", true, false},      {L"privacybox.xml", L"1", L"12", false, false},
        {L"privacybox.xml", L"3", L"14", false, false},     {L"privacybox.xml", L"4", L"14", true, false},
        {L"privacybox.xml", L"5", L"14", false, true},      {L"redeembox.xml", L"1", L"12", false, false},
        {L"redeembox.xml", L"3", L"14", false, false},      {L"redeembox.xml", L"4", L"14", true, false},
        {L"mask.xml", L"14", L"14", false, false},
    };
    for (const FontCase& f : fonts) {
        const SkinElement* font = nullptr;
        for (const SkinElement& element : Layout(f.file))
            if (element.tag == L"Font" && element.Attribute(L"id") == f.id) font = &element;
        ASSERT_NE(font, nullptr) << Narrow(f.file) << ": font " << Narrow(f.id);
        EXPECT_EQ(L"Segoe UI", font->Attribute(L"name")) << Narrow(f.file) << ": font " << Narrow(f.id);
        EXPECT_EQ(f.size, font->Attribute(L"size")) << Narrow(f.file) << ": font " << Narrow(f.id);
        EXPECT_EQ(f.bold, font->Attribute(L"bold") == L"true") << Narrow(f.file) << ": font " << Narrow(f.id);
        EXPECT_EQ(f.underline, font->Attribute(L"underline") == L"true") << Narrow(f.file) << ": font " << Narrow(f.id);
    }
}

struct PlaceCase {
    const wchar_t* file;
    const wchar_t* name;
    const wchar_t* pos;  // left,top,right,bottom
};

// Places the windows take from the skin rather than set themselves: the
// caption buttons the privacy-mode page and the mask move between, the
// mask's tip, the narrow message box's tops and the redeem box.
TEST(SkinLayout, TheControlsTheWindowsLeaveInPlaceAreWhereTheWindowsExpectThem) {
    const PlaceCase places[] = {
        {L"skin.xml", L"btn_minimal", L"536,4,560,28"},
        {L"skin.xml", L"btn_close", L"568,4,592,28"},
        {L"mask.xml", L"btn_minimal", L"536,4,560,28"},
        {L"mask.xml", L"btn_close", L"568,4,592,28"},
        {L"mask.xml", L"lbl_tips_bkg", L"78,28,562,88"},
        {L"mask.xml", L"lbl_tips", L"94,28,546,84"},
        {L"mask.xml", L"btn_close_tip", L"547,29,561,43"},
        {L"messagebox.xml", L"edit_content", L"24,84,224,184"},
        {L"messagebox.xml", L"btn_ok", L"24,180,224,212"},
        {L"messagebox.xml", L"btn_cancel", L"24,220,224,252"},
        {L"messagebox.xml", L"btn_gray", L"24,220,224,252"},
        {L"redeembox.xml", L"lbl_content", L"24,32,264,122"},
        {L"redeembox.xml", L"edit_email", L"28,132,260,156"},
        {L"redeembox.xml", L"lbl_error_tip", L"24,168,264,216"},
        {L"redeembox.xml", L"lbl_tip", L"24,168,264,240"},
        {L"redeembox.xml", L"btn_ok", L"24,248,264,280"},
        {L"redeembox.xml", L"btn_cancel", L"24,288,264,320"},
    };
    for (const PlaceCase& p : places) {
        const std::vector<const SkinElement*> found = Named(p.file, p.name);
        ASSERT_EQ(1u, found.size()) << Narrow(p.file) << ": " << Narrow(p.name);
        EXPECT_EQ(p.pos, found[0]->Attribute(L"pos")) << Narrow(p.file) << ": " << Narrow(p.name);
        EXPECT_EQ(L"true", found[0]->Attribute(L"float")) << Narrow(p.file) << ": " << Narrow(p.name);
    }
}

}  // namespace
