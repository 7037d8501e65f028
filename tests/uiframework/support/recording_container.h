#pragma once
// A minimal recording container for the paint manager's tests: unlike the
// framework's containers it places nothing by itself (tests set positions)
// and records the events it receives; it owns its children, hands its
// manager down and searches itself and its children in the order the search
// flags ask for.
#include <vector>

#include "tests/uiframework/support/notification_recorder.h"

namespace skinuitest {

class RecordingContainer : public RecordingControl {
public:
    RecordingContainer(Recorder& recorder, const wchar_t* name) : RecordingControl(recorder, name) {}
    ~RecordingContainer() override;
    // Takes ownership; returns the child.
    SkinUI::CControlUI* Add(SkinUI::CControlUI* child);
    void SetManager(SkinUI::CPaintManagerUI* manager, SkinUI::CControlUI* parent, bool init = true) override;
    SkinUI::CControlUI* FindControl(SkinUI::FindControlProc proc, void* data, UINT flags) override;
    bool PaintContent(HDC hDC, const RECT& rcPaint, SkinUI::CControlUI* stopControl) override;

private:
    std::vector<SkinUI::CControlUI*> m_children;
};

}  // namespace skinuitest
