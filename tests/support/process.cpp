/*
 * Starts and supervises child programs for tests through posix_spawn. ChildEnvironment and
 * WithSilentSound build environments as NAME=value lists. ChildProcess owns one spawned pid, and
 * Wait, Running, Signal and Stop all go through the same reaped_ and status_ fields, so a status
 * is collected only once. RunCommand combines these to run a command, capture its stdout in a
 * temporary file and stop it when its time runs out.
 */
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace vtest {

namespace {

// The text before the first '='; an entry without '=' is its own name.
std::string NameOf(const std::string& assignment) { return assignment.substr(0, assignment.find('=')); }

// Whatever locale the caller runs in (a fresh minimal root has none), the
// programs a test starts read and write UTF-8: xdotool refuses to type a
// Chinese name without it, and SDL's text input follows it.
bool IsLocaleVariable(const std::string& name) {
    return name == "LANG" || name == "LANGUAGE" || name.rfind("LC_", 0) == 0;
}

void SetUtf8Locale(std::vector<std::string>* env) {
    // Every locale variable the caller had is removed, then UTF-8 is forced through both LANG and
    // LC_ALL.
    for (auto it = env->begin(); it != env->end();) it = IsLocaleVariable(NameOf(*it)) ? env->erase(it) : it + 1;
    env->push_back("LANG=C.UTF-8");
    env->push_back("LC_ALL=C.UTF-8");
}

bool Names(const std::vector<std::string>& env, const std::string& name) {
    for (const std::string& x : env)
        if (NameOf(x) == name) return true;
    return false;
}

} // namespace

const std::vector<std::string>& SilentSound() {
    static const std::vector<std::string> silent = {"VANTREL_AUDIO=null", "SDL_AUDIODRIVER=dummy"};
    return silent;
}

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> set = extra;
    for (const std::string& s : SilentSound())
        if (!Names(extra, NameOf(s))) set.push_back(s);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string s = *e;
        // Caller variables starting VANTREL_ or DISPLAY never pass, nor any name that set will
        // supply, so each name appears once.
        if (s.rfind("VANTREL_", 0) == 0 || s.rfind("DISPLAY=", 0) == 0 || Names(set, NameOf(s))) continue;
        env.push_back(s);
    }
    SetUtf8Locale(&env);
    env.insert(env.end(), set.begin(), set.end());
    return env;
}

std::vector<std::string> WithSilentSound(std::vector<std::string> env) {
    // Any existing sound variable is replaced by the silent pair.
    for (auto it = env.begin(); it != env.end();) it = Names(SilentSound(), NameOf(*it)) ? env.erase(it) : it + 1;
    env.insert(env.end(), SilentSound().begin(), SilentSound().end());
    return env;
}

std::string FindOnPath(const std::string& name) {
    // A name containing a slash is used as given if it is executable, with no PATH search.
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    // Without PATH, a fixed default list of folders is searched.
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::istringstream in(dirs);
    std::string dir;
    while (std::getline(in, dir, ':')) {
        if (dir.empty()) continue;
        const std::string full = dir + "/" + name;
        struct stat st {};
        if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(full.c_str(), X_OK) == 0) return full;
    }
    return std::string();
}

ChildProcess::~ChildProcess() {
    // A child that was never reaped is stopped with half a second's grace.
    if (pid_ > 0 && !reaped_) Stop(500);
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& stdoutPath, const std::string& stderrPath, int passFd) {
    // One object holds one child: a second Start while a pid is held fails.
    if (argv.empty() || pid_ > 0) return false;
    const std::string exe = FindOnPath(argv[0]);
    if (exe.empty()) return false;
    // These copies supply the mutable char* arrays posix_spawn takes and stay alive through the
    // call.
    std::vector<std::string> args = argv;
    std::vector<char*> av;
    for (std::string& a : args) av.push_back(a.data());
    av.push_back(nullptr);
    std::vector<std::string> envCopy = env;
    std::vector<char*> ev;
    for (std::string& s : envCopy) ev.push_back(s.data());
    ev.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (!stdoutPath.empty())
        posix_spawn_file_actions_addopen(&fa, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!stderrPath.empty())
        posix_spawn_file_actions_addopen(&fa, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // passFd becomes descriptor 3 in the child.
    if (passFd >= 0) posix_spawn_file_actions_adddup2(&fa, passFd, 3);
    // Its own process group, so a stop reaches whatever it starts.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child's pid its process group id, which Stop's kill(-pid_) targets.
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, exe.c_str(), &fa, &attr, av.data(), ev.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return false;
    pid_ = pid;
    reaped_ = false;
    return true;
}

int ChildProcess::Wait(int timeoutMs) {
    if (pid_ <= 0) return kNotStarted;
    // A negative timeout means no limit: waitpid then blocks instead of polling.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (!reaped_) {
        int status = 0;
        const pid_t r = waitpid(pid_, &status, timeoutMs < 0 ? 0 : WNOHANG);
        if (r == pid_) {
            reaped_ = true;
            status_ = status;
            break;
        }
        // An interrupted wait is retried; any other failure counts as reaped with status -1.
        if (r < 0 && errno != EINTR) {
            reaped_ = true;
            status_ = -1;
            break;
        }
        if (timeoutMs >= 0) {
            if (std::chrono::steady_clock::now() >= deadline) return kTimedOut;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Gives the exit status, or -1 after a signal or a failed wait; once reaped, later calls
    // return the same value without waiting.
    if (status_ == -1) return -1;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

// Wait(0) polls once and yields kTimedOut only while the child has not ended.
bool ChildProcess::Running() { return pid_ > 0 && Wait(0) == kTimedOut; }

void ChildProcess::Signal(int sig) {
    if (pid_ > 0 && !reaped_) kill(pid_, sig);
}

void ChildProcess::Stop(int graceMs) {
    if (pid_ <= 0 || reaped_) return;
    kill(pid_, SIGTERM);
    // SIGTERM goes to the child alone; after the grace period SIGKILL reaches its whole group and
    // the child, then a blocking wait reaps it.
    if (Wait(graceMs) == kTimedOut) {
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        Wait(-1);
    }
}

int RunCommand(const std::vector<std::string>& argv, std::string* out, int timeoutMs,
               const std::vector<std::string>& extraEnv) {
    // In the test run's temporary folder, as every file a test makes.
    std::string tmplText = (std::filesystem::temp_directory_path() / "vantrel-cmd-XXXXXX").string();
    char* tmpl = tmplText.data();
    // mkstemp creates the file to reserve the name; the child reopens it with truncation.
    const int fd = out ? mkstemp(tmpl) : -1;
    if (out && fd < 0) return ChildProcess::kNotStarted;
    if (fd >= 0) close(fd);
    ChildProcess child;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    SetUtf8Locale(&env);
    for (const std::string& x : extraEnv) {
        // Each extra entry replaces every entry of the same name, including the forced locale
        // ones.
        for (auto it = env.begin(); it != env.end();)
            it = NameOf(*it) == NameOf(x) ? env.erase(it) : it + 1;
        env.push_back(x);
    }
    int rc = ChildProcess::kNotStarted;
    if (child.Start(argv, env, out ? tmpl : "/dev/null", "/dev/null")) {
        rc = child.Wait(timeoutMs);
        if (rc == ChildProcess::kTimedOut) child.Stop(200);
    }
    if (out) {
        std::ifstream in(tmpl, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        *out = ss.str();
        // The temporary file is removed even when the start failed.
        std::remove(tmpl);
    }
    return rc;
}

} // namespace vtest
