/*
 * Reads the frame loop's clock relative to g_AppClock's base.
 */
#include "app/game_data.h"

#include "core/log.h"
#include "platform/clock.h"

int32_t FrameClockNow() { return static_cast<int32_t>(plat::TimeGetTime() - g_AppClock.m_BaseMs); }
