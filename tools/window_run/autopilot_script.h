#pragma once
// The autopilot's script: what a user does with the installer's windows, one
// step a line. Blank lines and lines starting with "#" are skipped; words are
// separated by blanks. A control is named as the skin names it, on the main
// window (class "IXO") or, written "<class>:<control>", on another window of
// the installer; a button of a system box (class "#32770") is named by its text.
//
//   click [<class>:]<control>          waits until the control can be clicked
//                                       (window and control visible and
//                                       enabled), then clicks its centre
//   type [<class>:]<control> <text>    clicks into the control, types the rest
//                                       of the line and waits until the control
//                                       holds it
//   answer <class> <control>           waits for the box, clicks the control,
//                                       waits until the box is gone
//   on <class> <control>               from now on answers every such box so
//   pick [<folder>]                    answers the shell's folder picker with
//                                       the folder (the run folder's install
//                                       folder when none is given)
//   wait page start|download|failed [<s>]  waits until the main window shows the page
//   wait box <class> [<s>]             waits until such a box is shown
//   wait progress <percent> [<s>]      waits until the download's progress bar
//                                       shows at least that much
//   wait offer <type> [<s>]            waits until the main window knows the
//                                       member-benefit offer of that type (1 a
//                                       value offer, 2 free membership
//                                       benefits): the offer decides which box
//                                       a close brings, and it arrives from
//                                       the web while the window is up
//   wait end [<s>]                     waits until the installer has ended
//   shot <name> [<class>]              saves a picture of the window (the main
//                                       window unless a class is given)
//   close                              the main window's system close (Alt+F4)
//   sleep <milliseconds>
//
// Every wait has a limit (seconds, given or the step's default); a step that
// cannot be done within it fails the run.
#include <string>
#include <vector>

struct AutopilotStep {
    enum Kind {
        kClick, kType, kAnswer, kOn, kPick, kWaitPage, kWaitBox, kWaitProgress, kWaitOffer, kWaitEnd, kShot, kClose,
        kSleep
    };
    Kind kind = kClick;
    int line = 0;           // in the script, from 1
    std::wstring window;    // the window class: "IXO" unless named
    std::wstring control;   // a control name, a button text, a page or a picture name
    std::wstring text;      // what "type" types, the folder "pick" picks
    int number = 0;         // percent of "wait progress", the type of "wait offer", milliseconds of "sleep"
    unsigned long limitMs = 0;
};

// The main window's class.
extern const wchar_t kMainWindowClass[];

// Reads a script (UTF-8). False with a description naming the line when a
// line is no step of the list above.
bool ParseAutopilotScript(const std::string& text, std::vector<AutopilotStep>& steps, std::string& error);

// What a user does when nothing else is asked: tick the agreement (or agree
// in the privacy box, should it come), install into the folder the start page
// offers (the run folder's, from the product configuration), and wait for
// the end. Nothing in it waits on the shell's folder picker, whose tree walks
// the machine's folders and may take minutes on a busy machine.
std::vector<AutopilotStep> DefaultAutopilotScript();

// A step as one line of text, for the log.
std::string DescribeStep(const AutopilotStep& step);
// What the step waits for, in words ("the main window to show the start
// page"), for the log line of a step that gives up.
std::string DescribeWait(const AutopilotStep& step);
