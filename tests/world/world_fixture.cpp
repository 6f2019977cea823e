/*
 * Defines the shared hook log and recording fakes for the world hooks, plus CTestObj's logged
 * destructor and Tick. Each fake appends a fixed label and the names or values it was given to
 * Log(), so a test can check the order of upward calls.
 */
#include "world_fixture.h"

namespace wtest {

// A single function-local log that every fake writes to; WorldTest::SetUp clears it.
HookLog& Log() {
    static HookLog log;
    return log;
}

CTestObj::~CTestObj() { Log().Add("delete " + m_Name); }

int CTestObj::Tick() {
    Log().Add("tick " + m_Name);
    // Always reports 1 after logging the tick.
    return 1;
}

void InstallFakeHooks() {
    g_WorldHooks.requestRun = [](CScene*) { Log().Add("requestRun"); };
    // Always returns 7, and reads subject->m_Name, so callers must pass a non-null subject.
    g_WorldHooks.executeActions = [](CScene*, const char* text, CGameObj* subject) {
        Log().Add(std::string("actions ") + text + " " + subject->m_Name);
        return 7;
    };
    g_WorldHooks.roleUpdate = [](CGameObj* o) { Log().Add("op11 " + o->m_Name); };
    g_WorldHooks.roleClientStep = [](CGameObj* o) { Log().Add("op47 " + o->m_Name); };
    g_WorldHooks.magicUpdate = [](CGameObj* o) { Log().Add("op18 " + o->m_Name); };
    g_WorldHooks.magicClientStep = [](CGameObj* o) { Log().Add("op19 " + o->m_Name); };
    g_WorldHooks.updateClientSlots = [] { Log().Add("clientSlots"); };
    g_WorldHooks.updateTalkId = [](CGameObj* o) { Log().Add("talk " + o->m_Name); };
    g_WorldHooks.roleEnterCell = [](CGameObj* o, int mode) {
        Log().Add("enter " + o->m_Name + " " + std::to_string(mode));
    };
    g_WorldHooks.roleSetAppearance = [](CGameObj* o, const char* spriteSet) {
        // A null sprite set is logged as "(null)", so the log line is built either way.
        Log().Add("op26 " + std::to_string(o->m_Kind) + " " + (spriteSet ? spriteSet : "(null)"));
    };
}

} // namespace wtest
