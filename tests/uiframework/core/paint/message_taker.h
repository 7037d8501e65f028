#pragma once
// A message filter that takes one message and answers it with a fixed
// result; every other message passes on.
#include <windows.h>

#include "uiframework/core/paint/listener_interfaces.h"

namespace skinuitest {

class CMessageTaker : public SkinUI::IMessageFilterUI {
public:
    explicit CMessageTaker(UINT take, LRESULT answer = 0) : m_take(take), m_answer(answer) {}
    LRESULT MessageHandler(UINT message, WPARAM, LPARAM, bool& handled) override {
        handled = message == m_take;
        return m_answer;
    }

private:
    UINT m_take;
    LRESULT m_answer;
};

}  // namespace skinuitest
