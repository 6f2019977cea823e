#pragma once
// The game's message loop in small, for window and timeline tests.
#include <gtest/gtest.h>

#include "platform/window.h"

namespace vtest {

// Pumps until the queue is empty, dispatching like the game's loop.
inline void DrainMessages() {
    plat::Msg msg;
    while (plat::PeekMessage(&msg)) {
        ASSERT_TRUE(plat::GetMessage(&msg));
        plat::TranslateMessage(msg);
        plat::DispatchMessage(msg);
    }
}

} // namespace vtest
