#pragma once
// Millisecond clock and sleep, injectable so tests run on a fake clock.
#include <cstdint>
#include <string>

namespace plat {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary origin; wraps at 2^32 like the
    // multimedia clock the game was written against.
    virtual uint32_t NowMs() = 0;
    virtual void SleepMs(uint32_t ms) = 0;
};

// Monotonic wall clock.
class RealClock final : public Clock {
public:
    uint32_t NowMs() override;
    void SleepMs(uint32_t ms) override;
};

// Test clock: time moves only when told; SleepMs advances it instead of
// blocking.
class FakeClock final : public Clock {
public:
    explicit FakeClock(uint32_t start = 0) : now_(start) {}
    uint32_t NowMs() override { return now_; }
    void SleepMs(uint32_t ms) override { now_ += ms; }
    void Advance(uint32_t ms) { now_ += ms; }
    void Set(uint32_t ms) { now_ = ms; }

private:
    uint32_t now_;
};

// The real clock that a test can hold (VANTREL_CLOCK_GATE=<file>). It runs
// as the real clock until the file says "hold"; then the game's time stands
// still, "step N" lets it run N more milliseconds at real pace and stand
// again, and "run" lets it go on. A test of the real window reads the screen
// only while the time stands, so what it sees and what it sends never race
// the game's ticks, however slow the machine. Once the game has run all it
// was let run and drawn it, the loop reports "clock held <commands> tick
// <tick>" on the debugger output (ReportClockHeld): the test waits for it.
class GateClock final : public Clock {
public:
    explicit GateClock(std::string nativePath);
    ~GateClock() override;
    GateClock(const GateClock&) = delete;
    GateClock& operator=(const GateClock&) = delete;
    uint32_t NowMs() override;
    void SleepMs(uint32_t ms) override;
    bool Opened() const { return fd_ >= 0; }
    // Commands read so far; true while the time stands at its last step's end.
    uint32_t Commands() const { return commands_; }
    bool StandsStill();

    // The command lines themselves, for tests that feed them directly.
    void Command(const std::string& line);

private:
    uint32_t Real();
    void ReadCommands();
    int fd_ = -1;
    std::string pending_;
    uint32_t commands_ = 0;
    bool held_ = false;
    uint32_t value_ = 0;   // the game's time at the anchor
    uint32_t anchor_ = 0;  // the real time of the anchor
    uint32_t target_ = 0;  // where a held time stops
    uint32_t lastRead_ = 0;
};

// Installs a GateClock on the file VANTREL_CLOCK_GATE names, when it is set
// and no script drives the run; an unreadable file is said on stderr and
// the real clock stays.
void InstallClockGateFromEnvironment();
// The gate's count of commands while its time stands still; -1 while it
// runs, or without a gate.
int64_t ClockHeldAt();
// The loop found nothing due in a pass that began and ended with the time
// standing still after `commands` commands: says so on the debugger output,
// once per count (see GateClock).
void ReportClockHeld(int64_t commands, int64_t tick);

// The process-wide clock. SetClock(nullptr) restores the real clock; the
// caller keeps ownership of what it installs.
Clock& GetClock();
void SetClock(Clock* clock);

// True while the process clock runs on real time: the real one, or a gate
// (whose held time still waits in real time).
bool ClockIsReal();

// Shorthands for GetClock().NowMs() / SleepMs().
uint32_t TimeGetTime();
void SleepMs(uint32_t ms);

// Timer period range in milliseconds, as the multimedia timer reports it.
struct TimerCaps {
    uint32_t periodMin;
    uint32_t periodMax;
};
TimerCaps GetTimerCaps();

// Calendar time: seconds since 1970 and the local date and time of that
// moment. Save games stamp it; tests set it so file bytes do not depend on
// when they run.
struct WallTime {
    uint32_t seconds = 0;
    int32_t year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
WallTime GetWallTime();
// A fixed time for every later GetWallTime; null returns to the real one.
void SetWallTime(const WallTime* fixed);

} // namespace plat
