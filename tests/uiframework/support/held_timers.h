#pragma once
// For test programs whose tests fire every control timer themselves: the
// system's own timer messages are dropped for the whole program (see
// HoldQueuedTimers).
#include <gtest/gtest.h>

#include "tests/uiframework/support/message_pump.h"

namespace skinuitest {

class HeldTimersEnvironment : public ::testing::Environment {
public:
    void SetUp() override { HoldQueuedTimers(true); }
    void TearDown() override { HoldQueuedTimers(false); }
};

inline ::testing::Environment* const g_heldTimers = ::testing::AddGlobalTestEnvironment(new HeldTimersEnvironment);

}  // namespace skinuitest
