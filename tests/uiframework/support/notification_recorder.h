#pragma once
// Records what a scripted input produces, events and notifications alike,
// as (what, sender, wParam, lParam) entries, and compares the whole sequence
// with the expected table in one assertion that prints the actual sequence.
#include <string>
#include <vector>

#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/listener_interfaces.h"

namespace skinuitest {

// The lParam is always recorded but compared only where an entry asks for it
// (WithLParam), so tables of (what, sender, wParam) keep their meaning.
struct TRecord {
    std::wstring what;    // "event 13", "notify click", or a test's own mark
    std::wstring sender;  // the sender's name, "(null)" when none
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool matchLParam = false;

    static TRecord WithLParam(const std::wstring& what, const std::wstring& sender, WPARAM wParam, LPARAM lParam) {
        return {what, sender, wParam, lParam, true};
    }
    bool operator==(const TRecord& other) const {
        if (what != other.what || sender != other.sender || wParam != other.wParam) return false;
        return !(matchLParam || other.matchLParam) || lParam == other.lParam;
    }
};

class Recorder : public SkinUI::INotifyUI {
public:
    void Notify(SkinUI::TNotifyMsg& msg) override;
    void RecordEvent(const SkinUI::TControlEvent& event, const wchar_t* receiver);
    void Mark(const std::wstring& what, const std::wstring& sender = L"", WPARAM wParam = 0, LPARAM lParam = 0);
    void Clear() { m_records.clear(); }
    const std::vector<TRecord>& Records() const { return m_records; }
    // Empty when the records equal the table; otherwise both, one per line.
    std::string Compare(const std::vector<TRecord>& expected) const;

private:
    std::vector<TRecord> m_records;
};

// A control that records every event it receives and then handles it as the
// base does. Input flags and class name are the test's to choose.
class RecordingControl : public SkinUI::CControlUI {
public:
    RecordingControl(Recorder& recorder, const wchar_t* name, UINT inputFlags = 0, const wchar_t* className = nullptr);
    UINT GetInputFlags() override { return m_inputFlags; }
    const wchar_t* GetClass() const override;
    void DispatchEvent(SkinUI::TControlEvent& event) override;
    bool Activate() override;

private:
    Recorder& m_recorder;
    UINT m_inputFlags;
    const wchar_t* m_className;
};

}  // namespace skinuitest

#define EXPECT_RECORDS(recorder, ...)                                        \
    do {                                                                     \
        const std::string mismatch = (recorder).Compare(__VA_ARGS__);        \
        EXPECT_TRUE(mismatch.empty()) << mismatch;                           \
    } while (0)
