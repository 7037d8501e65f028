/*
 * Collects events, notifications and a test's own marks in one list, so that their order relative
 * to each other can be checked too. RecordingControl feeds the list from its overrides and then
 * lets the base class act. Compare returns text rather than a bool, so a failed assertion can show
 * both sequences.
 */
#include "tests/uiframework/support/notification_recorder.h"

namespace skinuitest {

namespace {

std::string Narrow(const std::wstring& text) {
    std::string out;
    // Characters outside ASCII print as '?', so two entries that differ only in such characters
    // look alike in the output although they compare as different.
    for (wchar_t ch : text) out += ch < 0x80 ? static_cast<char>(ch) : '?';
    return out;
}

std::string Lines(const std::vector<TRecord>& records) {
    std::string out;
    for (const TRecord& r : records)
        out += "  " + Narrow(r.what) + " | " + Narrow(r.sender) + " | " +
               std::to_string(static_cast<unsigned long long>(r.wParam)) + " | " +
               std::to_string(static_cast<long long>(r.lParam)) + "\n";
    return out;
}

}  // namespace

void Recorder::Notify(SkinUI::TNotifyMsg& msg) {
    // A type of "click" is stored as "notify click", which keeps it apart from events and marks in
    // the same list.
    m_records.push_back({std::wstring(L"notify ") + msg.type.GetData(),
                         msg.sender ? std::wstring(msg.sender->GetName().GetData()) : std::wstring(L"(null)"),
                         msg.wParam, msg.lParam});
}

void Recorder::RecordEvent(const SkinUI::TControlEvent& event, const wchar_t* receiver) {
    m_records.push_back({L"event " + std::to_wstring(event.type), receiver, event.wParam, event.lParam});
}

void Recorder::Mark(const std::wstring& what, const std::wstring& sender, WPARAM wParam, LPARAM lParam) {
    m_records.push_back({what, sender, wParam, lParam});
}

std::string Recorder::Compare(const std::vector<TRecord>& expected) const {
    // This uses TRecord's own equality, so lParam counts only where an entry asks for it, whereas
    // the printed lines show it for every record.
    if (expected == m_records) return std::string();
    return "expected:\n" + Lines(expected) + "actual:\n" + Lines(m_records);
}

RecordingControl::RecordingControl(Recorder& recorder, const wchar_t* name, UINT inputFlags, const wchar_t* className)
    : m_recorder(recorder), m_inputFlags(inputFlags), m_className(className) {
    SetName(name);
}

const wchar_t* RecordingControl::GetClass() const { return m_className ? m_className : CControlUI::GetClass(); }

void RecordingControl::DispatchEvent(SkinUI::TControlEvent& event) {
    // Recording comes before handling, so whatever the base class triggers, such as a
    // notification, appears after the event that caused it.
    m_recorder.RecordEvent(event, GetName().GetData());
    CControlUI::DispatchEvent(event);
}

bool RecordingControl::Activate() {
    m_recorder.Mark(L"activate", GetName().GetData());
    return CControlUI::Activate();
}

}  // namespace skinuitest
