/*
 * Runs a scene's trigger script: LoadSceneTriggers reads rows of condition, action and repeat
 * flag, and RunAll evaluates every listed condition and runs the action of each one that holds.
 * Tick drives passes by counting a timer in game ticks, running a requested pass and requesting
 * one each second. A condition is a series of clauses split on '*' that EvalClause tests against a
 * subject role, while IsHitBox clauses move their record into a weighted pool that
 * RunWeightedAction draws from. ExecuteActions logs an action text and hands it to RunActionText
 * with the manager's scene current. Talk scripts are cached per picture name, FindTalkId tests
 * their opening rows, and InstallTriggerHooks wires all of these into the scene, world and role
 * hook tables.
 */
#include "script/trigger_mgr.h"

#include "script/script_text.h"
#include "script/trigger_actions.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "core/directories.h"
#include "core/log.h"
#include "core/packet.h"
#include "core/txt_table.h"
#include "platform/debug.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/random.h"
#include "platform/text.h"
#include "roles/record/role_data.h"
#include "roles/role/role.h"
#include "roles/role_hooks.h"
#include "world/buildings/bld.h"
#include "world/objects/obj_mng.h"
#include "world/scene/scene_hooks.h"
#include "world/scene/scn_mng.h"
#include "world/scene/world_globals.h"
#include "world/scene/world_hooks.h"
#include "world/sky/game_clock.h"
#include "world/things/anim_map_obj.h"

namespace {

// Converts timer seconds to ticks and paces the once-a-second request in Tick.
constexpr int kTicksPerSecond = 28;
// Means no subject handle was given: EvalCondition and ExecuteActions then fall back to the
// default subject.
constexpr uint32_t kNoSubject = 0xFFFFFFFFu;

// The scene made current for a call and the previous one restored after.
class CSceneScope {
public:
    // The previous scene is saved even when no scene is given, so the destructor always compares
    // against the scene that was current on entry.
    explicit CSceneScope(CScene* scene) : prev_(g_CurScene) {
        if (scene) SetCurrentScene(scene);
    }
    ~CSceneScope() {
        // Restores the previous scene on every return path of the calling function, and only when
        // something changed it.
        if (g_CurScene != prev_) SetCurrentScene(prev_);
    }
    // Copies are deleted so that only one scope restores the scene.
    CSceneScope(const CSceneScope&) = delete;
    CSceneScope& operator=(const CSceneScope&) = delete;

private:
    CScene* prev_;
};

// A null name never matches, and case is ignored.
bool Same(const std::string& a, const char* b) { return b && plat::EqualsNoCase(a, b); }

CRoleData* RecordOf(CGameObj* role) {
    // Gives null when the role is null or when no record hook is installed. Records are looked up
    // by the role's data id.
    if (!role || !g_SceneHooks.getRecord) return nullptr;
    return g_SceneHooks.getRecord(role->m_DataId);
}

bool LivingRole(CGameObj* obj) {
    // Removed objects and non-roles never count. An object that reports itself a role but is not a
    // CRole counts as living.
    if (!obj || obj->m_Removed || !obj->IsRole()) return false;
    auto* role = dynamic_cast<CRole*>(obj);
    return !role || !role->m_Dead;
}

bool NameIs(CGameObj* obj, const std::string& name) {
    // Matches on the picture name, ignoring case. An object without one never matches.
    const char* pic = obj->GetPictureName();
    return pic && plat::EqualsNoCase(pic, name);
}

CGameObj* FirstLivingRole(const std::string& name) {
    if (!g_CurObjMng) return nullptr;
    // Returns the first match in the manager's role list order, so duplicates after it are never
    // seen.
    for (CObjNode* n = g_CurObjMng->m_Roles.Head(); n; n = n->Next()) {
        auto* obj = static_cast<CGameObj*>(n);
        if (LivingRole(obj) && NameIs(obj, name)) return obj;
    }
    return nullptr;
}

// Truncated distance in 64 bits: script coordinates may be anything.
int64_t Distance(int64_t dx, int64_t dy) {
    // Squares are summed in double so that large coordinate differences cannot overflow int64. For
    // dx = 3 and dy = 4 the result is 5, and for dx = dy = 1 the value 1.41 floors to 1.
    const double d2 = double(dx) * double(dx) + double(dy) * double(dy);
    return int64_t(std::floor(std::sqrt(d2)));
}

// cmp missing: equal; 1: below; 2: above; any other: false.
bool Compare(int32_t v, int32_t n, int cmp, bool hasCmp) {
    // With v = 5 and n = 7: no comparison code tests 5 == 7 and gives false, code 1 tests 5 < 7
    // and gives true, and code 2 tests 5 > 7 and gives false.
    if (!hasCmp) return v == n;
    if (cmp == 1) return v < n;
    if (cmp == 2) return v > n;
    return false;
}

} // namespace

CTriggerMgr::CTriggerMgr(CScene* scene) : m_pScene(scene) {}

CTriggerMgr::~CTriggerMgr() {
    m_BldNames.clear();
    // Records are unlisted before they are dropped, so a pass still walking its copy of the list
    // skips them.
    for (auto& t : m_Triggers) t->listed = 0;
    m_Triggers.clear();
    m_Waits.clear();
    m_Weighted.clear();
}

int CTriggerMgr::LoadSceneTriggers(const char* scnName) {
    // A reload unlists and drops the old records and the weighted pool first. A missing or
    // unreadable file therefore leaves the scene with no triggers and returns 0.
    for (auto& t : m_Triggers) t->listed = 0;
    m_Triggers.clear();
    m_Weighted.clear();
    m_ScriptPath = std::string(GetMbDirectory()) + "trigger\\scene\\" + (scnName ? scnName : "") + ".txt";
    if (!plat::PathExists(m_ScriptPath)) return 0;
    CTxtFile file;
    if (!file.Load(m_ScriptPath.c_str())) return 0;  // the load showed the path
    // Row 0 is skipped. Column 0 holds the condition, column 1 the action and column 2 the repeat
    // flag, where 0, also the value when no number is read, means the trigger fires only once.
    for (int row = 1; row < file.GetRowCount(); ++row) {
        auto rec = std::make_shared<CTriggerRec>();
        const std::string* c = file.Cell(row, 0);
        const std::string* a = file.Cell(row, 1);
        if (c) rec->condition = *c;
        if (a) rec->action = *a;
        int repeat = 0;
        file.GetInt(row, 2, &repeat);
        rec->repeat = repeat;
        m_Triggers.push_back(std::move(rec));
    }
    // Arrivals are recorded only during the first pass after a load.
    m_FirstRun = 1;
    return 1;
}

int CTriggerMgr::Tick() {
    // An idle timer stays idle: a new manager counts up from -2, which
    // would make the next tick an expiry and then a running stopwatch.
    if (m_Timer >= 0 && m_TimerCountsUp) {
        // A running stopwatch stops at INT32_MAX instead of wrapping.
        if (m_Timer < INT32_MAX) ++m_Timer;
    } else if (m_Timer >= 0) {
        // A countdown that reaches 0 calls SetTimer(-1), which requests a pass. The value -1, the
        // one IsTimer tests, lasts until the next tick makes it -2.
        const int32_t was = m_Timer--;
        if (was == 1) SetTimer(-1);
    } else if (m_Timer == -1) {
        m_Timer = -2;
    }
    if (m_RunPending) {
        RunAll();
        m_RunPending = 0;
        // Only the first pass after a load has m_FirstRun set.
        m_FirstRun = 0;
        return 1;
    }
    // Requests a pass once every 28 ticks, at phase 2 of each second.
    if (GetGameTickCount() % kTicksPerSecond == 2) RequestRun();
    return 1;
}

namespace {
// Passes running now, in any scene's manager. An action can start a pass of
// its own (a reset of the scene's objects runs the scene's transition
// triggers, a scene change the new scene's): a trigger that repeats such an
// action would start passes within passes without end, each slower than the
// last, until the stack ran out. Past this depth a pass is not run. Nor past
// a count of passes within the outermost one: an action with several resets
// at each depth multiplies them (thousands a pass, seconds a frame), while a
// scene's own scripts reset it once or twice in a pass.
int g_PassDepth = 0;
// Reset by each outermost pass, so the count limit applies per outermost pass.
int g_NestedPasses = 0;
} // namespace

int CTriggerMgr::RunAll() {
    // Refusal returns 0 before the depth guard exists, so the depth count is unchanged.
    if (g_PassDepth >= kMaxPassDepth) {
        plat::DebugPrintf("CTriggerMgr::RunAll: a pass inside %d passes is not run\n", g_PassDepth);
        return 0;
    }
    if (g_PassDepth == 0) {
        g_NestedPasses = 0;
    } else if (++g_NestedPasses > kMaxNestedPasses) {
        // The message is printed only on the first refused pass of an outermost pass, not on every
        // later one.
        if (g_NestedPasses == kMaxNestedPasses + 1)
            plat::DebugPrintf("CTriggerMgr::RunAll: %d passes ran within one pass, no more are run\n", kMaxNestedPasses);
        return 0;
    }
    // Raises the depth for the whole pass and lowers it on every return.
    struct Depth {
        Depth() { ++g_PassDepth; }
        ~Depth() { --g_PassDepth; }
    } depth;
    // Each pass bumps the serial, so a nested pass on this manager leaves it different from this
    // pass's value.
    const uint32_t serial = ++m_PassSerial;
    // A copy of the list: records that leave it during the walk (IsHitBox,
    // a reload from an action) are skipped, the running one is kept alive.
    const std::vector<std::shared_ptr<CTriggerRec>> walk = m_Triggers;
    for (const auto& rec : walk) {
        if (!rec->listed) continue;
        // A record that has fired and does not repeat is never evaluated again.
        if (rec->fired && rec->repeat == 0) continue;
        const int r = EvalCondition(rec->condition.c_str(), kNoSubject);
        // A negative result comes from IsHitBox: its magnitude becomes the record's weight in the
        // pool, and the record leaves the trigger list for good.
        if (r < 0) {
            AddWeightedAction(-int64_t(r) > INT32_MAX ? INT32_MAX : -r, rec->action.c_str());
            rec->listed = 0;
            for (size_t i = 0; i < m_Triggers.size(); ++i)
                if (m_Triggers[i] == rec) {
                    m_Triggers.erase(m_Triggers.begin() + std::ptrdiff_t(i));
                    break;
                }
        } else if (r > 0) {
            // The record is marked fired before its action runs, so a nested pass started by that
            // action already skips a record that does not repeat.
            rec->fired = 1;
            ExecuteActions(rec->action.c_str(), nullptr);
            // A nested pass walked the list to its end: this one stops.
            if (m_PassSerial != serial) break;
        }
    }
    return 1;
}

void CTriggerMgr::RunTriggersBlack() {
    // IsBlack holds only during this pass.
    m_Black = 1;
    RunAll();
    m_Black = 0;
}

void CTriggerMgr::RunSceneTransitionTriggers(const char* scnName, int created) {
    // Run reason 1 is what IsScnIn tests, and `created` is what its second argument checks. The
    // scene name stays stored after the pass for IsScn.
    m_NewScene = created;
    // The death flag is cleared here, so IsDead Auto sees only deaths since this transition.
    m_DeadRoleFlag = 0;
    m_RunReason = 1;
    if (scnName) m_TransitionScene = scnName;
    RunAll();
    m_RunReason = 0;
}

// A time of 3 seconds or more is broadcast to the scene, and the timer then holds ticks, so 5
// seconds become 140 ticks. A negative time requests a pass and broadcasts -1.
void CTriggerMgr::SetTimer(int32_t seconds) {
    m_Timer = seconds;
    PacketFields f;
    f.type = kPacketReset;
    f.sub = 57;
    uint8_t packet[4];
    if (seconds >= 0) {
        if (seconds >= 3 && m_pScene) {
            f.value = seconds;
            WritePacket(f, packet, 4);
            m_pScene->Broadcast(packet);
        }
        const int64_t ticks = int64_t(seconds) * kTicksPerSecond;
        m_Timer = ticks > INT32_MAX ? INT32_MAX : int32_t(ticks);
    } else {
        RequestRun();
        if (m_pScene) {
            f.value = -1;
            WritePacket(f, packet, 4);
            m_pScene->Broadcast(packet);
        }
    }
    // Only a timer started at 0 counts up, as a stopwatch. Every positive start counts down.
    m_TimerCountsUp = m_Timer == 0 ? 1 : 0;
}

void CTriggerMgr::NoteBldStatusChange(int32_t frame, const char* name) {
    // Names are collected per frame: the first note of a new frame drops the names of the previous
    // one.
    if (frame != m_BldFrame) m_BldNames.clear();
    m_BldFrame = frame;
    m_BldNames.emplace_back(name ? name : "");
}

void CTriggerMgr::AddWeightedAction(int32_t weight, const char* action) {
    m_Weighted.push_back({weight, action ? action : ""});
}

void CTriggerMgr::RunWeightedAction() {
    // The weights are summed in list order against the draw. With weights 30 and 50, a draw below
    // 30 runs the first action, 30..79 runs the second, and 80..99 runs nothing.
    const int64_t r = plat::Rand() % 100;
    int64_t sum = 0;
    for (size_t i = 0; i < m_Weighted.size(); ++i) {
        sum += m_Weighted[i].weight;
        if (r < sum) {
            // The action is copied before it runs, so it stays valid even if running it changes
            // the pool.
            const std::string action = m_Weighted[i].action;
            ExecuteActions(action.c_str(), nullptr);
            return;
        }
    }
}

void CTriggerMgr::AddArrival(int32_t x, int32_t y, uint32_t role) { m_Waits.push_back({x, y, role}); }

// Returns 1 when every clause holds, 0 when one fails or there is no subject, and minus the weight
// when an IsHitBox clause is reached. An empty text holds.
int CTriggerMgr::EvalCondition(const char* text, uint32_t subject) {
    CSceneScope scope(m_pScene);
    CGameObj* role = subject != kNoSubject ? GetRoleByHandle(subject) : nullptr;
    // A handle that no longer resolves also falls back to the default subject.
    if (!role && m_DefaultSubject != kNoSubject) role = GetRoleByHandle(m_DefaultSubject);
    if (!role) return 0;
    for (const std::string& clause : SplitScript(text ? text : "", "*")) {
        const std::vector<std::string> tok = SplitScript(clause, " \t\r\n");
        if (tok.empty()) continue;
        int hitBox = 0;
        const int held = EvalClause(tok, role, subject, &hitBox);
        if (hitBox) {
            // IsHitBox ends the evaluation at once, and clauses after it are never tested.
            // INT32_MIN is mapped to INT32_MAX because it has no negation in int32.
            const int32_t n = ScriptInt(tok, 1);
            return n == INT32_MIN ? INT32_MAX : -n;
        }
        if (!held) return 0;
    }
    return 1;
}

// Tests one clause. tok is never empty here. An unknown key shows the key in a message box and
// fails.
int CTriggerMgr::EvalClause(const std::vector<std::string>& tok, CGameObj* subj, uint32_t subject, int* hitBox) {
    const std::string& key = tok[0];
    const bool hasArg2 = tok.size() > 2;
    if (Same(key, "IsProp") || Same(key, "IsPropInBody")) {
        CRoleData* rec = RecordOf(subj);
        if (!rec) return 0;
        const int32_t id = ScriptInt(tok, 1);
        const bool body = Same(key, "IsPropInBody");
        const int slot = body ? rec->FindCarriedItemById(id) : rec->FindItemById(id);
        const bool has = slot >= 0;
        // A second argument of 0 inverts the test, so the clause holds when the item is absent.
        return (hasArg2 && ScriptInt(tok, 2) == 0) ? !has : has;
    }
    if (Same(key, "IsSeePlayer")) {
        if (tok.size() < 2 || !g_CurObjMng) return 0;
        for (CObjNode* n = g_CurObjMng->m_Roles.Head(); n; n = n->Next()) {
            auto* obj = static_cast<CGameObj*>(n);
            if (!LivingRole(obj) || !NameIs(obj, tok[1])) continue;
            auto* role = dynamic_cast<CRole*>(obj);
            // Holds if any living role with that picture name has seen the player, not only the
            // first such role.
            if (role && role->m_PlayerSeen) return 1;
        }
        return 0;
    }
    if (Same(key, "IsBlack")) return m_Black ? 1 : 0;
    if (Same(key, "IsSurFaceObjNum")) {
        if (!g_CurObjMng) return 0;
        // Holds only on an exact count of living beasties.
        return g_CurObjMng->CountLiveBeasties() == ScriptInt(tok, 1);
    }
    if (Same(key, "IsArrive")) {
        const int32_t x = ScriptInt(tok, 1), y = ScriptInt(tok, 2), r = ScriptInt(tok, 3);
        // Holds within radius r of x, y, so radius 5 reaches a subject at distance 5.
        const bool held = Distance(int64_t(subj->m_X) - x, int64_t(subj->m_Y) - y) <= r;
        if (held && m_FirstRun) AddArrival(x, y, kNoSubject);
        return held;
    }
    if (Same(key, "IsArriveRole")) {
        if (tok.size() < 2) return 0;
        CGameObj* other = FirstLivingRole(tok[1]);
        if (!other) return 0;
        // The distance is taken to the first living role with that name, and that role's handle is
        // recorded on the first pass.
        const bool held = Distance(int64_t(other->m_X) - subj->m_X, int64_t(other->m_Y) - subj->m_Y) <= ScriptInt(tok, 2);
        if (held && m_FirstRun) AddArrival(0, 0, other->m_Handle);
        return held;
    }
    // Compares the name stored by the last transition, whatever the reason of the current pass.
    if (Same(key, "IsScn")) return tok.size() >= 2 && plat::EqualsNoCase(tok[1], m_TransitionScene);
    if (Same(key, "IsScnIn")) {
        if (m_RunReason != 1) return 0;
        if (tok.size() < 2) return 1;
        // NULL matches any scene, and a second argument of 1 also requires a newly created scene.
        if (!plat::EqualsNoCase(tok[1], m_TransitionScene) && !plat::EqualsNoCase(tok[1], "NULL")) return 0;
        if (hasArg2 && ScriptInt(tok, 2) == 1) return m_NewScene ? 1 : 0;
        return 1;
    }
    if (Same(key, "IsScnOut")) {
        // Holds only in a pass with run reason 2. Without a name, any scene matches.
        if (m_RunReason != 2) return 0;
        return tok.size() < 2 || plat::EqualsNoCase(tok[1], m_TransitionScene);
    }
    if (Same(key, "IsFlag")) {
        CRoleData* rec = RecordOf(subj);
        if (!rec || tok.size() < 2) return 0;
        // The comparison code is used only when a third argument is given.
        return Compare(rec->GetFlag(tok[1].c_str()), ScriptInt(tok, 2), ScriptInt(tok, 3), tok.size() > 3);
    }
    if (Same(key, "IsDead")) {
        // With no name, holds when the subject handle no longer resolves. Auto holds once a role's
        // death has set the flag since the last transition. Any other name holds when no living
        // role has that picture name.
        if (tok.size() < 2) return GetRoleByHandle(subject) ? 0 : 1;
        if (plat::EqualsNoCase(tok[1], "Auto")) return m_DeadRoleFlag ? 1 : 0;
        return FirstLivingRole(tok[1]) ? 0 : 1;
    }
    if (Same(key, "IsVsFlag")) return m_pScene && m_pScene->GetState() == ScriptInt(tok, 1);
    if (Same(key, "IsTimer")) return m_Timer == -1;
    // An argument of 1 asks for a running timer, and anything else for a stopped or expired one.
    if (Same(key, "IsTimerOpen")) return ScriptInt(tok, 1) == 1 ? m_Timer >= 0 : m_Timer < 0;
    if (Same(key, "IsLevel")) {
        CRoleData* rec = RecordOf(subj);
        return rec && rec->m_Level >= ScriptInt(tok, 1);
    }
    if (Same(key, "IsHitBox")) {
        *hitBox = 1;
        return 0;
    }
    if (Same(key, "IsBldStatus")) {
        if (tok.size() < 2 || !g_CurObjMng) return 0;
        const int32_t status = ScriptInt(tok, 2);
        bool found = false;
        for (CGameObj* o = g_CurObjMng->FindFirstObjByName(tok[1].c_str()); o; o = g_CurObjMng->FindNextObjByName()) {
            // Only objects with the name that are CMechBld are tested.
            auto* bld = dynamic_cast<CMechBld*>(o);
            if (bld && bld->m_State == status) {
                found = true;
                break;
            }
        }
        if (!found) return 0;
        // A fourth token accepts the state without the change check. Otherwise the name must have
        // been noted during the current game tick.
        if (tok.size() > 3) return 1;
        if (m_BldFrame != GetGameTickCount()) return 0;
        for (const std::string& n : m_BldNames)
            if (plat::EqualsNoCase(n, tok[1])) return 1;
        return 0;
    }
    if (Same(key, "IsMoney")) {
        CRoleData* rec = RecordOf(subj);
        if (!rec) return 0;
        // Equal money by default, or below or above with a comparison code.
        return Compare(rec->m_Money, ScriptInt(tok, 1), ScriptInt(tok, 2), hasArg2);
    }
    plat::MessageBox(key, "", plat::MB_OK);
    return 0;
}

int CTriggerMgr::ExecuteActions(const char* text, CGameObj* subject) {
    CSceneScope scope(m_pScene);
    // Needs a subject, either given or the default one. Without one, nothing is logged or run and
    // 0 is returned.
    if (!subject && m_DefaultSubject != kNoSubject) subject = GetRoleByHandle(m_DefaultSubject);
    if (!subject) return 0;
    // The log keeps the latest texts only: a scene runs for hours.
    if (m_ActionLog.size() >= kActionLogSize) m_ActionLog.erase(m_ActionLog.begin(), m_ActionLog.begin() + kActionLogSize / 2);
    m_ActionLog.emplace_back(text ? text : "");
    // The run works on a copy, so the text stays valid whatever happens to the log while it runs.
    const std::string copy = m_ActionLog.back();
    if (m_OnAction) m_OnAction(copy);
    RunActionText(this, copy.c_str(), subject);
    return 1;
}

// ---------------------------------------------------------------- talk

namespace {

// Talk scripts keep for the run: the files do not change while the game runs.
std::map<std::string, std::unique_ptr<CTxtTable>>& TalkCache() {
    // Keyed by full path. A missing or broken file is stored as null, so it is not loaded again.
    static std::map<std::string, std::unique_ptr<CTxtTable>> cache;
    return cache;
}

CTxtTable* TalkScript(const char* picture) {
    // The path is the directory, then trigger\talk\, then the picture name, then .txt.
    const std::string path = std::string(GetMbDirectory()) + "trigger\\talk\\" + picture + ".txt";
    auto& cache = TalkCache();
    auto it = cache.find(path);
    if (it != cache.end()) return it->second.get();
    std::unique_ptr<CTxtTable> table;
    if (plat::PathExists(path)) {
        table = std::make_unique<CTxtTable>();
        if (!table->Load(path.c_str(), 0, 1, 1)) table.reset();
    }
    // A script there without one step to open the talk is a damaged file,
    // said once: the character does not talk.
    bool entry = false;
    // An opening step is a row whose column 7 is 1.
    for (int i = 0; table && !entry && i < table->GetRowCount(); ++i) entry = table->GetRowAt(i)->GetInt(7) == 1;
    if (plat::PathExists(path) && !entry)
        plat::DebugPrintf("talk: %s holds no opening step, %s does not talk\n", path.c_str(), picture);
    CTxtTable* out = table.get();
    // A table without an opening step is still cached, and FindTalkId finds no row in it.
    cache.emplace(path, std::move(table));
    return out;
}

} // namespace

// Empties the cache so the next lookup of each script reloads its file.
void ForgetTalkScripts() { TalkCache().clear(); }

// Returns column 0 of the first opening row whose column 1 condition gives a nonzero result for
// the default subject in the current scene's manager, and -1 otherwise.
int32_t FindTalkId(CGameObj* role) {
    if (!role) return -1;
    const char* picture = role->GetPictureName();
    if (!picture || !*picture) return -1;
    CTxtTable* table = TalkScript(picture);
    if (!table) return -1;
    CTriggerMgr* mgr = g_CurScene ? g_CurScene->m_pTriggers : nullptr;
    if (!mgr) return -1;
    for (int i = 0; i < table->GetRowCount(); ++i) {
        CTxtRow* row = table->GetRowAt(i);
        if (!row || row->GetInt(7) != 1) continue;
        const char* cond = row->GetString(1);
        if (mgr->EvalCondition(cond ? cond : "", kNoSubject) != 0) return row->GetInt(0);
    }
    return -1;
}

// ---------------------------------------------------------------- hooks

void InstallTriggerHooks() {
    // The cache is cleared before the hooks are set. Each hook tolerates a null manager or scene,
    // returning 0 where it has a result.
    ForgetTalkScripts();
    g_SceneHooks.createTriggers = [](CScene* scene) { return new CTriggerMgr(scene); };
    g_SceneHooks.deleteTriggers = [](CTriggerMgr* t) { delete t; };
    g_SceneHooks.tickTriggers = [](CTriggerMgr* t) {
        if (t) t->Tick();
    };
    g_SceneHooks.loadSceneTriggers = [](CTriggerMgr* t, const char* name) {
        if (t) t->LoadSceneTriggers(name);
    };
    g_SceneHooks.runTransitionTriggers = [](CTriggerMgr* t, const char* name, int created) {
        if (t) t->RunSceneTransitionTriggers(name, created);
    };
    g_SceneHooks.setPlayerHandle = [](CTriggerMgr* t, uint32_t h) {
        if (t) t->SetPlayerHandle(h);
    };
    g_SceneHooks.evalCondition = [](CTriggerMgr* t, const char* text, uint32_t h) {
        return t ? t->EvalCondition(text, h) : 0;
    };
    g_SceneHooks.executeActions = [](CTriggerMgr* t, const char* text, CGameObj* s) {
        return t ? t->ExecuteActions(text, s) : 0;
    };
    g_WorldHooks.executeActions = [](CScene* scene, const char* text, CGameObj* s) {
        return scene && scene->m_pTriggers ? scene->m_pTriggers->ExecuteActions(text, s) : 0;
    };
    g_WorldHooks.requestRun = [](CScene* scene) {
        if (scene && scene->m_pTriggers) scene->m_pTriggers->RequestRun();
    };
    g_WorldHooks.noteBldStatusChange = [](CScene* scene, const char* name, int32_t tick) {
        if (scene && scene->m_pTriggers) scene->m_pTriggers->NoteBldStatusChange(tick, name);
    };
    g_WorldHooks.runWeightedAction = [](CScene* scene) {
        if (scene && scene->m_pTriggers) scene->m_pTriggers->RunWeightedAction();
    };
    g_RoleHooks.setTriggerDeathFlag = [](CTriggerMgr* t) {
        if (t) t->m_DeadRoleFlag = 1;
    };
    g_RoleHooks.findTalkId = [](CGameObj* role) { return FindTalkId(role); };
}
