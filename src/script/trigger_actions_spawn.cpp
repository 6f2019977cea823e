// The two long commands: AddItem (monsters created around a point) and Atb
// (attribute changes of the subject and its record).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/debug.h"
#include "platform/msgbox.h"
#include "platform/random.h"
#include "platform/text.h"
#include "roles/record/role_data.h"
#include "roles/role/role.h"
#include "roles/save/save_mgr.h"
#include "script/script_text.h"
#include "script/trigger_actions.h"
#include "script/trigger_state.h"
#include "world/buildings/bld.h"
#include "world/objects/handle_table.h"
#include "world/objects/obj_mng.h"
#include "world/scene/scn_desc.h"
#include "world/scene/scn_mng.h"
#include "world/scene/world.h"
#include "world/scene/world_globals.h"

namespace {

// Cells far beyond any map say nothing more: the steps stay small enough
// for the sums.
constexpr int64_t kMaxCellStep = 1 << 20;

// NaN fails v == v and gives 0. Other values are clamped before the conversion, so 3e10 becomes
// INT32_MAX rather than an out-of-range conversion.
int32_t ToInt(double v) {
    if (!(v == v)) return 0;
    return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

// Narrows a 64-bit result to the int32 range: anything above INT32_MAX becomes INT32_MAX, anything
// below INT32_MIN becomes INT32_MIN.
int32_t Saturate(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Scattered cells: by rand() % p1 + p1 / 2 in direction *dir, then a new one.
void Scatter(CGamePoint* cell, int32_t p1, int32_t* dir) {
    // A spread of zero or less leaves both the cell and the direction as they are, and it also
    // keeps the modulo below away from zero.
    if (p1 <= 0) return;
    // The step is a draw below p1 plus half of p1: with p1 = 10 and a draw of 3, the cell moves 3
    // + 5 = 8 cells. The step is capped at kMaxCellStep.
    const int64_t step = int64_t(plat::Rand() % p1) + p1 / 2;
    MoveDir8(*cell, *dir, int(std::min(step, kMaxCellStep)));
    *dir = plat::Rand() % 8;
}

} // namespace

// The tokens are laid out as: command, id list split on '|', five placement numbers, minimum and
// maximum count, picture name, quality and camp. Without an id list, nothing is created.
void RunAddItem(const CActionCtx& c, const std::vector<std::string>& tok) {
    CObjMng* mng = g_CurObjMng;
    if (!mng) return;
    std::vector<std::string> ids;
    size_t k = 1;
    if (tok.size() > 1) {
        ids = SplitScript(tok[1], "|");
        k = 2;
    }
    // A list of nothing ("|") creates nothing, as a missing one.
    if (ids.empty()) return;
    int32_t p[5];
    for (size_t i = 0; i < 5; ++i) p[i] = ScriptInt(tok, k + i);
    // The count bounds default to 1 and 1, and a lone first bound is used as both.
    int64_t a = tok.size() > k + 5 ? ScriptInt(tok, k + 5) : 1;
    int64_t b = tok.size() > k + 6 ? ScriptInt(tok, k + 6) : a;
    int32_t quality = 10, camp = -1;
    std::string picture;
    if (tok.size() > k + 7) {
        picture = tok[k + 7];
        // Quality and camp are read only after a picture name: quality 10 and camp -1 unless
        // given.
        quality = tok.size() > k + 8 ? ScriptInt(tok, k + 8) : 10;
        camp = tok.size() > k + 9 ? ScriptInt(tok, k + 9) : -1;
    }
    // The factor is quality tenths, cut to 70% below difficulty 1. For quality 10 at difficulty 0,
    // f = 0.7.
    const double f = double(quality) * (g_SaveMgr.m_Difficulty >= 1 ? 1.0 : 0.7) * 0.1;
    // Only a range is scaled, never a fixed count. For a = 4, b = 10 and f = 0.7, 2.8 and 7.0
    // truncate to 2 and 7.
    if (f != 0 && a != b) {
        a = ToInt(double(a) * f);
        b = ToInt(double(b) * f);
    }
    a = std::max<int64_t>(a, 1);
    b = std::max<int64_t>(b, 1);
    // Between the two, whichever is larger: the first drawn down from the larger.
    const int64_t hi = std::max(a, b), lo = std::min(a, b);
    // The uint32 cast keeps the draw non-negative. For a range of 2..7, count is 7 minus the draw
    // modulo 6, so it lies in 2..7.
    int64_t count = hi == lo ? hi : hi - int64_t(uint32_t(plat::Rand())) % (hi - lo + 1);
    if (count > kMaxSpawnPerCommand) {
        plat::DebugPrintf("AddItem: %lld roles asked for, %d created\n", static_cast<long long>(count),
                          kMaxSpawnPerCommand);
        count = kMaxSpawnPerCommand;
    }
    // One direction is shared by the whole command, and Scatter draws a new one after each role it
    // places.
    int32_t dir = plat::Rand() % 8;
    for (int64_t n = 0; n < count; ++n) {
        // Each role takes an id picked at random from the list, so a list like 5|7 mixes both
        // kinds.
        const int32_t id = ScriptInt(ids, size_t(plat::Rand() % int(ids.size())));
        // Placement restarts from the subject's cell for every role, so scattered roles do not
        // drift from role to role.
        CGamePoint cell = ObjectCell(c.subject);
        // p[0] chooses placement: -1 puts the role on the subject's cell, 0 scatters it around the
        // subject, 1 scatters it around the linked object of a building of kind 10..20, 2 uses the
        // cell p[1], p[2], and any other value uses the world portal named by the number p[1].
        switch (p[0]) {
            case -1: break;
            case 0: Scatter(&cell, p[1], &dir); break;
            case 1: {
                auto* bld = dynamic_cast<CBld*>(c.subject);
                if (bld && c.subject->m_Kind >= 10 && c.subject->m_Kind <= 20)
                    if (CGameObj* linked = bld->GetLinkedObj()) cell = ObjectCell(linked);
                Scatter(&cell, p[1], &dir);
                break;
            }
            case 2: cell = {p[1], p[2]}; break;
            default: {
                CScene* scene = c.mgr->Scene();
                const CScnPortal* portal =
                    scene && scene->m_pWorld ? scene->m_pWorld->PickPortal(std::to_string(p[1]).c_str()) : nullptr;
                if (portal) {
                    cell = {portal->m_X, portal->m_Y};
                } else {
                    char text[64];
                    std::snprintf(text, sizeof text, "rand protal %d error", p[1]);
                    plat::MessageBox(text, "", plat::MB_OK);
                    // A missing portal is reported in a message box, and the role is still created
                    // at cell 0,0.
                    cell = {0, 0};
                }
                break;
            }
        }
        // A patrol needs both p[3] and p[4], and the start passed to AddRole is one less than the
        // script's.
        const bool patrol = p[3] != -1 && p[4] != -1;
        // The patrol's start counts from 1; a start of INT_MIN has no one
        // below it and stays as it is (out of every patrol either way).
        const int32_t s = patrol && p[3] != INT32_MIN ? p[3] - 1 : p[3];
        CGameObj* obj = mng->AddRole(uint16_t(id), cell.x, cell.y, 0, 0, 0, s, p[4]);
        auto* role = dynamic_cast<CRole*>(obj);
        // An object that is not a role gets no order, picture or camp.
        if (!role) continue;
        // A start given without an end gives no patrol: the role gets order 10 with p[3] and the
        // subject's position instead.
        if (p[4] == -1 && p[3] != -1) role->GiveOrder(10, p[3], c.subject->m_X, c.subject->m_Y, 1, 0);
        if (!picture.empty()) role->SetPictureName(picture.c_str());
        if (camp != -1) role->SetCamp(camp);
    }
}

// tok[1] names the attribute and tok[2] gives the amount. A '%' in the amount makes it a share of
// the role's maximum: 20 with a maximum HP of 500 gives 500 * 20 / 100 = 100. The 64-bit product
// cannot overflow before Saturate narrows it.
void RunAtb(const CActionCtx& c, const std::vector<std::string>& tok) {
    if (tok.size() < 2) return;
    const std::string& key = tok[1];
    int32_t value = tok.size() > 2 ? ScriptInt(tok, 2) : 0;
    const bool percent = tok.size() > 2 && tok[2].find('%') != std::string::npos;
    CRole* role = c.role;
    CRoleData* rec = c.record;
    auto is = [&](const char* word) { return plat::EqualsNoCase(key, word); };
    if (is("HP")) {
        if (!role) return;
        if (percent) value = Saturate(int64_t(role->GetMaxHP()) * value / 100);
        // A negative amount is applied at once, while a positive or zero amount is only set as
        // pending, and only while the role has HP left.
        if (value < 0) role->AddHP(float(value));
        else if (role->m_Hp > 0.0f) role->SetPendingHP(value);
    } else if (is("MP")) {
        if (!role) return;
        if (percent) value = Saturate(int64_t(role->GetMaxQi()) * value / 100);
        if (value < 0) role->AddQi(float(value));
        else if (role->m_Hp > 0.0f) role->SetPendingQi(value);
    } else if (is("All")) {
        // The All key needs a role but no record.
        if (role) role->RestoreAndLevel();
    } else if (!rec) {
        return;
    } else if (is("MaxNu")) {
        // An amount of 0, which is also what a missing amount becomes, counts as 1000.
        rec->AddMaxNu(float(value == 0 ? 1000 : value));
    } else if (is("MaxQi") || is("MaxMP")) {
        rec->AddMaxQi(float(value));
    } else if (is("HR")) {
        rec->AddHR(float(value));
    } else if (is("DP")) {
        rec->AddDP(float(value));
    } else if (is("MaxHP")) {
        rec->AddMaxHP(float(value));
    } else if (is("AP")) {
        rec->AddAP(float(value));
    } else if (is("ST")) {
        rec->AddST(float(value));
    }
}
