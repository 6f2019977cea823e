/*
 * Runs named test bodies in a fresh copy of this executable and guards raw fork, wait and read
 * with deadlines. Bodies register by name into one map. RunChildBody starts the executable with
 * "--vt-child-body" and the name, passing the current environment through WithSilentSound and
 * sending stdout and stderr to files in the working directory. It then waits, gathers the stdout
 * lines and, on failure, appends the end of stderr. RunRegisteredChildBody is the child's side: it
 * prints each line the body returns.
 */
#include "child.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "play.h"
#include "process.h"

extern char** environ;

namespace fs = std::filesystem;

namespace vtest {

namespace {

// A function-local static is built on first use, so registrations made from static initialisers in
// other files find the map ready whatever the initialisation order.
std::map<std::string, ChildBody>& Bodies() {
    static std::map<std::string, ChildBody> bodies;
    return bodies;
}

// The last `count` lines of a text (all of it when it has fewer).
std::string LastLines(const std::string& text, int count) {
    size_t at = text.size();
    // A trailing newline is stepped over so it does not count as an empty last line: "a\nb\nc\n"
    // with count 2 walks back to the newline at index 1 and returns "b\nc\n".
    if (at > 0 && text[at - 1] == '\n') --at;
    for (int n = 0; n < count; ++n) {
        const size_t nl = at == 0 ? std::string::npos : text.rfind('\n', at - 1);
        if (nl == std::string::npos) return text;
        at = nl;
    }
    return text.substr(at + 1);
}

} // namespace

// A later registration under the same name replaces the earlier body.
ChildBodyRegistration::ChildBodyRegistration(const char* name, ChildBody body) { Bodies()[name] = body; }

int RunRegisteredChildBody(const std::string& name) {
    const auto it = Bodies().find(name);
    if (it == Bodies().end()) {
        std::fprintf(stderr, "no child body named %s\n", name.c_str());
        return 2;
    }
    for (const std::string& line : it->second()) std::printf("%s\n", line.c_str());
    // Flushed before returning so every line reaches the output file even if the process then ends
    // without normal cleanup.
    std::fflush(stdout);
    return 0;
}

ChildResult RunChildBody(const std::string& name, int timeoutMs) {
    ChildResult result;
    std::error_code ec;
    // A failed lookup leaves ec set, which the start check below treats as a failed start.
    const std::string self = fs::read_symlink("/proc/self/exe", ec).string();
    const std::string out = (fs::current_path() / ("child-" + name + ".out")).string();
    const std::string err = (fs::current_path() / ("child-" + name + ".err")).string();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    ChildProcess child;
    if (ec || !child.Start({self, "--vt-child-body", name}, WithSilentSound(env), out, err)) {
        result.failure = "the child " + name + " did not start";
        return result;
    }
    const int rc = child.Wait(timeoutMs);
    if (rc == ChildProcess::kTimedOut) {
        // A child that overran is stopped before its output files are read and removed.
        child.Stop(1000);
        result.failure = "the child " + name + " still ran after " + std::to_string(timeoutMs / 1000) + " s";
    } else if (rc != 0) {
        result.failure = "the child " + name + (rc < 0 ? " ended by a signal" : " exited with " + std::to_string(rc));
    }
    std::istringstream lines(ReadWholeFile(out));
    for (std::string line; std::getline(lines, line);) result.lines.push_back(line);
    // Only the last 20 lines of stderr are kept, and only when the run failed.
    if (!result.failure.empty()) result.failure += "; the end of its stderr:\n" + LastLines(ReadWholeFile(err), 20);
    fs::remove(out, ec);
    fs::remove(err, ec);
    return result;
}

int ThreadCount() {
    std::error_code ec;
    int n = 0;
    // On an iteration error the loop stops and the count so far is returned, 0 if the directory
    // cannot be opened.
    for (auto it = fs::directory_iterator("/proc/self/task", ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

pid_t ForkAlone() {
    const int threads = ThreadCount();
    if (threads != 1) {
        ADD_FAILURE() << "no fork while " << threads - 1 << " other thread(s) of this process run";
        return -1;
    }
    // All stdio streams are flushed so buffered output is not written twice, once by each process.
    std::fflush(nullptr);
    return fork();
}

bool WaitForChild(pid_t pid, int timeoutMs, int* status, const std::string& what) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const pid_t r = waitpid(pid, status, WNOHANG);
        if (r == pid) return true;
        // EINTR is retried; a result of 0 means the child still runs, so the loop polls every 2 ms
        // until the deadline.
        if (r < 0 && errno != EINTR) {
            ADD_FAILURE() << what << ": no such child";
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(pid, SIGKILL);
    // After the kill, the blocking wait reaps the child so no zombie is left.
    waitpid(pid, status, 0);
    ADD_FAILURE() << what << ": the child still ran after " << timeoutMs << " ms and was killed";
    return false;
}

bool ReadWithin(int fd, void* buf, size_t n, int timeoutMs) {
    auto* p = static_cast<char*>(buf);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (n > 0) {
        // The remaining time is recomputed on each pass, so retries and short reads never stretch
        // the total wait past timeoutMs.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd pfd{fd, POLLIN, 0};
        const int ready = poll(&pfd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t got = read(fd, p, n);
        if (got < 0 && errno == EINTR) continue;
        // End of file before n bytes counts as failure; bytes already read stay consumed.
        if (got <= 0) return false;
        p += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

} // namespace vtest
