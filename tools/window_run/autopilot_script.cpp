/*
 * Turns script text into a list of AutopilotStep values, and steps back into words for the log.
 * ParseAutopilotScript goes line by line, drops blank and comment lines and hands the rest to
 * ParseLine, which splits the line with SplitWords, picks the kind by the first word and fills in
 * the step. Problems travel as strings: an empty one means the line is good, and the first bad
 * line ends the parse. The built-in script goes through the same parser, so it obeys the same
 * grammar. Nothing here touches a window or keeps state between calls.
 */
#include "tools/window_run/autopilot_script.h"

#include <cstdlib>
#include <sstream>

#include "foundation/system/text_convert.h"

// A const at namespace scope is private to its file by default; the extern declaration in the
// included header is what lets other files link to this one.
const wchar_t kMainWindowClass[] = L"IXO";

namespace {

// Limits of the waits when the script names none: a page or a box comes
// within seconds; a whole download and install may take minutes.
const unsigned long kClickLimitMs = 30000;
const unsigned long kBoxLimitMs = 60000;
const unsigned long kPageLimitMs = 120000;
const unsigned long kProgressLimitMs = 300000;
// The offer comes with the window's preparation, a few requests to the web.
const unsigned long kOfferLimitMs = 120000;
// Long because "wait end" may directly follow the click that starts the install, as in the default
// script, and then covers the whole download and install.
const unsigned long kEndLimitMs = 600000;

// Takes up to count words off the front of the line and leaves what follows, without its leading
// blanks, in rest. With count 2, "type edit  a  b" gives "type" and "edit", and the rest "a  b"
// keeps its inner blanks. Fewer words than count means that the line ran out and rest is empty.
std::vector<std::string> SplitWords(const std::string& line, size_t count, std::string& rest)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (words.size() < count) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string::npos) break;
        const size_t end = line.find_first_of(" \t", at);
        words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end;
        if (at == std::string::npos) break;
    }
    rest.clear();
    // npos here means that the last word reached the end of the line. Blanks alone after the last
    // word also leave rest empty.
    if (at != std::string::npos) {
        at = line.find_first_not_of(" \t", at);
        if (at != std::string::npos) rest = line.substr(at);
    }
    return words;
}

// A whole number of at least min; false for anything else.
bool ReadNumber(const std::string& text, long min, long max, long& value)
{
    // Signs and blanks are refused as non-digits. At most nine digits keep the value under
    // 1,000,000,000, which fits the 32-bit long of Windows, so strtol cannot overflow.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9) return false;
    value = std::strtol(text.c_str(), nullptr, 10);
    return value >= min && value <= max;
}

// "<class>:<control>" or "<control>" on the main window.
void ReadTarget(const std::string& word, AutopilotStep& step)
{
    // The first colon splits, so a control name may hold further colons but a class name may not.
    // Either half may come out empty, as with ":btn"; the caller has to refuse that.
    const size_t colon = word.find(':');
    if (colon == std::string::npos) {
        step.window = kMainWindowClass;
        step.control = Utf8ToWide(word);
    } else {
        step.window = Utf8ToWide(word.substr(0, colon));
        step.control = Utf8ToWide(word.substr(colon + 1));
    }
}

// The optional limit in seconds at words[index]; false when it is there but
// no number.
bool ReadLimit(const std::vector<std::string>& words, size_t index, unsigned long fallbackMs, AutopilotStep& step)
{
    // The fallback is set first, so a missing word leaves a complete step. The largest limit,
    // 86400 seconds, becomes 86,400,000 ms and fits an unsigned long.
    step.limitMs = fallbackMs;
    if (words.size() <= index) return true;
    long seconds = 0;
    if (!ReadNumber(words[index], 1, 86400, seconds)) return false;
    step.limitMs = static_cast<unsigned long>(seconds) * 1000;
    return true;
}

// One line into a step; an empty error means the line is well-formed.
std::string ParseLine(const std::string& line, AutopilotStep& step)
{
    std::string rest;
    const std::vector<std::string> words = SplitWords(line, 4, rest);
    // There is a first word because the caller passes a line that starts with a non-blank
    // character; an empty line must not get here.
    const std::string& verb = words[0];
    // Whatever is left after four words counts as one more, so surplus words are noticed: "wait
    // page start 5 x" counts 5 and is refused below.
    const size_t count = words.size() + (rest.empty() ? 0 : 1);
    if (verb == "click") {
        if (count != 2) return "\"click\" takes one control";
        step.kind = AutopilotStep::kClick;
        ReadTarget(words[1], step);
        step.limitMs = kClickLimitMs;
        // Catches a target with an empty half, such as "click :btn_install" or "click
        // ixo_privacybox:".
        if (step.window.empty() || step.control.empty()) return "\"click\" needs a control";
        return std::string();
    }
    if (verb == "type") {
        std::string text;
        // Split again with only two words taken, because the text may hold blanks that the
        // four-word split would cut up. Trailing blanks of the line stay part of the text.
        const std::vector<std::string> head = SplitWords(line, 2, text);
        if (head.size() < 2 || text.empty()) return "\"type\" takes a control and the text to type";
        step.kind = AutopilotStep::kType;
        ReadTarget(head[1], step);
        step.text = Utf8ToWide(text);
        step.limitMs = kClickLimitMs;
        if (step.window.empty() || step.control.empty()) return "\"type\" needs a control";
        return std::string();
    }
    if (verb == "answer" || verb == "on") {
        if (count != 3) return "\"" + verb + "\" takes a window class and a control";
        // Both verbs carry the same data; only the kind tells a single answer now from a standing
        // rule for later boxes.
        step.kind = verb == "answer" ? AutopilotStep::kAnswer : AutopilotStep::kOn;
        step.window = Utf8ToWide(words[1]);
        step.control = Utf8ToWide(words[2]);
        step.limitMs = kBoxLimitMs;
        return std::string();
    }
    if (verb == "pick") {
        std::string folder;
        // Only the verb is taken off, so a folder with blanks needs no quotes. An empty text
        // stands for the install folder.
        SplitWords(line, 1, folder);
        step.kind = AutopilotStep::kPick;
        step.text = Utf8ToWide(folder);
        step.limitMs = kBoxLimitMs;
        return std::string();
    }
    if (verb == "wait") {
        if (words.size() < 2) return "\"wait\" takes page, box, progress, offer or end";
        const std::string& what = words[1];
        if (what == "end") {
            step.kind = AutopilotStep::kWaitEnd;
            // "end" takes no value, so its limit is the third word, while for the other waits it
            // is the fourth. That is why it is handled before their common count check.
            if (count > 3 || !ReadLimit(words, 2, kEndLimitMs, step)) return "\"wait end\" takes at most a limit in seconds";
            return std::string();
        }
        if (count < 3 || count > 4) return "\"wait " + what + "\" takes one value and at most a limit in seconds";
        if (what == "page") {
            // These are the page names that ReadPage reports. Checking them here makes a misspelt
            // page fail at once instead of waiting until the limit runs out.
            if (words[2] != "start" && words[2] != "download" && words[2] != "failed")
                return "unknown page \"" + words[2] + "\" (start, download or failed)";
            step.kind = AutopilotStep::kWaitPage;
            step.control = Utf8ToWide(words[2]);
            if (!ReadLimit(words, 3, kPageLimitMs, step)) return "the limit is no number of seconds";
            return std::string();
        }
        if (what == "box") {
            step.kind = AutopilotStep::kWaitBox;
            step.window = Utf8ToWide(words[2]);
            if (!ReadLimit(words, 3, kBoxLimitMs, step)) return "the limit is no number of seconds";
            return std::string();
        }
        if (what == "progress") {
            long percent = 0;
            if (!ReadNumber(words[2], 0, 100, percent)) return "the progress is no percentage from 0 to 100";
            step.kind = AutopilotStep::kWaitProgress;
            step.number = static_cast<int>(percent);
            if (!ReadLimit(words, 3, kProgressLimitMs, step)) return "the limit is no number of seconds";
            return std::string();
        }
        if (what == "offer") {
            long type = 0;
            if (!ReadNumber(words[2], 1, 2, type))
                return "the offer type is 1 (a value offer) or 2 (free membership benefits)";
            step.kind = AutopilotStep::kWaitOffer;
            step.number = static_cast<int>(type);
            if (!ReadLimit(words, 3, kOfferLimitMs, step)) return "the limit is no number of seconds";
            return std::string();
        }
        return "unknown wait \"" + what + "\" (page, box, progress, offer or end)";
    }
    if (verb == "shot") {
        if (count < 2 || count > 3) return "\"shot\" takes a name and at most a window class";
        step.kind = AutopilotStep::kShot;
        const std::string& name = words[1];
        // The name becomes part of a file name, where Windows forbids these characters. It is also
        // a single word: in "shot my page" the picture is "my" and "page" is taken as the window
        // class.
        if (name.find_first_of("\\/:*?\"<>|") != std::string::npos) return "the picture's name is no file name";
        step.control = Utf8ToWide(name);
        step.window = count == 3 ? Utf8ToWide(words[2]) : std::wstring(kMainWindowClass);
        step.limitMs = kBoxLimitMs;
        return std::string();
    }
    if (verb == "close") {
        if (count != 1) return "\"close\" takes nothing";
        step.kind = AutopilotStep::kClose;
        step.window = kMainWindowClass;
        step.limitMs = kClickLimitMs;
        return std::string();
    }
    if (verb == "sleep") {
        long ms = 0;
        // The upper bound is one hour. limitMs stays 0, as the duration in number is all that this
        // step has.
        if (count != 2 || !ReadNumber(words[1], 0, 3600000, ms)) return "\"sleep\" takes milliseconds";
        step.kind = AutopilotStep::kSleep;
        step.number = static_cast<int>(ms);
        return std::string();
    }
    return "unknown step \"" + verb + "\"";
}

}  // namespace

bool ParseAutopilotScript(const std::string& text, std::vector<AutopilotStep>& steps, std::string& error)
{
    // Steps gather in a list of their own and are swapped in at the end, so a bad line leaves the
    // caller's list as it was.
    std::vector<AutopilotStep> parsed;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in the file.
        ++number;
        // getline cuts at the line feed only; the carriage return of a Windows line ending would
        // otherwise stick to the last word and spoil it.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A byte-order mark before the first step.
        if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        AutopilotStep step;
        step.line = number;
        const std::string why = ParseLine(line.substr(first), step);
        if (!why.empty()) {
            error = "autopilot script line " + std::to_string(number) + ": " + why + ".";
            return false;
        }
        parsed.push_back(step);
    }
    steps.swap(parsed);
    return true;
}

std::vector<AutopilotStep> DefaultAutopilotScript()
{
    std::vector<AutopilotStep> steps;
    std::string error;
    // The "on" rule comes first so that it already stands whenever the privacy box appears. The
    // result is not checked, as the text is fixed and keeps to the grammar.
    ParseAutopilotScript("on ixo_privacybox btn_agree_install\n"
                         "wait page start\n"
                         "click cbx_agree\n"
                         "click btn_install\n"
                         "wait end\n",
                         steps, error);
    // Lines of a script count from 1, so 0 marks a step that came from no script.
    for (AutopilotStep& step : steps) step.line = 0;
    return steps;
}

std::string DescribeWait(const AutopilotStep& step)
{
    const std::string window = WideToUtf8(step.window);
    const std::string control = WideToUtf8(step.control);
    // Compares the characters, not the pointers, so a class written out as "IXO:" in the script
    // also reads as the main window.
    const std::string on = step.window == kMainWindowClass ? "the main window" : "a window " + window;
    switch (step.kind) {
    case AutopilotStep::kClick: return "the control " + control + " of " + on + " to be shown and enabled";
    case AutopilotStep::kType:
        return "the control " + control + " of " + on + " to take the text \"" + WideToUtf8(step.text) + "\"";
    case AutopilotStep::kAnswer: return "a box " + window + " to be answered with " + control + " and close";
    case AutopilotStep::kOn: return "nothing";
    case AutopilotStep::kPick:
        return "the folder picker to show " + (step.text.empty() ? std::string("the install folder") : WideToUtf8(step.text)) +
               " and close with OK";
    case AutopilotStep::kWaitPage: return "the main window to show the " + control + " page";
    case AutopilotStep::kWaitBox: return "a box " + window + " to be shown";
    case AutopilotStep::kWaitProgress: return "the download's progress to reach " + std::to_string(step.number) + "%";
    case AutopilotStep::kWaitOffer:
        return "the main window to know the member-benefit offer of type " + std::to_string(step.number);
    case AutopilotStep::kWaitEnd: return "the installer to end";
    case AutopilotStep::kShot: return "a window " + window + " to be shown for the picture " + control;
    case AutopilotStep::kClose: return "the main window to be shown for the system close";
    case AutopilotStep::kSleep: return std::to_string(step.number) + " ms to pass";
    }
    // Reached only by a kind outside the enum, since each of its values returns above.
    return "?";
}

// Writes the step in the script's own form, but without its limit: "wait page start 5" is logged
// as "wait page start". The main window's class is left out, so "click IXO:btn_install" becomes
// "click btn_install".
std::string DescribeStep(const AutopilotStep& step)
{
    const std::string window = WideToUtf8(step.window);
    const std::string control = WideToUtf8(step.control);
    const std::string target = step.window == kMainWindowClass ? control : window + ":" + control;
    switch (step.kind) {
    case AutopilotStep::kClick: return "click " + target;
    case AutopilotStep::kType: return "type " + target + " " + WideToUtf8(step.text);
    case AutopilotStep::kAnswer: return "answer " + window + " " + control;
    case AutopilotStep::kOn: return "on " + window + " " + control;
    case AutopilotStep::kPick: return step.text.empty() ? std::string("pick") : "pick " + WideToUtf8(step.text);
    case AutopilotStep::kWaitPage: return "wait page " + control;
    case AutopilotStep::kWaitBox: return "wait box " + window;
    case AutopilotStep::kWaitProgress: return "wait progress " + std::to_string(step.number);
    case AutopilotStep::kWaitOffer: return "wait offer " + std::to_string(step.number);
    case AutopilotStep::kWaitEnd: return "wait end";
    case AutopilotStep::kShot: return "shot " + control + (step.window == kMainWindowClass ? "" : " " + window);
    case AutopilotStep::kClose: return "close";
    case AutopilotStep::kSleep: return "sleep " + std::to_string(step.number);
    }
    return "?";
}
