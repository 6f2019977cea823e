/*
 * Holds the generator state, a draw counter and an optional script in file-scope globals that
 * every function here shares. Rand counts each draw first, hands out the next script value while
 * one remains, reports a draw past the end, then steps the linear congruential state; SkipRand
 * reaches the same state arithmetically.
 */
#include "platform/random.h"

#include "platform/debug.h"

namespace plat {

namespace {
uint32_t g_state = 1;
uint64_t g_draws = 0;
std::vector<int> g_script;
size_t g_scriptAt = 0;
bool g_scripted = false;
int g_overruns = 0;
RandOverrunHandler g_overrunHandler = nullptr;
} // namespace

void SRand(uint32_t seed) { g_state = seed; }

int Rand() {
    ++g_draws;
    if (g_scripted) {
        // Script values are masked and the state is left alone: 40000 comes out as 40000 & 32767 =
        // 7232.
        if (g_scriptAt < g_script.size()) return g_script[g_scriptAt++] & kRandMax;
        ++g_overruns;
        DebugPrintf("rand: draw %llu is past the end of a script of %zu values\n",
                    static_cast<unsigned long long>(g_draws), g_script.size());
        if (g_overrunHandler) g_overrunHandler(g_draws);
    }
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFF);
}

uint32_t RandState() { return g_state; }

void SkipRand(uint64_t n) {
    // Scripted draws and their overruns stay exact, one at a time; only the
    // generator's own draws jump.
    while (n > 0 && g_scripted) {
        Rand();
        --n;
    }
    g_draws += n;
    // n steps of x -> a x + c compose to x -> A x + C, found by squaring.
    uint32_t a = 214013u, c = 2531011u, accA = 1, accC = 0;
    for (; n; n >>= 1) {
        if (n & 1) {
            accA *= a;
            accC = accC * a + c;
        }
        // Uses the old a, so it must come before the squaring. For n = 2 the first pass gives a²
        // and c(a + 1), and the second sets accA = a² and accC = a c + c, which is two steps of x
        // -> a x + c.
        c *= a + 1;
        a *= a;
    }
    g_state = accA * g_state + accC;
}

uint64_t RandDrawCount() { return g_draws; }

void ResetRandDrawCount() { g_draws = 0; }

void ScriptRand(const std::vector<int>& values) {
    g_script = values;
    g_scriptAt = 0;
    g_scripted = !values.empty();
    g_overruns = 0;
}

size_t ScriptedRandLeft() { return g_scripted ? g_script.size() - g_scriptAt : 0; }

int IsRandScripted() { return g_scripted ? 1 : 0; }

void SetRandOverrunHandler(RandOverrunHandler handler) { g_overrunHandler = handler; }

int RandOverruns() { return g_overruns; }

void ResetRand() {
    g_state = 1;
    g_draws = 0;
    g_script.clear();
    g_scriptAt = 0;
    g_scripted = false;
    g_overruns = 0;
    g_overrunHandler = nullptr;
}

} // namespace plat
