// The window driver's autopilot script: what each line means, and a clear
// error naming the line for every line that is no step.
#include "tools/window_run/autopilot_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/system/text_convert.h"

// Parses one script with all the step forms and compares the steps by their descriptions, then
// checks the fields that a description leaves out. The byte-order mark, the comment and the blank
// line yield no step, so 19 lines give 17 steps.
TEST(AutopilotScript, ReadsEveryKindOfStep)
{
    const std::string script =
        "\xEF\xBB\xBF# a comment, then a blank line\r\n"
        "\n"
        "on ixo_privacybox btn_agree_install\n"
        "  wait page start\n"
        "click btn_install\n"
        "click ixo_redeembox:btn_ok\n"
        "type edit_contact someone@example.test  and more\n"
        "answer #32770 OK\n"
        "pick C:\\Program Files\\Quillory\n"
        "pick\n"
        "wait box ixo_messagebox 5\n"
        "wait progress 40\n"
        "wait offer 2\n"
        "wait offer 1 30\n"
        "wait end 900\n"
        "shot download_midway\n"
        "shot box ixo_redeembox\n"
        "close\n"
        "sleep 250\n";
    std::vector<AutopilotStep> steps;
    std::string error;
    // An assertion that stops the test, since the checks further down index into steps.
    ASSERT_TRUE(ParseAutopilotScript(script, steps, error)) << error;
    std::vector<std::string> described;
    for (const AutopilotStep& step : steps) described.push_back(DescribeStep(step));
    // Descriptions carry no time limit: "wait box ixo_messagebox 5" comes back without its 5, so
    // the limits are checked separately below.
    const std::vector<std::string> expected = {
        "on ixo_privacybox btn_agree_install", "wait page start", "click btn_install", "click ixo_redeembox:btn_ok",
        "type edit_contact someone@example.test  and more", "answer #32770 OK", "pick C:\\Program Files\\Quillory",
        "pick", "wait box ixo_messagebox", "wait progress 40", "wait offer 2", "wait offer 1", "wait end",
        "shot download_midway", "shot box ixo_redeembox", "close", "sleep 250"};
    EXPECT_EQ(described, expected);
    // Line numbers start at 1 and count comments and blank lines: the second step stands on the
    // script's fourth line.
    EXPECT_EQ(steps[1].line, 4);
    // A bare control name belongs to the main window; a "class:" prefix, as in the next step,
    // names another window.
    EXPECT_EQ(steps[2].window, kMainWindowClass);
    EXPECT_EQ(steps[3].window, L"ixo_redeembox");
    // Everything after the control is text, so the two spaces inside it must survive.
    EXPECT_EQ(steps[4].text, L"someone@example.test  and more");
    // Scripts give limits in seconds, steps hold milliseconds: 5 becomes 5000.
    EXPECT_EQ(steps[8].limitMs, 5000u);
    EXPECT_EQ(steps[10].kind, AutopilotStep::kWaitOffer);
    EXPECT_EQ(steps[10].number, 2);
    // In "wait offer 1 30" the first number is the offer type and the second the limit, so they
    // must land in different fields.
    EXPECT_EQ(steps[11].number, 1);
    EXPECT_EQ(steps[11].limitMs, 30000u);
    EXPECT_EQ(steps[12].limitMs, 900000u);
}

// Feeds the parser one bad line at a time and compares the whole error text, so a change of
// wording in the parser has to be repeated here.
TEST(AutopilotScript, RefusesALineThatIsNoStepAndNamesIt)
{
    struct Case {
        const char* line;
        const char* error;
    };
    // Ranges are tried just outside their ends: 101 for progress, 0 and 3 for the offer type. The
    // number of words is judged before the kind of wait: "wait forever" is told that a value is
    // missing, while "wait until 5" has one and gets as far as the unknown kind.
    const Case cases[] = {
        {"klick btn_install", "unknown step \"klick\""},
        {"click", "\"click\" takes one control"},
        {"click a b", "\"click\" takes one control"},
        {"click ixo_box:", "\"click\" needs a control"},
        {"type edit_contact", "\"type\" takes a control and the text to type"},
        {"answer ixo_messagebox", "\"answer\" takes a window class and a control"},
        {"on ixo_messagebox btn_ok now", "\"on\" takes a window class and a control"},
        {"wait", "\"wait\" takes page, box, progress, offer or end"},
        {"wait page finished", "unknown page \"finished\" (start, download or failed)"},
        {"wait page start soon", "the limit is no number of seconds"},
        {"wait progress 101", "the progress is no percentage from 0 to 100"},
        {"wait progress -5", "the progress is no percentage from 0 to 100"},
        {"wait offer 0", "the offer type is 1 (a value offer) or 2 (free membership benefits)"},
        {"wait offer 3", "the offer type is 1 (a value offer) or 2 (free membership benefits)"},
        {"wait offer", "\"wait offer\" takes one value and at most a limit in seconds"},
        {"wait offer 2 soon", "the limit is no number of seconds"},
        {"wait until 5", "unknown wait \"until\" (page, box, progress, offer or end)"},
        {"wait end 0", "\"wait end\" takes at most a limit in seconds"},
        {"wait forever", "\"wait forever\" takes one value and at most a limit in seconds"},
        {"shot a/b", "the picture's name is no file name"},
        {"close now", "\"close\" takes nothing"},
        {"sleep 1.5", "\"sleep\" takes milliseconds"},
    };
    for (const Case& c : cases) {
        // Starts with one step so that a change shows: clearing the list would leave 0, appending
        // to it 2.
        std::vector<AutopilotStep> steps(1);
        std::string error;
        // A valid first line puts the bad one second, so the error must count lines and the parser
        // already has a good step when it fails.
        EXPECT_FALSE(ParseAutopilotScript("wait page start\n" + std::string(c.line) + "\n", steps, error)) << c.line;
        EXPECT_EQ(error, "autopilot script line 2: " + std::string(c.error) + ".") << c.line;
        EXPECT_EQ(steps.size(), 1u) << "the steps given stay as they were";
    }
}

// The install folder the start page offers is the run folder's already: the
// default script never opens the shell's folder picker, whose tree may not
// reach the folder in time on a busy machine.
TEST(AutopilotScript, DefaultScriptAgreesInstallsAndWaitsWithoutThePicker)
{
    std::vector<std::string> described;
    for (const AutopilotStep& step : DefaultAutopilotScript()) described.push_back(DescribeStep(step));
    // The order matters: the start page is waited for before its controls are clicked, and the
    // agreement is clicked before the install button.
    const std::vector<std::string> expected = {"on ixo_privacybox btn_agree_install", "wait page start",
                                               "click cbx_agree", "click btn_install", "wait end"};
    EXPECT_EQ(described, expected);
}

// A step that gives up says in words what it waited for.
TEST(AutopilotScript, EveryWaitNamesWhatItWaitsFor)
{
    struct Case {
        const char* line;
        const char* waited;
    };
    // The same step reads differently with and without its argument: a bare "pick" speaks of the
    // install folder, "pick C:\Quillory" of that path.
    const Case cases[] = {
        {"click btn_install", "the control btn_install of the main window to be shown and enabled"},
        {"click ixo_redeembox:btn_ok", "the control btn_ok of a window ixo_redeembox to be shown and enabled"},
        {"type edit_contact a@b.test", "the control edit_contact of the main window to take the text \"a@b.test\""},
        {"answer ixo_messagebox btn_ok", "a box ixo_messagebox to be answered with btn_ok and close"},
        {"pick", "the folder picker to show the install folder and close with OK"},
        {"pick C:\\Quillory", "the folder picker to show C:\\Quillory and close with OK"},
        {"wait page failed 300", "the main window to show the failed page"},
        {"wait box ixo_redeembox", "a box ixo_redeembox to be shown"},
        {"wait progress 35", "the download's progress to reach 35%"},
        {"wait offer 2", "the main window to know the member-benefit offer of type 2"},
        {"wait end", "the installer to end"},
        {"shot settings ixo_privacybox", "a window ixo_privacybox to be shown for the picture settings"},
        {"close", "the main window to be shown for the system close"},
    };
    for (const Case& c : cases) {
        std::vector<AutopilotStep> steps;
        std::string error;
        // The line is passed without a newline, so this also shows that a script's last line needs
        // none.
        ASSERT_TRUE(ParseAutopilotScript(c.line, steps, error)) << error;
        ASSERT_EQ(steps.size(), 1u) << c.line;
        EXPECT_EQ(DescribeWait(steps[0]), c.waited) << c.line;
        // Just one row, "wait page failed 300", sets a limit; for the others this checks that the
        // parser's default is not zero.
        EXPECT_GT(steps[0].limitMs, 0u) << c.line << ": every wait gives up some time";
    }
}
