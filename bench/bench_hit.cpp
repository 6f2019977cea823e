// The hit resolution rate: one skill's magic object striking one role, with
// ice damage by level, a side effect that lands on every second hit and
// stagger, alone (`CRole::ResolveHit`) and through the magic object's
// contact test (`CMagic::CanHit`: line of sight, camp and height, the
// role's hit handler, the hit list and list 1). The struck role never
// dies: its HP is put back before each hit.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/define_values.h"
#include "core/txt_table.h"
#include "datagen/fixture_game.h"
#include "datagen/table_writer.h"
#include "platform/random.h"
#include "roles/ai/ai_role.h"
#include "roles/magic/magic.h"
#include "roles/role/role.h"
#include "roles/role/role_world_hooks.h"
#include "roles/tables/skill_table.h"
#include "world/map/map_grid.h"
#include "world/objects/handle_table.h"
#include "world/objects/obj_mng.h"
#include "world/scene/world_globals.h"
#include "world/scene/world_hooks.h"

namespace bench_hit {

// Returns fixed values from both overridden methods, 40 and 10.0, in place of whatever the base
// role would compute, so every hit starts from the same inputs.
class CBenchRole : public CAiRole {
public:
    int32_t GetSH() override { return 40; }
    float GetNuFactor() override { return 10.0f; }
};

// Owns the whole world the hit code runs in and installs its parts as the globals
// g_CurHandleTable, g_CurMapGrid and g_CurObjMng, so only one HitWorld should exist at a time.
struct HitWorld {
    std::string dir;
    std::unique_ptr<CHandleTable> table = std::make_unique<CHandleTable>();
    std::unique_ptr<CMapGrid> grid = std::make_unique<CMapGrid>();
    std::unique_ptr<CObjMng> mng;
    std::unique_ptr<CBenchRole> attacker, victim;
    std::unique_ptr<CMagic> magic;
    // Set only at the end of a complete build; the benchmarks skip when it is false.
    bool ok = false;

    HitWorld() {
        // mkdtemp fills in the XXXXXX in place and returns null on failure; the trailing slash
        // lets file names be appended directly.
        char tmpl[] = "/tmp/bench-hit-XXXXXX";
        if (const char* d = mkdtemp(tmpl)) dir = std::string(d) + "/";
        if (dir.empty()) return;
        // Row ids 2 and 3 are the attacker's and the victim's level rows, and skill id 1 is the
        // one the magic object uses.
        const bool written =
            datagen::WriteTable(dir + "RolePrivate.txt",
                                {{"Name", "Id"},
                                 datagen::RolePrivateRow().Name("A").Id(2).Set(2, 10).Set(9, 100).Set(10, 50)
                                     .Set(13, 40).Set(17, 30).Cells(),
                                 datagen::RolePrivateRow().Name("V").Id(3).Set(2, 4).Set(9, 1000000).Set(11, 20)
                                     .Cells()}) &&
            datagen::WriteTable(dir + "Skill.ini",
                                datagen::RowsOf(std::vector<datagen::SkillRow>{
                                    datagen::SkillRow().Name("Ice").Id(1).Group(1).Scales("1.0", "1.0", "1.0")
                                        .LevelPercent("100*0*0").SideState("20*3").SideStateChance(50)
                                        .Effects({{1, 1, 0, 0, 0, 0}})}));
        // On a failed write the constructor stops here with ok false, and the destructor still
        // runs its teardown.
        if (!written) return;
        g_RolePrivateTable.Load((dir + "RolePrivate.txt").c_str(), 1, 1, 1);
        g_SkillTable.Load((dir + "Skill.ini").c_str());
        // The handle table, grid, object manager and hooks are all installed before the first
        // Make, whose Register call runs against them.
        g_CurHandleTable = table.get();
        grid->Create(8, 8);
        g_CurMapGrid = grid.get();
        mng = std::make_unique<CObjMng>();
        g_CurObjMng = mng.get();
        InstallRoleHooks();
        g_MaxIceDp = 10;
        // Attacker at cell (2, 2) in camp 2, victim at the next cell (3, 2) in camp 1.
        attacker = Make(2, 2, 2, 2);
        victim = Make(3, 3, 2, 1);
        magic = std::make_unique<CMagic>();
        // The magic belongs to the attacker's handle and starts on the attacker's position, (160,
        // 160).
        magic->m_OwnerHandle = attacker->m_Handle;
        magic->SetSkill(g_SkillTable.GetAt(1));
        magic->SetupEffectLists(magic->GetSkill()->effects.data(), static_cast<int>(magic->GetSkill()->effects.size()));
        magic->m_X = attacker->m_X;
        magic->m_Y = attacker->m_Y;
        // A fixed seed, so the random parts of each hit repeat from run to run.
        plat::SRand(7);
        // Checks the attacker's row and the skill; the victim's row 3 is not checked.
        ok = g_RolePrivateTable.GetRow(2) && magic->GetSkill();
    }
    // The magic, the roles and the manager are freed before ClearCurrentWorld and the table
    // clears; the grid and handle table members are destroyed only after this body returns.
    ~HitWorld() {
        magic.reset();
        attacker.reset();
        victim.reset();
        mng.reset();
        ClearCurrentWorld();
        g_RolePrivateTable.Clear();
        g_SkillTable.Clear();
        ResetDefineValues();
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing inside the destructor.
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
    std::unique_ptr<CBenchRole> Make(int level, int cx, int cy, int camp) {
        auto r = std::make_unique<CBenchRole>();
        r->Register(-1);
        r->m_pLevelRow = g_RolePrivateTable.GetRow(level);
        // Cell to pixel centre: cx 3 gives 3 * 64 + 32 = 224.
        r->m_X = cx * 64 + 32;
        r->m_Y = cy * 64 + 32;
        r->m_Camp = camp;
        r->m_Motion = kMotionStand;
        r->m_Hp = static_cast<float>(r->GetMaxHP());
        r->SetStaggerThreshold(1);
        return r;
    }
    // Restores the victim's HP and clears the stagger and both Nu values, so each iteration
    // strikes a role in the same state.
    void Reset() {
        victim->m_Hp = 1000000.0f;
        victim->m_StaggerAccum = 0;
        victim->m_Nu = 0;
        attacker->m_Nu = 0;
    }
};

// One hit on a fresh victim an iteration, `hit(w)` 1 where it landed;
// counter "landed": the share that did.
template <class Hit>
void HitBench(benchmark::State& state, Hit hit) {
    // Built once per benchmark run, outside the timed loop.
    HitWorld w;
    if (!w.ok) {
        state.SkipWithError("no world");
        return;
    }
    int64_t landed = 0;
    for (auto _ : state) {
        w.Reset();
        landed += hit(w);
    }
    state.SetItemsProcessed(state.iterations());
    // For example, 500 hits landed over 1000 iterations reports 0.5.
    state.counters["landed"] = benchmark::Counter(static_cast<double>(landed) / static_cast<double>(state.iterations()));
}

void BM_ResolveHit(benchmark::State& state) {
    HitBench(state, [](HitWorld& w) { return w.victim->ResolveHit(w.magic.get()); });
}
BENCHMARK(BM_ResolveHit);

void BM_CanHitRole(benchmark::State& state) {
    HitBench(state, [](HitWorld& w) {
        // Emptied first so the previous iteration's hit does not change the outcome of this
        // contact test.
        w.magic->m_HitList.Clear();
        return w.magic->CanHit(w.victim.get(), 0);
    });
}
BENCHMARK(BM_CanHitRole);

} // namespace bench_hit
