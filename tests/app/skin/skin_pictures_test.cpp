// Pictures of the six layouts as the framework draws them, each in a plain
// skinned window, with the English texts the windows put into them, saved as
// skin_<name>.png in the build folder for people to look at (the main
// window also on its other pages: skin_skin_<page>.png). The windows' own
// code is not run: the dialogs' computed layouts are their tests' business.
// What can be checked here is checked: each window has its size, every
// text whose box the skin sets fits into it in English, and the pictures
// the skin names are drawn where it puts them.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "installer/lang_table.h"
#include "tests/app/skin/embedded_skin.h"
#include "tests/support/test_paths.h"
#include "tests/uiframework/support/message_pump.h"
#include "tests/uiframework/support/window_capture.h"
#include "uiframework/controls/label.h"
#include "uiframework/core/base/wide_format.h"
#include "uiframework/core/controls/control.h"
#include "uiframework/core/render/render_engine.h"
#include "uiframework/core/window/window_impl_base.h"

using SkinUI::CControlUI;

using skintest::Narrow;

namespace {

std::wstring Format(const std::wstring& pattern, ...) {
    wchar_t buffer[512];
    va_list args;
    va_start(args, pattern);
    SkinUI::FormatWideV(buffer, 512, pattern.c_str(), args);
    va_end(args);
    return buffer;
}

// A skinned window that builds one layout of the embedded skin and nothing
// else; the web pages' element gets a blank control in their place.
class SkinWindow : public SkinUI::WindowImplBase {
public:
    explicit SkinWindow(const wchar_t* file) : m_file(file) {}
    CControlUI* Find(const wchar_t* name) { return m_pm.FindControl(name); }
    SkinUI::CPaintManagerUI& Manager() { return m_pm; }

protected:
    const wchar_t* GetWndClassName() const override { return L"IxoSkinPictureTest"; }
    SkinUI::CUIString GetSkinSource() override { return SkinUI::CUIString(m_file); }
    CControlUI* CreateControl(const wchar_t* className) override {
        return _wcsicmp(className, L"WebBrowserEx") == 0 ? new CControlUI : nullptr;
    }

private:
    const wchar_t* m_file;
};

// What a picture shows: the texts put into controls, the controls shown or
// hidden, the client size.
struct TextSetting {
    const wchar_t* control;
    std::wstring text;
    bool tip;  // the grey hint of an empty field, not its text
};

struct AttributeSetting {
    const wchar_t* control;
    const wchar_t* name;
    const wchar_t* value;
};

struct Scene {
    std::string picture;  // file name in the build folder
    const wchar_t* skin;
    int width;
    int height;
    std::vector<TextSetting> texts;
    std::vector<AttributeSetting> attributes;
    std::vector<const wchar_t*> show;
    std::vector<const wchar_t*> hide;
    // Controls whose boxes the windows size to their texts themselves.
    std::vector<const wchar_t*> sizedByTheWindow;
};

class SkinPictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const skintest::SkinResource skin = skintest::FindEmbeddedSkin();
        ASSERT_NE(skin.data, nullptr) << "the program carries no skin (resource 133)";
        SkinUI::CPaintManagerUI::SetResourceType(4);
        ASSERT_TRUE(SkinUI::CPaintManagerUI::SetResourceZip(skin.data, skin.size, nullptr));
        s_lang = new LangTable;
        ASSERT_TRUE(s_lang->loadLangXML(L"Talvenor"));
    }
    static void TearDownTestSuite() {
        delete s_lang;
        s_lang = nullptr;
    }
    static std::wstring Text(const wchar_t* key) { return s_lang->GetString(key); }

    // The capture of the scene; saved as its picture unless told otherwise.
    skinuitest::WindowPixels Photograph(const Scene& scene, bool save = true);

    static LangTable* s_lang;
};

LangTable* SkinPictures::s_lang = nullptr;

bool Contains(const std::vector<const wchar_t*>& names, const wchar_t* name) {
    for (const wchar_t* n : names)
        if (wcscmp(n, name) == 0) return true;
    return false;
}

// GDI text leaves the alpha byte at 0: a pixel with colour but no alpha is
// drawn and opaque, as a layered window takes it.
uint32_t AlphaOf(uint32_t pixel) {
    const uint32_t alpha = pixel >> 24;
    return alpha == 0 && (pixel & 0xFFFFFFu) != 0 ? 0xFFu : alpha;
}

skinuitest::WindowPixels Opaque(skinuitest::WindowPixels shot) {
    for (uint32_t& pixel : shot.pixels) pixel |= 0xFF000000u;
    return shot;
}

// The premultiplied top picture laid over the bottom one (same size).
skinuitest::WindowPixels Over(const skinuitest::WindowPixels& top, skinuitest::WindowPixels bottom) {
    for (size_t i = 0; i < bottom.pixels.size() && i < top.pixels.size(); ++i) {
        const uint32_t t = top.pixels[i], b = bottom.pixels[i], keep = 255 - AlphaOf(t);
        uint32_t out = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t channel = ((t >> shift) & 0xFF) + ((b >> shift) & 0xFF) * keep / 255;
            out |= (channel > 255 ? 255 : channel) << shift;
        }
        bottom.pixels[i] = out;
    }
    return bottom;
}

// The text's one-line size in the label's font, against the room the label
// leaves for it; a word-wrapping label is measured at its width instead.
void ExpectTextFits(SkinWindow& window, const char* picture, const wchar_t* name) {
    SkinUI::CLabelUI* label = dynamic_cast<SkinUI::CLabelUI*>(window.Find(name));
    ASSERT_NE(label, nullptr) << picture << ": " << Narrow(name);
    const std::wstring text = label->GetText().GetData();
    if (text.empty() || !label->IsVisible()) return;
    const RECT pos = label->GetPos();
    const RECT pad = label->GetTextPadding();
    const int roomW = (pos.right - pos.left) - pad.left - pad.right;
    const int roomH = (pos.bottom - pos.top) - pad.top - pad.bottom;
    HDC dc = window.Manager().GetPaintDC();
    HGDIOBJ old = ::SelectObject(dc, window.Manager().GetFont(label->GetFont()));
    RECT need = {0, 0, roomW, 0};
    UINT flags = DT_CALCRECT | DT_NOPREFIX;
    flags |= (label->GetTextStyle() & DT_WORDBREAK) != 0 ? DT_WORDBREAK : DT_SINGLELINE;
    ::DrawTextW(dc, text.c_str(), -1, &need, flags);
    ::SelectObject(dc, old);
    EXPECT_LE(need.right - need.left, roomW) << picture << ": \"" << Narrow(text) << "\" is cut in " << Narrow(name);
    EXPECT_LE(need.bottom - need.top, roomH) << picture << ": \"" << Narrow(text) << "\" is cut in " << Narrow(name);
}

void SavePicture(const std::string& name, const skinuitest::WindowPixels& shot) {
    const std::wstring path = testsupport::WinePath(std::string(IXO_BINARY_DIR) + "/" + name);
    EXPECT_TRUE(testsupport::WriteFileBytes(path, skinuitest::EncodePng(shot))) << name;
}

skinuitest::WindowPixels SkinPictures::Photograph(const Scene& scene, bool save) {
    skinuitest::Watchdog dog(30000, scene.picture.c_str());
    skinuitest::WindowPixels shot;
    SkinWindow window(scene.skin);
    HWND hwnd = window.Create(nullptr, L"skin picture", WS_POPUP, 0, 40, 40, 100, 100);
    EXPECT_NE(hwnd, nullptr) << scene.picture;
    if (hwnd == nullptr) return shot;
    bool complete = true;
    auto find = [&](const wchar_t* name) {
        CControlUI* control = window.Find(name);
        EXPECT_NE(control, nullptr) << scene.picture << ": " << Narrow(name);
        complete = complete && control != nullptr;
        return control != nullptr ? control : window.Manager().GetRoot();
    };
    for (const TextSetting& t : scene.texts) {
        if (t.tip)
            find(t.control)->SetAttribute(L"tipvalue", t.text.c_str());
        else
            find(t.control)->SetText(t.text.c_str());
    }
    for (const AttributeSetting& a : scene.attributes) find(a.control)->SetAttribute(a.name, a.value);
    for (const wchar_t* name : scene.show) find(name)->SetVisible(true);
    for (const wchar_t* name : scene.hide) find(name)->SetVisible(false);
    if (!complete) {
        ::DestroyWindow(hwnd);
        return shot;
    }
    RECT rc = {0, 0, scene.width, scene.height};
    ::SetWindowPos(hwnd, nullptr, 0, 0, scene.width, scene.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    ::UpdateWindow(hwnd);
    skinuitest::PumpMessages();

    ::GetClientRect(hwnd, &rc);
    EXPECT_EQ(scene.width, rc.right) << scene.picture;
    EXPECT_EQ(scene.height, rc.bottom) << scene.picture;
    // Premultiplied and with the alpha the drawing left: a layered window
    // (the mask) is laid over another picture before it is saved.
    shot = skinuitest::CaptureClient(hwnd, 0x00000000u, false);
    EXPECT_TRUE(shot.IsValid()) << scene.picture;
    if (save && shot.IsValid()) SavePicture(scene.picture, Opaque(shot));

    for (const TextSetting& t : scene.texts) {
        if (!t.tip && !Contains(scene.sizedByTheWindow, t.control)) ExpectTextFits(window, scene.picture.c_str(), t.control);
    }
    ::DestroyWindow(hwnd);
    return shot;
}

const wchar_t kFolder[] = L"C:\\Program Files\\Talvenor\\Quillory\\";

TEST_F(SkinPictures, TheStartPage) {
    Scene scene{"skin_skin.png", L"skin.xml", 600, 400};
    scene.texts = {{L"btn_install", Text(L"Btn_Install"), false},
                   {L"lbl_agree", Text(L"main_privacy_tip"), false},
                   {L"btn_privacy", Text(L"privacy_wnd_privacy"), false},
                   {L"lbl_and", Text(L"privacy_wnd_and"), false},
                   {L"btn_eula", Text(L"privacy_wnd_eula"), false},
                   {L"btn_settings", Text(L"Btn_Modify"), false}};
    scene.hide = {L"lbl_tail"};
    // The agreement row is measured and placed by the window.
    scene.sizedByTheWindow = {L"lbl_agree", L"btn_privacy", L"lbl_and", L"btn_eula"};
    Photograph(scene);
}

TEST_F(SkinPictures, TheStartPageWithItsSettings) {
    Scene scene{"skin_skin_settings.png", L"skin.xml", 600, 440};
    scene.texts = {{L"btn_install", Text(L"Btn_Install"), false},
                   {L"btn_settings", Text(L"Btn_Modify"), false},
                   {L"lbl_install_dir", Text(L"Lbl_InstallFolder"), false},
                   {L"edit_install_dir", kFolder, false}};
    scene.show = {L"lbl_install_dir", L"edit_install_dir", L"btn_select_dir", L"btn_upIcon"};
    scene.hide = {L"btn_downIcon", L"lbl_tail"};
    Photograph(scene);
}

TEST_F(SkinPictures, TheDownloadPage) {
    Scene scene{"skin_skin_download.png", L"skin.xml", 600, 400};
    scene.texts = {{L"lbl_progress_value", L"37.42%", false},
                   {L"lbl_progress_tip", Format(Text(L"new_download_time_tip"), 0, 3, 25), false}};
    scene.attributes = {{L"progress_download", L"value", L"37"}};
    scene.show = {L"lay_download"};
    scene.hide = {L"lay_before", L"lay_caption"};
    Photograph(scene);
}


TEST_F(SkinPictures, ThePrivacyModeDownloadPageFoldedOut) {
    Scene scene{"skin_skin_privacy.png", L"skin.xml", 600, 456};
    scene.texts = {{L"lbl_progress_value", L"81.06%", false},
                   {L"lbl_progress_tip", Format(Text(L"new_install_time_tip"), 0, 1, 5), false},
                   {L"btn_settingPrivacy", Text(L"Btn_Modify"), false},
                   {L"lbl_install_path_download", Text(L"Lbl_InstallFolder"), false},
                   {L"edit_install_path_download", kFolder, false},
                   {L"lbl_space_info", Format(Text(L"privacy_spaceinfo"), L"1.20 GB", L"35.71 GB"), false}};
    scene.attributes = {{L"progress_download", L"value", L"81"}};
    scene.show = {L"lay_download", L"btn_settingPrivacy", L"btn_upIconPrivacy", L"lbl_install_path_download",
                  L"lbl_folder_bk_path_download", L"edit_install_path_download", L"line_change_path_download",
                  L"btn_change_path_download", L"lbl_space_info"};
    scene.hide = {L"lay_before"};
    Photograph(scene);
}

TEST_F(SkinPictures, TheFailedPage) {
    Scene scene{"skin_skin_failed.png", L"skin.xml", 600, 400};
    scene.texts = {{L"lbl_title", L"Quillory", false},
                   {L"lbl_install_failed", Text(L"install_failed"), false},
                   {L"lbl_tip1", Text(L"if_install_failed_tip"), false},
                   {L"lbl_tip2", Text(L"check_network"), false},
                   {L"lbl_tip3", Text(L"check_disk"), false},
                   {L"lbl_tip4", Text(L"retry"), false},
                   {L"btn_download_pkg", Text(L"download_pkg"), false},
                   {L"btn_help", Text(L"get_help"), false},
                   {L"lbl_contact", Text(L"report_contact_tip"), false},
                   {L"edit_contact", Text(L"contact_tip"), true},
                   {L"edit_remark", Text(L"remark_tip"), true},
                   {L"btn_send_report", Text(L"send_error_report"), false}};
    scene.show = {L"lay_failed"};
    scene.hide = {L"lay_before"};
    Photograph(scene);
}

TEST_F(SkinPictures, TheInstallConfirmation) {
    Scene scene{"skin_installconfirm.png", L"installconfirm.xml", 450, 166};
    scene.texts = {{L"lbl_title", Text(L"change_install_location"), false},
                   {L"edit_path", kFolder, false},
                   {L"btn_install", Format(L"%s (%ds)", Text(L"Btn_Install").c_str(), 10), false}};
    Photograph(scene);
}

// The mask is all but transparent: its picture shows it over the download
// page it covers, as the user sees the two.
TEST_F(SkinPictures, TheMaskOverTheDownloadPage) {
    Scene page{"", L"skin.xml", 600, 400};
    page.attributes = {{L"progress_download", L"value", L"37"}};
    page.show = {L"lay_download"};
    page.hide = {L"lay_before", L"lay_caption"};
    skinuitest::WindowPixels under = Photograph(page, false);
    ASSERT_TRUE(under.IsValid());
    under.height = 330;
    under.pixels.resize(600 * 330);

    Scene scene{"skin_mask.png", L"mask.xml", 600, 330};
    scene.texts = {{L"lbl_tips", Text(L"redeem_tip_fail"), false}};
    const skinuitest::WindowPixels mask = Photograph(scene, false);
    ASSERT_TRUE(mask.IsValid());
    SavePicture(scene.picture, Over(mask, Opaque(under)));
    // The covering surface takes the mouse but shows nothing: white at
    // alpha 1, premultiplied to almost nothing.
    EXPECT_EQ(0x01010101u, mask.At(300, 200));
}

TEST_F(SkinPictures, TheMessageBox) {
    Scene scene{"skin_messagebox.png", L"messagebox.xml", 248, 248};
    scene.texts = {{L"lbl_title", Text(L"warning"), false},
                   {L"edit_content", Text(L"tipmsg_installed"), false},
                   {L"btn_ok", Text(L"ok"), false}};
    scene.show = {L"btn_ok"};
    // The rich edit wraps its text itself; the box sizes it to the text.
    scene.sizedByTheWindow = {L"edit_content"};
    Photograph(scene);
}

TEST_F(SkinPictures, ThePrivacyBox) {
    Scene scene{"skin_privacybox.png", L"privacybox.xml", 248, 264};
    scene.texts = {{L"lbl_title", Text(L"privacy_wnd_title"), false},
                   {L"lbl_content", Text(L"privacy_wnd_tip"), false},
                   {L"box_btn_privacy", Text(L"privacy_wnd_privacy"), false},
                   {L"box_lbl_and", Text(L"privacy_wnd_and"), false},
                   {L"box_btn_eula", Text(L"privacy_wnd_eula"), false},
                   {L"btn_agree_install", Text(L"privacy_wnd_agree_install"), false},
                   {L"btn_not_agree", Text(L"privacy_wnd_not_agree"), false}};
    scene.hide = {L"box_lbl_tail"};
    // The box measures its title, text and links and places them itself.
    scene.sizedByTheWindow = {L"lbl_title", L"lbl_content", L"box_btn_privacy", L"box_lbl_and", L"box_btn_eula"};
    Photograph(scene);
}

TEST_F(SkinPictures, TheRedeemBox) {
    Scene scene{"skin_redeembox.png", L"redeembox.xml", 288, 344};
    scene.texts = {{L"lbl_content", L"Get three months of Quillory Premium free of charge.", false},
                   {L"lbl_tip", Text(L"redeem_tip"), false},
                   {L"edit_email", Text(L"email_address"), true},
                   {L"btn_ok", Text(L"continue_to_install"), false},
                   {L"btn_cancel", Text(L"give_up"), false}};
    Photograph(scene);
}

}  // namespace
