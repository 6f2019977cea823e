// The roles' upward calls: notices and message lines reach the debugger
// output with or without a panel, and the world's hooks when set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/debug.h"
#include "roles/role_hooks.h"
#include "support/kept.h"
#include "world/scene/world_hooks.h"

namespace {

// What the world hooks received, in order; a plain global because the hooks are captureless
// lambdas.
std::vector<std::string> g_Shown;

class RoleHooksTest : public ::testing::Test {
protected:
    // Both hook tables are emptied and the capture cleared, so no hook set by start-up or by
    // another test fires here.
    void SetUp() override {
        g_WorldHooks = CWorldHooks{};
        g_RoleHooks = CRoleHooks{};
        g_Shown.clear();
        plat::ClearDebugCapture();
    }
    static std::vector<std::string> Captured() { return plat::DebugCaptured(); }
    vtest::Kept<g_WorldHooks, g_RoleHooks> m_Hooks;
};

TEST_F(RoleHooksTest, NoticesAndLinesReachTheDebuggerOutputWithoutAnyHook) {
    // "任务完成" (GBK): the bytes pass untouched.
    const std::string gbk = "\xc8\xce\xce\xf1\xcd\xea\xb3\xc9";
    RoleNotice(gbk.c_str());
    EXPECT_EQ(RoleMessageLine("Gold +5", 100, 60), 0);
    // Null text shows nothing and, like a line with no hook, returns 0.
    RoleNotice(nullptr);
    EXPECT_EQ(RoleMessageLine(nullptr, 0, 0), 0);
    // Only the two calls with text reach the debugger output, each under its own prefix and ending
    // in a newline.
    EXPECT_EQ(Captured(), (std::vector<std::string>{"notice: " + gbk + "\n", "message: Gold +5\n"}));
}

TEST_F(RoleHooksTest, NoticesAndLinesGoThroughTheWorldsHooksToo) {
    // Captureless lambdas, so they convert to the hooks' function pointer types.
    g_WorldHooks.showNotice = [](const char* text) { g_Shown.push_back(std::string("notice ") + text); };
    g_WorldHooks.addFloatingLine = [](const char* text, int32_t x, int32_t y) {
        g_Shown.push_back(std::string("line ") + text + " " + std::to_string(x) + "," + std::to_string(y));
        return 1;
    };
    RoleNotice("Saved");
    // With the hook set, RoleMessageLine returns what the hook returns.
    EXPECT_EQ(RoleMessageLine("Hit", 10, -25), 1);
    EXPECT_EQ(g_Shown, (std::vector<std::string>{"notice Saved", "line Hit 10,-25"}));
    // The debugger output is still written with the hooks set.
    EXPECT_EQ(Captured(), (std::vector<std::string>{"notice: Saved\n", "message: Hit\n"}));
}

} // namespace
