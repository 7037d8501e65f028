#pragma once
// While it lives, the common-control classes a field asks for are recorded
// (and registered by the system as usual, unless the test refuses them).
#include <windows.h>
#include <commctrl.h>

#include "uiframework/controls/control_classes.h"

namespace fieldstest {

class ClassRequestRecorder {
public:
    ClassRequestRecorder() : m_previous(SkinUI::SetControlClassRegistrar(&Record)) {
        s_asked = 0;
        s_refuse = false;
    }
    ~ClassRequestRecorder() { SkinUI::SetControlClassRegistrar(m_previous); }
    ClassRequestRecorder(const ClassRequestRecorder&) = delete;
    ClassRequestRecorder& operator=(const ClassRequestRecorder&) = delete;

    DWORD Asked() const { return s_asked; }
    void Refuse() { s_refuse = true; }

private:
    static bool Record(DWORD classes) {
        s_asked |= classes;
        if (s_refuse) return false;
        INITCOMMONCONTROLSEX request = {sizeof(request), classes};
        return ::InitCommonControlsEx(&request) != FALSE;
    }

    static inline DWORD s_asked = 0;
    static inline bool s_refuse = false;
    SkinUI::ControlClassRegistrar m_previous;
};

}  // namespace fieldstest
