// One server step of a crowded scene: the crowd fixture (128 x 128 cells,
// four monster camps of AI kinds 1, 20, 30 and 31 round the hero, patrols,
// wanderers, followers, packs of four and a repeating scene script; see
// datagen/fixture_crowd.h) in the scenario runner, seeded. A tick is one
// frame step of the game host: the server step (calendar, commands, the
// scene's `CScene::Tick` with its trigger run) and the client pass.
//
// 500 warm-up ticks, then 3000 timed ones (VANTREL_ROLE_TICKS shortens
// them, for a run under callgrind). Counters: mean, median and p99 in ms of
// the thread's CPU clock (a busy machine's preemptions stay out), the wall
// clock's mean and p99 beside them; live, alerted, moving and busy (alerted
// or moving) roles at the end. Each size runs three ways (walk:N): 0 the role
// finders walking every cell of their spiral (the tick before the occupancy
// bits), 1 the spiral skipping by the occupancy bits on every search (the
// tick before the kept walks of standing roles), 2 as the game runs.
// The run fails when fewer than 90% of the roles live or fewer than half
// are busy. The budget is 1 ms p99 for 500 roles and 2 ms mean for 2000 on
// one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <numeric>
#include <string>
#include <ctime>
#include <vector>

#include "scenario/crowd.h"
#include "world/map/grid_search.h"
#include "world/map/line_walk.h"

namespace bench_role_tick {

using Clock = std::chrono::steady_clock;

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

int TickCount() {
    const char* env = std::getenv("VANTREL_ROLE_TICKS");
    const int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : 3000;
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct TickTimes {
    std::vector<double> cpu, wall;
};

// The timed ticks, apart so that a profile can pick them out.
[[gnu::noinline]] void TimedTicks(scenario::CScenario& run, int ticks, TickTimes& ms) {
    for (int i = 0; i < ticks; ++i) {
        const double c0 = ThreadCpuMs();
        const auto t0 = Clock::now();
        run.Tick(1);
        const auto t1 = Clock::now();
        ms.cpu.push_back(ThreadCpuMs() - c0);
        ms.wall.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
}

// The timed run of `roles` roles: 500 warm-up ticks, then `ticks` timed
// ones into *ms. False when the crowd does not start.
bool RunCrowd(int roles, int ticks, TickTimes* ms, scenario::CrowdCounts* counts) {
    scenario::CScenario run;
    if (!scenario::StartCrowd(run, roles, 60)) return false;
    run.Tick(500);
    ms->cpu.reserve(size_t(ticks));
    ms->wall.reserve(size_t(ticks));
    TimedTicks(run, ticks, *ms);
    *counts = scenario::CountCrowd(run);
    return true;
}

std::string CheckCrowd(int roles, const scenario::CrowdCounts& c) {
    if (c.live * 10 >= roles * 9 && c.busy * 2 >= c.live) return "";
    return "too few live or busy roles: live " + std::to_string(c.live) + ", busy " + std::to_string(c.busy) +
           " (alerted " + std::to_string(c.alerted) + ", moving " + std::to_string(c.moving) + ") of " +
           std::to_string(roles);
}

void BM_RoleTick(benchmark::State& state) {
    const int roles = static_cast<int>(state.range(0));
    // The same run with the older searches, for side-by-side figures.
    g_SpiralCellByCell = state.range(1) == 0;
    g_NearRoleWalkCache = state.range(1) >= 2;
    TickTimes ms;
    scenario::CrowdCounts c;
    for (auto _ : state) {
        ms = {};
        if (!RunCrowd(roles, TickCount(), &ms, &c)) {
            state.SkipWithError("the crowd does not start");
            return;
        }
        state.SetIterationTime(std::accumulate(ms.cpu.begin(), ms.cpu.end(), 0.0) / 1000.0);
    }
    g_SpiralCellByCell = false;
    g_NearRoleWalkCache = true;
    const double n = static_cast<double>(ms.cpu.size());
    state.counters["mean_ms"] = std::accumulate(ms.cpu.begin(), ms.cpu.end(), 0.0) / n;
    state.counters["median_ms"] = Percentile(ms.cpu, 0.5);
    state.counters["p99_ms"] = Percentile(ms.cpu, 0.99);
    state.counters["wall_mean_ms"] = std::accumulate(ms.wall.begin(), ms.wall.end(), 0.0) / n;
    state.counters["wall_p99_ms"] = Percentile(ms.wall, 0.99);
    state.counters["live"] = c.live;
    state.counters["alerted"] = c.alerted;
    state.counters["moving"] = c.moving;
    state.counters["busy"] = c.busy;
    if (const std::string e = CheckCrowd(roles, c); !e.empty()) state.SkipWithError(e.c_str());
}
BENCHMARK(BM_RoleTick)
    ->ArgsProduct({{100, 500, 1000, 2000}, {0, 1, 2}})
    ->ArgNames({"roles", "walk"})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace bench_role_tick
