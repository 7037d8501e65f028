// A run whose product installer keeps failing, through the real windows: the
// failed page, the contact and the remark typed there, and the error report
// sent with its ticket.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/app/scenarios/window_run.h"
#include "uiframework/core/render/image_pixels.h"

using runtest::RunWorld;
using runtest::WorldOptions;
using scenariotest::kChooseFolder;
using scenariotest::WindowRun;
using testsupport::JournalEntry;

// The product's installer fails with a code that is tried once more; then
// the failed page, where the user types a contact and a remark and sends the
// report; the box that thanks for it is answered and the run ends.
TEST(Scenario, FailedInstallSendsTheErrorReportFromTheFailedPage)
{
    WorldOptions options;
    options.productExitCode = 5;  // tried once more, then given up
    RunWorld world(options);
    WindowRun run(world);
    const int code = run.Run(std::string(kChooseFolder) +
                                 "click cbx_agree\n"
                                 "click btn_install\n"
                                 "wait page failed\n"
                                 "shot failed_page\n"
                                 "type edit_contact someone@example.test\n"
                                 "type edit_remark It stopped at the end.\n"
                                 "shot failed_page_filled\n"
                                 "click btn_send_report\n"
                                 "answer ixo_messagebox btn_ok\n"
                                 "wait end\n",
                             "failed_run");
    ASSERT_EQ(code, 0) << run.Explain();

    // The ticket carries the contact and the remark with the codes of the
    // run, and the two logs: the program's and the product installer's.
    std::vector<JournalEntry> tickets;
    for (const JournalEntry& entry : world.Journal())
        if (entry.target.find("/v1/support/tickets") != std::string::npos) tickets.push_back(entry);
    ASSERT_EQ(tickets.size(), 1u) << run.Explain();
    EXPECT_TRUE(tickets[0].HasNote("ticket attachments=2")) << tickets[0].body;
    EXPECT_NE(tickets[0].body.find("someone@example.test"), std::string::npos) << tickets[0].body;
    EXPECT_NE(tickets[0].body.find("It stopped at the end."), std::string::npos) << tickets[0].body;
    EXPECT_NE(tickets[0].body.find("install  error_code=[ 5 ]"), std::string::npos) << tickets[0].body;
    EXPECT_NE(tickets[0].body.find("\"file_name\":\"IXO-10482.log\""), std::string::npos) << tickets[0].body;

    auto report = world.OnlyTrackReport();
    EXPECT_EQ(report["closetype"], "10");
    EXPECT_EQ(report["installstatus"], "2");
    EXPECT_EQ(report["installcode"], "5");
    EXPECT_FALSE(runtest::ReadProductRecord(world.Brand(), L"Quillory").found);
}

namespace {

// The picture's pixel (0xAARRGGBB) at a point of the window's client area.
uint32_t PixelAt(const SkinUI::CImagePixels& picture, int x, int y)
{
    const unsigned char* p = picture.Rgba() + (static_cast<size_t>(y) * picture.Width() + x) * 4;
    return (static_cast<uint32_t>(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2];
}

}  // namespace

// In either variant the product's installer fails for good and the failed
// page is closed with its close button: close type 9, nothing installed. In
// privacy mode the download page hid that button at the install phase; the
// failed page shows it again.
//
// The last click before the failed page (the install button on the start
// page, or none) left the pointer over the contact field, which the page
// puts where the install button was: the picture shows the page as a user
// whose pointer is elsewhere sees it, the contact field's border as the
// remark field's, with no hover and no tooltip.
TEST(Scenario, TheFailedPageClosesWithItsCloseButtonInEveryMode)
{
    const struct {
        const char* pictures;
        bool privacy;
        const char* script;
    } variants[] = {
        {"failed_close", false,
         "on ixo_privacybox btn_agree_install\n"
         "wait page start\n"
         "click cbx_agree\n"
         "click btn_install\n"
         "wait page failed 300\n"
         "sleep 1500\n"
         "shot failed_page\n"
         "click btn_close\n"
         "wait end\n"},
        {"privacy_failed_close", true,
         "wait page download\n"
         "wait page failed 300\n"
         "sleep 1500\n"
         "shot failed_page\n"
         "click btn_close\n"
         "wait end\n"},
    };
    for (const auto& variant : variants) {
        SCOPED_TRACE(variant.pictures);
        WorldOptions options;
        options.productExitCode = 5;  // tried once more, then given up
        options.privacyMode = variant.privacy;
        RunWorld world(options);
        WindowRun run(world);
        const int code = run.Run(variant.script, variant.pictures);
        ASSERT_EQ(code, 0) << run.Explain();
        auto report = world.OnlyTrackReport();
        EXPECT_EQ(report["closetype"], "9");
        EXPECT_EQ(report["installstatus"], "2");
        EXPECT_FALSE(runtest::ReadProductRecord(world.Brand(), L"Quillory").found);

        std::wstring shot;
        for (const std::wstring& name : run.Pictures()) {
            const std::wstring suffix = L"-failed_page.png";
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                shot = name;
        }
        ASSERT_FALSE(shot.empty()) << run.Explain();
        const std::string bytes = testsupport::ReadFileBytes(
            testsupport::WinePath(std::string(IXO_BINARY_DIR) + "/pictures/scenarios/" + variant.pictures) + L"\\" +
            shot);
        SkinUI::CImagePixels picture;
        ASSERT_TRUE(picture.Decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
        ASSERT_GE(picture.Width(), 600);
        ASSERT_GE(picture.Height(), 400);
        // Down the left border of the contact field (24,256 to 576,286) and
        // of the remark field under it (24,294 to 576,348): the same image.
        for (int dx = 0; dx < 3; ++dx) {
            EXPECT_EQ(PixelAt(picture, 24 + dx, 271), PixelAt(picture, 24 + dx, 321)) << "x " << 24 + dx;
        }
    }
}
