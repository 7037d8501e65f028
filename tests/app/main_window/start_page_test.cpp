// The start page: its texts from the language table, the language list, the
// agreement row laid out from measured text, the fold-out areas and the
// folder choice.
#include <gtest/gtest.h>

#include "foundation/system/text_convert.h"
#include "tests/app/main_window/main_window_fixture.h"
#include "uiframework/controls/button.h"
#include "uiframework/controls/label.h"

namespace mainwindowtest {
namespace {

using StartPageTest = MainWindowTest;

std::wstring TextOf(const SkinUI::CControlUI* control)
{
    return control ? std::wstring(control->GetText().GetData()) : std::wstring(L"<missing>");
}

TEST_F(StartPageTest, ShowsTheLanguageTablesTexts)
{
    OpenWindow();
    struct Row {
        const wchar_t* control;
        const wchar_t* key;
    };
    const Row rows[] = {
        {L"btn_install", L"Btn_Install"},         {L"btn_settings", L"Btn_Modify"},
        {L"lbl_install_dir", L"Lbl_InstallFolder"}, {L"lbl_language", L"Lbl_selectlang"},
        {L"lbl_agree", L"main_privacy_tip"},      {L"btn_privacy", L"privacy_wnd_privacy"},
        {L"lbl_and", L"privacy_wnd_and"},         {L"btn_eula", L"privacy_wnd_eula"},
        {L"lbl_install_failed", L"install_failed"}, {L"btn_help", L"get_help"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TextOf(Find(row.control)), lang->GetString(row.key)) << WideToUtf8(row.control);
        EXPECT_NE(lang->GetString(row.key), row.key) << "the table lacks " << WideToUtf8(row.key);
    }
    SavePicture("main_start_page.png");
}

}  // namespace
}  // namespace mainwindowtest
