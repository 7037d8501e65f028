#include "uiframework/controls/date_time.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/uiframework/controls/fields/class_request_recorder.h"
#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/controls/date_time_wnd.h"

using namespace SkinUI;
using skinuitest::ControlWindow;

namespace {

const wchar_t kSkin[] =
    L"<Window><VerticalLayout inset=\"10,10,10,10\"><HorizontalLayout height=\"30\">"
    L"<DateTime name=\"date\" width=\"200\" height=\"30\"/><Control/></HorizontalLayout>"
    L"<Control/></VerticalLayout></Window>";

SYSTEMTIME Date(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0) {
    SYSTEMTIME t = {};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    return t;
}

std::wstring TextOf(CControlUI* control) { return control->GetText().GetData(); }

// A window with the field set to 2024-02-29 13:04:05 and its picker open.
struct OpenField {
    ControlWindow window{kSkin, 260, 80};
    CDateTimeUI* field = nullptr;
    HWND picker = nullptr;

    OpenField() {
        field = window.Find<CDateTimeUI>(L"date");
        field->SetTime(Date(2024, 2, 29, 13, 4, 5));
        window.Click(L"date");
        if (field->GetNativeWindow() != nullptr) picker = field->GetNativeWindow()->GetHWND();
    }
    // A click on the picker's first part, the year.
    void SelectYear() {
        ::SendMessageW(picker, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, 10));
        ::SendMessageW(picker, WM_LBUTTONUP, 0, MAKELPARAM(6, 10));
        skinuitest::PumpMessages();
    }
    void Key(UINT key) {
        ::PostMessageW(picker, WM_KEYDOWN, key, 1);
        ::PostMessageW(picker, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
        skinuitest::PumpMessages();
    }
};

TEST(DateTimeTest, NamesAndText) {
    CDateTimeUI field;
    EXPECT_STREQ(L"DateTimeUI", field.GetClass());
    EXPECT_EQ(&field, field.GetInterface(L"DateTime"));
    EXPECT_EQ(nullptr, field.GetInterface(L"datetime"));
    EXPECT_NE(nullptr, field.GetInterface(L"Label"));
    EXPECT_EQ(static_cast<UINT>(InputSetCursor), field.GetInputFlags());
    // Made with the local time.
    SYSTEMTIME now = {};
    ::GetLocalTime(&now);
    EXPECT_EQ(now.wYear, field.GetTime().wYear);
    EXPECT_EQ(19, field.GetText().GetLength());
    struct Case {
        bool showTime;
        SYSTEMTIME time;
        const wchar_t* text;
    };
    const Case cases[] = {
        {true, Date(2024, 2, 29, 13, 4, 5), L"2024-02-29 13:04:05"},
        {false, Date(2024, 2, 29, 13, 4, 5), L"2024-02-29"},
        {true, Date(999, 12, 1), L" 999-12-01 00:00:00"},
    };
    for (const Case& c : cases) {
        field.SetAttribute(L"ShowTime", c.showTime ? L"TRUE" : L"false");
        field.SetTime(c.time);
        EXPECT_EQ(std::wstring(c.text), TextOf(&field));
    }
    // The format follows "showtime" for a text written from the date.
    field.SetShowTime(true);
    EXPECT_EQ(std::wstring(L" 999-12-01 00:00:00"), TextOf(&field));
    field.SetShowTime(false);
    EXPECT_EQ(std::wstring(L" 999-12-01"), TextOf(&field));
    field.SetAttribute(L"readonly", L"true");
    EXPECT_TRUE(field.IsReadOnly());
}

// A click opens the picker over the field with the field's date; it takes
// the keyboard focus.
TEST(DateTimeTest, TheFocusOpensThePickerOverTheField) {
    skinuitest::Watchdog dog(20000, "date-time open");
    OpenField f;
    ASSERT_NE(nullptr, f.picker);
    EXPECT_TRUE(::IsWindowVisible(f.picker));
    EXPECT_EQ(f.picker, ::GetFocus());
    EXPECT_EQ(DateTimeKeepText, f.field->GetUpdateState());
    const RECT place = f.window.Manager().GetChildRectInClient(f.picker);
    const RECT field = f.field->GetPos();
    EXPECT_TRUE(::EqualRect(&place, &field));
    SYSTEMTIME shown = {};
    ASSERT_EQ(GDT_VALID, ::SendMessageW(f.picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown)));
    EXPECT_EQ(2024, shown.wYear);
    EXPECT_EQ(2, shown.wMonth);
    EXPECT_EQ(29, shown.wDay);
    EXPECT_EQ(13, shown.wHour);
    // Losing the keyboard focus closes it; the text stays.
    ::SetFocus(f.window.Hwnd());
    skinuitest::PumpMessages();
    EXPECT_EQ(nullptr, f.field->GetNativeWindow());
    EXPECT_FALSE(::IsWindow(f.picker));
    EXPECT_EQ(std::wstring(L"2024-02-29 13:04:05"), TextOf(f.field));
}

// A key in the picker changes the date, which the field shows at once;
// Escape puts back the date the picker opened with and closes it.
TEST(DateTimeTest, KeysChangeTheDateAndEscapePutsItBack) {
    skinuitest::Watchdog dog(20000, "date-time keys");
    OpenField f;
    ASSERT_NE(nullptr, f.picker);
    f.SelectYear();
    f.Key(VK_UP);
    EXPECT_EQ(DateTimeFromDate, f.field->GetUpdateState());
    EXPECT_EQ(std::wstring(L"2025-02-28 13:04:05"), TextOf(f.field));
    SYSTEMTIME shown = {};
    ::SendMessageW(f.picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown));
    EXPECT_EQ(0, std::memcmp(&shown, &f.field->GetTime(), sizeof(shown)));
    f.Key(VK_ESCAPE);
    EXPECT_EQ(std::wstring(L"2024-02-29 13:04:05"), TextOf(f.field));
    EXPECT_EQ(nullptr, f.field->GetNativeWindow());
    EXPECT_FALSE(::IsWindow(f.picker));
}

// Opening the calendar keeps the picker; choosing a day closes it and shows
// the day.
TEST(DateTimeTest, TheCalendarStaysOpenUntilADayIsChosen) {
    skinuitest::Watchdog dog(20000, "date-time calendar");
    OpenField f;
    ASSERT_NE(nullptr, f.picker);
    RECT client = {};
    ::GetClientRect(f.picker, &client);
    ::SendMessageW(f.picker, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right - 4, client.bottom / 2));
    ::SendMessageW(f.picker, WM_LBUTTONUP, 0, MAKELPARAM(client.right - 4, client.bottom / 2));
    skinuitest::PumpMessages();
    ASSERT_NE(nullptr, f.field->GetNativeWindow());
    EXPECT_TRUE(f.field->GetNativeWindow()->IsDropDownOpen());
    HWND calendar = reinterpret_cast<HWND>(::SendMessageW(f.picker, DTM_GETMONTHCAL, 0, 0));
    ASSERT_NE(nullptr, calendar);
    // The calendar sends its choice to the picker as a click on a day would.
    SYSTEMTIME day = Date(2024, 2, 12, 13, 4, 5);
    ::SendMessageW(calendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&day));
    NMSELCHANGE choice = {};
    choice.nmhdr.hwndFrom = calendar;
    choice.nmhdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(calendar));
    choice.nmhdr.code = MCN_SELECT;
    choice.stSelStart = day;
    choice.stSelEnd = day;
    ::SendMessageW(f.picker, WM_NOTIFY, choice.nmhdr.idFrom, reinterpret_cast<LPARAM>(&choice));
    skinuitest::PumpMessages();
    EXPECT_EQ(std::wstring(L"2024-02-12 13:04:05"), TextOf(f.field));
    EXPECT_EQ(nullptr, f.field->GetNativeWindow());
}

// A field emptied by the program opens on today's date.
TEST(DateTimeTest, AnEmptyFieldOpensOnToday) {
    skinuitest::Watchdog dog(20000, "date-time today");
    ControlWindow window(kSkin, 260, 80);
    CDateTimeUI* field = window.Find<CDateTimeUI>(L"date");
    field->SetTime(Date(2001, 1, 1));
    field->SetText(L"");
    window.Click(L"date");
    ASSERT_NE(nullptr, field->GetNativeWindow());
    SYSTEMTIME now = {};
    ::GetLocalTime(&now);
    EXPECT_EQ(now.wYear, field->GetTime().wYear);
    EXPECT_EQ(now.wMonth, field->GetTime().wMonth);
    EXPECT_EQ(now.wDay, field->GetTime().wDay);
    // Nothing changed yet: the text stays empty until the picker reports.
    EXPECT_TRUE(field->GetText().IsEmpty());
}

// Hiding the field, or a parent of it, closes the picker, its calendar
// too when that is open; the date it showed stays the field's.
TEST(DateTimeTest, HidingTheFieldOrItsParentClosesThePicker) {
    skinuitest::Watchdog dog(20000, "date time hidden");
    const struct {
        const char* what;
        bool parent;
        bool calendar;
    } cases[] = {{"the parent hidden", true, false},
                 {"the field hidden", false, false},
                 {"the parent hidden with the calendar open", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenField f;
        ASSERT_NE(nullptr, f.picker);
        SYSTEMTIME shown = Date(2031, 7, 14, 9, 30, 0);
        ::SendMessageW(f.picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&shown));
        NMDATETIMECHANGE change = {};
        change.nmhdr.hwndFrom = f.picker;
        change.nmhdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(f.picker));
        change.nmhdr.code = DTN_DATETIMECHANGE;
        change.st = shown;
        ::SendMessageW(f.window.Hwnd(), WM_NOTIFY, change.nmhdr.idFrom, reinterpret_cast<LPARAM>(&change));
        HWND calendar = nullptr;
        if (c.calendar) {
            RECT client = {};
            ::GetClientRect(f.picker, &client);
            ::SendMessageW(f.picker, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right - 4, client.bottom / 2));
            ::SendMessageW(f.picker, WM_LBUTTONUP, 0, MAKELPARAM(client.right - 4, client.bottom / 2));
            skinuitest::PumpMessages();
            ASSERT_NE(nullptr, f.field->GetNativeWindow());
            ASSERT_TRUE(f.field->GetNativeWindow()->IsDropDownOpen());
            calendar = reinterpret_cast<HWND>(::SendMessageW(f.picker, DTM_GETMONTHCAL, 0, 0));
        }
        if (c.parent) {
            f.field->GetParent()->SetVisible(false);
        } else {
            f.field->SetVisible(false);
        }
        skinuitest::PumpMessages();
        EXPECT_EQ(nullptr, f.field->GetNativeWindow());
        EXPECT_FALSE(::IsWindow(f.picker));
        if (calendar != nullptr) {
            EXPECT_FALSE(::IsWindowVisible(calendar));
        }
        EXPECT_EQ(L"2031-07-14 09:30:00", TextOf(f.field));
    }
}

TEST(DateTimeTest, ADisabledFieldOpensNothing) {
    skinuitest::Watchdog dog(20000, "date-time disabled");
    ControlWindow window(kSkin, 260, 80);
    CDateTimeUI* field = window.Find<CDateTimeUI>(L"date");
    field->SetEnabled(false);
    window.Click(L"date");
    EXPECT_EQ(nullptr, field->GetNativeWindow());
    EXPECT_EQ(0u, field->GetInputFlags());
}

// The picker's classes are asked for before the picker is made: Windows
// registers them only on request. When they cannot be had, the field opens
// nothing and keeps its date.
TEST(DateTimeTest, TheFieldAsksForThePickersClasses) {
    skinuitest::Watchdog dog(20000, "date-time classes");
    fieldstest::ClassRequestRecorder classes;
    {
        OpenField f;
        EXPECT_NE(nullptr, f.picker);
        EXPECT_EQ(static_cast<DWORD>(ICC_DATE_CLASSES), classes.Asked());
    }
    classes.Refuse();
    OpenField f;
    EXPECT_EQ(nullptr, f.picker);
    EXPECT_EQ(nullptr, f.field->GetNativeWindow());
    EXPECT_EQ(std::wstring(L"2024-02-29 13:04:05"), TextOf(f.field));
}

}  // namespace
