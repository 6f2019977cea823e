#pragma once
// Code a test runs in a process of its own. A fork of the test program
// would carry whatever the earlier tests left running (an audio device's
// thread whose lock the child then waits on for ever) and every global they
// left set; instead the test program is started again, fresh, and runs only
// the named body (the programs' main, tests/support/main.cpp, sees to it).
// The parent waits with a time limit and says what the child did.
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace vtest {

// A body returns its result as lines; the parent gets them back in order.
using ChildBody = std::vector<std::string> (*)();

struct ChildBodyRegistration {
    ChildBodyRegistration(const char* name, ChildBody body);
};

// Registers a function `std::vector<std::string> name()` as a child body.
#define VT_CHILD_BODY(name)                                                                                           \
    static std::vector<std::string> name();                                                                           \
    static const ::vtest::ChildBodyRegistration name##_registration(#name, &name);                                    \
    static std::vector<std::string> name()

struct ChildResult {
    std::vector<std::string> lines;  // what the body returned
    // Empty when the child ended with status 0; else what went wrong (over
    // its time, a signal, an exit status) with the end of its stderr.
    std::string failure;
};

// Runs the registered body in a new process of this test program, in the
// current folder, with the caller's environment and the silent sound device
// (process.h); the child is stopped after `timeoutMs`.
ChildResult RunChildBody(const std::string& name, int timeoutMs);

// In the child program: runs the body of that name, its lines to stdout.
// 0 when it ran; 2 for an unknown name.
int RunRegisteredChildBody(const std::string& name);

// The threads of this process now (1: only the calling one). A test that
// forks checks it first: a child of a process with other threads may wait
// for ever on a lock one of them held.
int ThreadCount();

// fork() for a test whose child goes on in this program's state: refused
// (-1, with a test failure naming the count) while another thread runs.
pid_t ForkAlone();

// Waits at most `timeoutMs` for a forked child. One still running then is
// killed and reaped: false, with a test failure naming `what`. The status
// goes to *status.
bool WaitForChild(pid_t pid, int timeoutMs, int* status, const std::string& what);

// Reads exactly n bytes from a pipe within `timeoutMs`; false when it ended
// or the time ran out first.
bool ReadWithin(int fd, void* buf, size_t n, int timeoutMs);

} // namespace vtest
