// The strings the program carries (XML resource 131): every key the windows
// ask for, in order, and placeholders that match what each caller passes.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/system/text_convert.h"
#include "foundation/xml/xml_document.h"
#include "installer/lang_table.h"
#include "installer/xml_resource.h"

namespace {

constexpr int kLangResource = 131;

const std::vector<std::wstring> kKeys = {
    L"errmsg_md5", L"errmsg_disk", L"errmsg_connect", L"errmsg_downfailed", L"errmsg_install",
    L"errmsg_pathnoexist", L"tipmsg_installed", L"tipmsg_licenseaccept", L"tipmsg_close", L"tipmsg_close2",
    L"tipmsg_webdown", L"TrayMenuTxt", L"TrayMenuOpenTxt", L"TrayIconTip1", L"TrayIconTip2", L"TrayIconTip3",
    L"SelectFolderTip", L"Btn_Install", L"Btn_Run", L"Btn_Privacy", L"Btn_License", L"Btn_Modify",
    L"Lbl_InstallFolder", L"Lbl_JoinUserExp", L"Btn_Minimal", L"Btn_Close", L"Lbl_ProgressTip",
    L"Lbl_selectlang", L"Lbl_offlineInstaller", L"Lbl_CheckWarn", L"Lbl_Check", L"Lbl_Install_Lhb",
    L"tipmsg_adminpath", L"install_wizard", L"install_failed", L"if_install_failed_tip", L"check_network",
    L"check_disk", L"retry", L"download_pkg", L"report_contact_tip", L"contact_tip", L"remark_tip",
    L"get_help", L"send_error_report", L"reported_tip", L"information", L"error", L"warning", L"ok",
    L"cancel", L"install_error", L"not_enough_disk_space", L"change_install_location", L"downloading_tip",
    L"installing_tip", L"agree_by_download", L"confirm_stop_download?", L"cannot_stop_install",
    L"cannot_set_installation_path", L"yes", L"no", L"clean_disk", L"change_dir_or_clean_disk",
    L"unavailable_dir_tip", L"product_is_running_tip", L"wait_for_time_tip", L"continue_to_install",
    L"give_up", L"not_support_x86", L"please_input_email", L"please_input_correct_email",
    L"email_long_than_50", L"email_address", L"redeem_tip", L"redeem_tip_not_again", L"redeem_tip_fail",
    L"new_download_time_tip", L"new_install_time_tip", L"privacy_wnd_title", L"privacy_wnd_tip",
    L"privacy_wnd_privacy", L"privacy_wnd_and", L"privacy_wnd_eula", L"privacy_wnd_agree_install",
    L"privacy_wnd_not_agree", L"main_privacy_tip", L"privacy_wnd_tip_tail", L"main_privacy_tip_tail",
    L"privacy_spaceinfo", L"privacy_spaceinfo_empty", L"privacy_running_continue", L"privacy_running_close",
    L"cancel_title", L"cancel_download_not_started", L"cancel_download_in_progress", L"Lbl_DiskFull",
    L"instal_adminpath",
};

// What the callers pass, one letter per argument: s a wide text, d an int.
// Every key not listed is shown as it stands and must hold no placeholder.
const std::map<std::wstring, std::string> kArguments = {
    {L"errmsg_downfailed", "s"},            // the product name
    {L"errmsg_install", "s"},               // the product name
    {L"TrayIconTip1", "s"},                 // ProductName
    {L"TrayIconTip2", "sds"},               // ProductName, percentage, "%"
    {L"product_is_running_tip", "s"},       // the running executable's name
    {L"new_download_time_tip", "ddd"},      // 0, minutes, seconds
    {L"new_install_time_tip", "ddd"},       // 0, minutes, seconds
    {L"privacy_spaceinfo", "ss"},           // needed and free space as text
    {L"cancel_download_in_progress", "s"},  // the progress as "12.34%"
};

// Texts other parts of the program quote; they stay exactly as written.
const std::map<std::wstring, std::wstring> kQuoted = {
    {L"errmsg_downfailed",
     L"Sorry! Failed to download %s. Please make sure that the network connection is normal and download again."},
    {L"errmsg_install", L"%s install failed, please retry."},
    {L"TrayIconTip1", L"%s is waiting......"},
    {L"Lbl_Install_Lhb", L"{f 1}{c #7a7b7f}Agree to install Talvenor Lumahub{/c}{/f}"},
};

// Conversion letters of a printf pattern in order; "%%" is no argument.
std::string Conversions(const std::wstring& text)
{
    std::string letters;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'%')
            continue;
        ++i;
        if (i < text.size() && text[i] == L'%')
            continue;
        while (i < text.size() && wcschr(L"-+ #0123456789.hlI", text[i]) != nullptr)
            ++i;
        letters += i < text.size() ? static_cast<char>(text[i]) : '?';
    }
    return letters;
}

// The program's own resource as (key, text) pairs in document order.
std::vector<std::pair<std::wstring, std::wstring>> ReadOwnItems()
{
    std::vector<std::pair<std::wstring, std::wstring>> items;
    RestoreXmlResource(kLangResource);
    std::string bytes;
    if (ReadXmlResource(kLangResource, bytes) != XmlResourceStatus::Found)
        return items;
    CXmlDocument document;
    const std::wstring text = Utf8ToWide(bytes);
    if (!document.SetDocument(text.c_str()) || !document.FindElement(L"Lang"))
        return items;
    document.IntoElement();
    while (document.FindElement(L"item"))
        items.emplace_back(document.GetAttribute(L"name"), document.GetData());
    return items;
}

TEST(LangResource, HoldsEveryKeyInOrder)
{
    const auto items = ReadOwnItems();
    ASSERT_EQ(kKeys.size(), items.size());
    for (size_t i = 0; i < kKeys.size(); ++i) {
        EXPECT_EQ(kKeys[i], items[i].first) << "item " << i;
        const bool tail = kKeys[i] == L"privacy_wnd_tip_tail" || kKeys[i] == L"main_privacy_tip_tail";
        EXPECT_EQ(tail, items[i].second.empty()) << testing::PrintToString(kKeys[i]);
    }
}

TEST(LangResource, PlaceholdersMatchTheCallersArguments)
{
    const auto items = ReadOwnItems();
    ASSERT_EQ(kKeys.size(), items.size());
    for (const auto& item : items) {
        auto expected = kArguments.find(item.first);
        EXPECT_EQ(expected == kArguments.end() ? "" : expected->second, Conversions(item.second))
            << testing::PrintToString(item.first) << ": " << testing::PrintToString(item.second);
        auto quoted = kQuoted.find(item.first);
        if (quoted != kQuoted.end()) {
            EXPECT_EQ(quoted->second, item.second);
        }
    }
}

// Replaces the conversions "%s", "%d" and "%02d" in order by the texts.
std::wstring Expand(const std::wstring& pattern, const std::vector<std::wstring>& texts)
{
    std::wstring out;
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern.compare(i, 2, L"%s") == 0 || pattern.compare(i, 2, L"%d") == 0) {
            out += texts.at(next++);
            i += 1;
        } else if (pattern.compare(i, 4, L"%02d") == 0) {
            const std::wstring& text = texts.at(next++);
            out += std::wstring(text.size() < 2 ? 2 - text.size() : 0, L'0') + text;
            i += 3;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// The callers format with wsprintfW, which reads "%s" as a wide text (the C99
// printf this project compiles with would read it as a narrow one) and keeps
// within 1024 characters.
TEST(LangResource, FormatsWithWideArguments)
{
    int formatted = 0;
    const auto items = ReadOwnItems();
    ASSERT_EQ(kKeys.size(), items.size());
    for (const auto& item : items) {
        const std::string args = Conversions(item.second);
        const wchar_t* pattern = item.second.c_str();
        wchar_t out[1025] = {};
        std::vector<std::wstring> texts;
        if (args == "s") {
            wsprintfW(out, pattern, L"Quillory");
            texts = {L"Quillory"};
        } else if (args == "ss") {
            wsprintfW(out, pattern, L"1.5 GB", L"20.3 GB");
            texts = {L"1.5 GB", L"20.3 GB"};
        } else if (args == "sds") {
            wsprintfW(out, pattern, L"Quillory", 42, L"%");
            texts = {L"Quillory", L"42", L"%"};
        } else if (args == "ddd") {
            wsprintfW(out, pattern, 0, 3, 7);
            texts = {L"0", L"3", L"7"};
        } else {
            ASSERT_EQ("", args) << testing::PrintToString(item.first);
            continue;
        }
        EXPECT_EQ(Expand(item.second, texts), std::wstring(out)) << testing::PrintToString(item.first);
        ++formatted;
    }
    EXPECT_EQ(static_cast<int>(kArguments.size()), formatted);
}

TEST(LangResource, LoadsIntoTheTableWithTheBrand)
{
    RestoreXmlResource(kLangResource);
    LangTable own;
    ASSERT_TRUE(own.loadLangXML(L"Talvenor"));
    EXPECT_EQ(L"{f 1}{c #7a7b7f}Agree to install Talvenor Lumahub{/c}{/f}", own.GetString(L"Lbl_Install_Lhb"));
    EXPECT_EQ(L"OK", own.GetString(L"ok"));
    EXPECT_EQ(L"", own.GetStringOrEmpty(L"main_privacy_tip_tail"));
    LangTable other;
    ASSERT_TRUE(other.loadLangXML(L"Acme"));
    EXPECT_EQ(L"{f 1}{c #7a7b7f}Agree to install Acme Lumahub{/c}{/f}", other.GetString(L"Lbl_Install_Lhb"));
}

}  // namespace
