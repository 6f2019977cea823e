/*
 * Supplies the process clock through a swappable Clock pointer: the real steady clock by default,
 * one a test passes to SetClock, or a GateClock steered by lines read from the file named in
 * VANTREL_CLOCK_GATE. GateClock reports value_ plus the real milliseconds since anchor_. Each
 * command first folds elapsed time into value_ and re-anchors: "hold" freezes time, "run" frees
 * it, and "step N" extends the hold target by N ms. ClockHeldAt and ReportClockHeld log each hold
 * once it stands still. Wall-clock time is read separately and can be fixed for tests.
 */
#include "platform/clock.h"

#include "platform/debug.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace plat {

uint32_t RealClock::NowMs() {
    using namespace std::chrono;
    // Truncated to 32 bits, so it wraps roughly every 49.7 days; callers compare unsigned
    // differences, which stay right across the wrap.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void RealClock::SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

namespace {
RealClock g_realClock;
Clock* g_clock = &g_realClock;
} // namespace

Clock& GetClock() { return *g_clock; }
// Null puts the real clock back.
void SetClock(Clock* clock) { g_clock = clock ? clock : &g_realClock; }

namespace {
GateClock* g_gate = nullptr;
int64_t g_gateReported = -1;
} // namespace

// A gate counts as real because, while running, it advances with real time.
bool ClockIsReal() { return g_clock == &g_realClock || (g_gate && g_clock == g_gate); }

GateClock::GateClock(std::string nativePath) {
    // Nonblocking, so reading with nothing written returns at once instead of stalling whoever
    // asked the time.
    fd_ = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    anchor_ = lastRead_ = Real();
    value_ = anchor_;
}

GateClock::~GateClock() {
    if (fd_ >= 0) ::close(fd_);
}

uint32_t GateClock::Real() { return g_realClock.NowMs(); }

void GateClock::ReadCommands() {
    if (fd_ < 0) return;
    // The file is read at most every 2 ms: the loop asks the time often.
    const uint32_t real = Real();
    // Unsigned subtraction keeps this right across a wrap of the real clock.
    if (real - lastRead_ < 2) return;
    lastRead_ = real;
    char buf[256];
    for (;;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) break;
        pending_.append(buf, static_cast<size_t>(n));
    }
    // A line without its newline stays in pending_ until the rest arrives.
    for (size_t nl = pending_.find('\n'); nl != std::string::npos; nl = pending_.find('\n')) {
        const std::string line = pending_.substr(0, nl);
        pending_.erase(0, nl + 1);
        Command(line);
    }
}

void GateClock::Command(const std::string& line) {
    const uint32_t real = Real();
    // The time as it stands now becomes the new anchor.
    uint32_t now = value_ + (real - anchor_);
    // Signed difference: a time 5 ms past the target gives 5 > 0 and is clamped back to the
    // target.
    if (held_ && static_cast<int32_t>(now - target_) > 0) now = target_;
    value_ = now;
    anchor_ = real;
    unsigned long ms = 0;
    if (line == "hold") {
        held_ = true;
        target_ = now;
    } else if (line == "run") {
        held_ = false;
    } else if (std::sscanf(line.c_str(), "step %lu", &ms) == 1 && ms <= 600000) {
        if (!held_) {
            held_ = true;
            target_ = now;
        }
        target_ += static_cast<uint32_t>(ms);
    } else {
        std::fprintf(stderr, "vantrel: clock gate: unknown command \"%s\"\n", line.c_str());
        // Rejected lines are not counted.
        return;
    }
    // The count of accepted commands identifies the current hold for ClockHeldAt.
    ++commands_;
}

uint32_t GateClock::NowMs() {
    ReadCommands();
    const uint32_t now = value_ + (Real() - anchor_);
    if (held_ && static_cast<int32_t>(now - target_) > 0) return target_;
    return now;
}

// True only after time has actually reached the target, not while a step is still running.
bool GateClock::StandsStill() { return held_ && NowMs() == target_; }

// Sleeping always takes real time, even while the gate holds.
void GateClock::SleepMs(uint32_t ms) { g_realClock.SleepMs(ms); }

void InstallClockGateFromEnvironment() {
    const char* path = std::getenv("VANTREL_CLOCK_GATE");
    // Only the first successful call installs anything; the static gate lives for the whole
    // process.
    if (!path || !*path || g_gate) return;
    static GateClock gate{std::string(path)};
    if (!gate.Opened()) {
        std::fprintf(stderr, "vantrel: cannot read the clock gate %s; the clock runs free\n", path);
        return;
    }
    g_gate = &gate;
    SetClock(&gate);
}

int64_t ClockHeldAt() {
    if (!g_gate || g_clock != g_gate || !g_gate->StandsStill()) return -1;
    return g_gate->Commands();
}

void ReportClockHeld(int64_t commands, int64_t tick) {
    // Each hold is logged at most once, and only while the clock is still held at that same
    // command count.
    if (commands < 0 || ClockHeldAt() != commands || g_gateReported == commands) return;
    g_gateReported = commands;
    DebugPrintf("clock held %lld tick %lld\n", static_cast<long long>(commands), static_cast<long long>(tick));
}

uint32_t TimeGetTime() { return g_clock->NowMs(); }
void SleepMs(uint32_t ms) { g_clock->SleepMs(ms); }

// The steady clock has no coarser period to report; these are the figures a
// typical multimedia timer gives, which the game's resolution rule expects.
TimerCaps GetTimerCaps() { return TimerCaps{1, 1000000}; }

} // namespace plat

namespace plat {

namespace {
bool g_WallFixed = false;
WallTime g_FixedWall;
} // namespace

WallTime GetWallTime() {
    if (g_WallFixed) return g_FixedWall;
    const time_t now = std::time(nullptr);
    WallTime w;
    w.seconds = static_cast<uint32_t>(now);
    struct tm t {};
    // If conversion fails, the calendar fields keep their defaults; seconds is still set.
    if (localtime_r(&now, &t)) {
        w.year = t.tm_year + 1900;
        w.month = t.tm_mon + 1;
        w.day = t.tm_mday;
        w.hour = t.tm_hour;
        w.minute = t.tm_min;
        w.second = t.tm_sec;
    }
    return w;
}

void SetWallTime(const WallTime* fixed) {
    g_WallFixed = fixed != nullptr;
    if (fixed) g_FixedWall = *fixed;
}

} // namespace plat
