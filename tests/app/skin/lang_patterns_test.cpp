// The language texts that the windows format: each has exactly the
// conversions its caller passes, in order (a missing one prints garbage, an
// extra one reads past the arguments), and the texts shown as they stand
// hold none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/lang_table.h"
#include "tests/app/skin/embedded_skin.h"

using skintest::Narrow;

namespace {

// The conversions of a printf pattern, each as its length modifier and
// letter ("s", "d", "ld", ...); "%%" is text, not a conversion. A "%" at the
// end, or one without a letter, gives "?".
std::vector<std::string> Conversions(const std::wstring& pattern) {
    std::vector<std::string> out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != L'%') continue;
        ++i;
        if (i < pattern.size() && pattern[i] == L'%') continue;
        while (i < pattern.size() && wcschr(L"-+ #0123456789.*", pattern[i]) != nullptr) ++i;
        std::string length;
        while (i < pattern.size() && wcschr(L"hlLqjzt", pattern[i]) != nullptr) length += static_cast<char>(pattern[i++]);
        if (i < pattern.size() && wcschr(L"diouxXeEfgGaAcspn", pattern[i]) != nullptr) {
            out.push_back(length + static_cast<char>(pattern[i]));
        } else {
            out.push_back("?");
            --i;
        }
    }
    return out;
}

TEST(LangPatterns, TheConversionReaderCountsWhatPrintfWouldRead) {
    EXPECT_EQ((std::vector<std::string>{}), Conversions(L"100%% done"));
    EXPECT_EQ((std::vector<std::string>{"s", "d", "s"}), Conversions(L"%s is at %d%s"));
    EXPECT_EQ((std::vector<std::string>{"d", "d", "d"}), Conversions(L"%02d:%02d:%02d"));
    EXPECT_EQ((std::vector<std::string>{"ls", "?"}), Conversions(L"%ls and %"));
    EXPECT_EQ((std::vector<std::string>{"?"}), Conversions(L"5%!"));
}

struct PatternCase {
    const wchar_t* key;
    std::vector<std::string> conversions;  // what the caller passes, in order
};

TEST(LangPatterns, EachFormattedTextTakesExactlyWhatItsCallerPasses) {
    const PatternCase cases[] = {
        // Minimising to the tray on the start page: the product name.
        {L"TrayIconTip1", {"s"}},
        // Download page tray tip: product name, percentage, "%".
        {L"TrayIconTip2", {"s", "d", "s"}},
        // Set with the other two and never formatted.
        {L"TrayIconTip3", {}},
        // The running product's file name.
        {L"product_is_running_tip", {"s"}},
        // Needed and free space, both already formatted as sizes.
        {L"privacy_spaceinfo", {"s", "s"}},
        // The percentage, already formatted with "%.2f%%".
        {L"cancel_download_in_progress", {"s"}},
        // Hours (always 0), minutes, seconds.
        {L"new_download_time_tip", {"d", "d", "d"}},
        {L"new_install_time_tip", {"d", "d", "d"}},
        // Shown as they stand.
        {L"change_install_location", {}},
        {L"cancel_download_not_started", {}},
        {L"not_enough_disk_space", {}},
        {L"change_dir_or_clean_disk", {}},
        {L"redeem_tip", {}},
        {L"redeem_tip_fail", {}},
        {L"redeem_tip_not_again", {}},
        {L"privacy_spaceinfo_empty", {}},
    };
    LangTable table;
    ASSERT_TRUE(table.loadLangXML(L"Talvenor"));
    for (const PatternCase& c : cases) {
        const std::wstring text = table.GetStringOrEmpty(c.key);
        ASSERT_FALSE(text.empty()) << Narrow(c.key) << " has no text";
        EXPECT_EQ(c.conversions, Conversions(text)) << Narrow(c.key) << ": \"" << Narrow(text) << "\"";
    }
}

}  // namespace
