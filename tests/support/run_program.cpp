/*
 * Runs `exe` as a child with ChildEnvironment(extraEnv), waits at most kHangGuardMs, and returns
 * its status, or -2 when it cannot start.
 */
#include "run_program.h"

#include "process.h"

namespace vtest {

int RunProgram(const std::string& exe, const std::vector<std::string>& extraEnv, const std::string& stderrPath) {
    ChildProcess child;
    if (!child.Start({exe}, ChildEnvironment(extraEnv), "", stderrPath)) return -2;
    return child.Wait(kHangGuardMs);
}

} // namespace vtest
