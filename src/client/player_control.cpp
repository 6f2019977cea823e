/*
 * Turns the mouse into the local player's commands. HandleMouse reads the cursor each frame and
 * converts it through the iso grid into a world point and a map cell. It then picks the hovered
 * cell object, role and building. The move and button handlers read those picks to set the cursor
 * shape and hover, and to send walk, use and skill messages. UseSkill resolves a button's base
 * skill through the skill chains in ChainStage, matching the actions that RecordAction appends and
 * ClearActions resets, with m_Last timing the latest one. HandleMouse has to run before the
 * handlers, most of which return early while m_pCell is null.
 */
#include "client/player_control.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "client/client.h"
#include "client/controller/input_util.h"
#include "client/client_hooks.h"
#include "client/painter.h"
#include "client/role_checks.h"
#include "client/selection.h"
#include "core/directories.h"
#include "core/frame_globals.h"
#include "core/key_state.h"
#include "core/txt_table.h"
#include "gfx/mouse_cursor.h"
#include "platform/input.h"
#include "platform/window.h"
#include "roles/record/role_data.h"
#include "roles/role/role.h"
#include "roles/role_hooks.h"
#include "roles/tables/skill_table.h"
#include "sound/sound_play.h"
#include "world/buildings/bld.h"
#include "world/map/iso_grid.h"
#include "world/map/line_walk.h"
#include "world/map/map_grid.h"
#include "world/objects/handle_table.h"
#include "world/scene/scene_hooks.h"
#include "world/scene/scn_mng.h"
#include "world/scene/world_globals.h"
#include "world/scene/world_hooks.h"

// Set by the constructor and cleared by the destructor only while it still points at that
// instance, so destroying an earlier controller does not unset a later one.
CPlayerControl* g_PlayerControl = nullptr;

namespace {

// The cursor shape a higher-priority owner (an item on the cursor) holds.
int32_t g_CursorPriority = 0;

// False with no client as well as with an inactive one; HandleMouse and the button-down handlers
// check it first.
bool ClientActive() { return g_Client && g_Client->IsActive(); }
// A null object gives handle 0 in the sent messages.
int32_t HandleOf(const CGameObj* obj) { return obj ? static_cast<int32_t>(obj->m_Handle) : 0; }

// -1 when the hook is not installed, which UseSkill treats as no skill on the button.
int32_t LeftSkill() { return g_ClientHooks.getLeftSkill ? g_ClientHooks.getLeftSkill() : -1; }
int32_t RightSkill() { return g_ClientHooks.getRightSkill ? g_ClientHooks.getRightSkill() : -1; }
bool HasSelectedSlot() { return g_ClientHooks.hasSelectedSlot && g_ClientHooks.hasSelectedSlot(); }

} // namespace

using ctl::AsyncDown;
using ctl::Down;
using ctl::Now;
using ctl::Send;

CPlayerControl::CPlayerControl() { g_PlayerControl = this; }
CPlayerControl::~CPlayerControl() {
    if (g_PlayerControl == this) g_PlayerControl = nullptr;
}

// Without an active client, clears the cell, hover role and own role so the later handlers return
// early.
void CPlayerControl::HandleMouse() {
    if (!ClientActive()) {
        m_pCell = nullptr;
        m_pHoverRole = nullptr;
        m_pOwn = nullptr;
        return;
    }
    if (CScene* scene = g_Client->GetScene()) SetCurrentScene(scene);
    plat::Point c;
    plat::GetCursorPos(&c);
    m_Cursor = {c.x, c.y};
    int32_t ux = c.x, uy = c.y;
    // The zoom hook maps the point back to unzoomed pixels before the grid conversion, while
    // m_Cursor keeps the raw position used for role picking.
    if (g_ClientHooks.unzoomPoint) g_ClientHooks.unzoomPoint(&ux, &uy);
    m_World = g_IsoGrid.ScreenToWorld(ux, uy);
    m_Cell = PixelToTile(m_World);
    m_pCell = g_CurMapGrid ? g_CurMapGrid->GetCell(m_Cell.x, m_Cell.y) : nullptr;
    m_pOwn = g_Selection ? g_Selection->GetRole() : nullptr;
    m_pHoverRole = nullptr;
    m_pHoverBld = nullptr;
    m_pHoverObj = nullptr;
    // The aim defaults to the world point under the cursor and moves to the hovered role's
    // position at the end.
    m_Aim = m_World;
    if (!m_pCell) return;
    // A ground object handle of 0 or kNoObj means the cell holds none.
    if (m_pCell->m_GroundObj != 0 && m_pCell->m_GroundObj != kNoObj) m_pHoverObj = ResolveHandle16(m_pCell->m_GroundObj);
    m_pHoverRole = AsRole(PickRoleAtPoint(m_Cursor, m_Cell, 0));
    // With no role under the cursor, the own role's target still counts as hovered if the cursor
    // is nearer to it than the own role is, with that distance capped at 100; e.g. own role 300
    // away and cursor 80 away: 80 < 100, so it is hovered.
    if (!m_pHoverRole && m_pOwn) {
        if (CRole* target = AsRole(m_pOwn->GetTargetRole())) {
            const double toCursor = std::hypot(double(m_World.x - target->m_X), double(m_World.y - target->m_Y));
            const double toOwn = std::min(100.0, std::hypot(double(m_pOwn->m_X - target->m_X), double(m_pOwn->m_Y - target->m_Y)));
            if (toCursor < toOwn) m_pHoverRole = target;
        }
    }
    m_pHoverBld = PickBldAtCell(m_Cell);
    if (m_pHoverRole) m_Aim = {m_pHoverRole->m_X, m_pHoverRole->m_Y};
}

// Does nothing while the shape is held or the cursor is off the map; with no own role only the
// hover counter resets.
void CPlayerControl::OnMouseMove(int, int x, int y) {
    if (m_ShapeHold || !m_pCell) return;
    if (!m_pOwn) {
        m_HoverCount = 0;
        return;
    }
    m_ShapeSet = 0;
    if (g_ClientHooks.isPanelAt && g_ClientHooks.isPanelAt(x, y)) {
        SetCursorShape(0);
    } else {
        // Usable buildings of kind 10 to 20 get shape 2; otherwise shape 1 is chosen only when the
        // counter held more than kHoverDelayTicks on entry.
        if (m_pHoverBld && m_pHoverBld->m_Kind >= 10 && m_pHoverBld->m_Kind <= 20 && m_pHoverBld->IsUsable())
            SetCursorShape(2);
        if (!m_ShapeSet) {
            const int32_t before = m_HoverCount++;
            SetCursorShape(before > kHoverDelayTicks ? 1 : 0);
        }
    }
    // The hover goes to the cell object first, then the role, then a building of model 128 to 256;
    // over another building the previous hover stays, and over nothing it clears to 0.
    if (g_Selection) {
        if (m_pHoverObj) g_Selection->SetHover(m_pHoverObj->m_Handle);
        else if (m_pHoverRole) g_Selection->SetHover(m_pHoverRole->m_Handle);
        else if (m_pHoverBld && m_pHoverBld->m_ModelId >= 128 && m_pHoverBld->m_ModelId <= 256)
            g_Selection->SetHover(m_pHoverBld->m_Handle);
        else if (!m_pHoverBld) g_Selection->SetHover(0);
    }
    m_HoverCount = 0;
}

// m_ShapeSet is raised even when a priority owner (2 or above) blocks the change, so OnMouseMove's
// fallback does not overwrite it; e.g. shape 2 selects sequence 3, and m_Changed is raised only
// when the sequence differs.
void CPlayerControl::SetCursorShape(int32_t shape) {
    m_ShapeSet = 1;
    if (g_CursorPriority >= 2) return;
    // The cursor animation's sequence 1 is the normal arrow (start-up
    // selects it); the controller's shapes 0, 1, 2 follow from there.
    const int32_t sequence = shape + 1;
    if (g_MouseCursor.m_Shape != sequence) g_MouseCursor.m_Changed = 1;
    g_MouseCursor.m_Shape = sequence;
    m_CursorShape = shape;
}

void CPlayerControl::SetInputLock(int32_t lock) {
    m_InputLock = static_cast<uint32_t>(lock);
    // Any nonzero lock puts the cursor back to shape 0.
    if (lock) ResetCursor();
}

void CPlayerControl::ResetCursor() { SetCursorShape(0); }

void CPlayerControl::OnLButtonUp(int, int, int) {}

void CPlayerControl::OnLButtonDown(int, int, int) {
    m_RightHeld = 0;
    m_HoverCount = 0;
    if (!ClientActive()) return;
    CRoleData* record = g_RoleHooks.getLocalPlayerRecord ? g_RoleHooks.getLocalPlayerRecord() : nullptr;
    // A left click with an item on the cursor drops it and does nothing else.
    if (record && record->m_CursorItem != -1) {
        m_Walk = 0;
        record->DropItem(-1);
        if (g_ClientHooks.takeClick) g_ClientHooks.takeClick();
        return;
    }
    if (!m_pOwn) return;
    // Without Shift a running role sends 3 with 0; with Shift, a role not yet running whose m_St
    // is above 5 sends 3 with 1.
    const bool shift = AsyncDown(plat::VK_SHIFT);
    if (!shift && m_pOwn->TestFlag(kRoleBitRunning)) Send(3, 0, 0, 0);
    else if (shift && m_pOwn->m_St > 5.0f && !m_pOwn->TestFlag(kRoleBitRunning)) Send(3, 1, 0, 0);
    // With the Alt key (VK_MENU) down, only the running toggle happens.
    if (Down(plat::VK_MENU)) return;

    const bool ctrl = Down(plat::VK_CONTROL);
    const int32_t s = LeftSkill();
    bool skillUsed = false;
    // The decisions below are made only when g_LButtonHeld is clear; otherwise the earlier m_Walk
    // stands and a walk is sent again to the current cell.
    if (!g_LButtonHeld) {
        m_Walk = 0;
        if (!m_pCell) return;
        // Ctrl uses the left skill forced (1), whatever lies under the cursor.
        if (ctrl) {
            UseSkill(s, 1, nullptr);
            skillUsed = true;
        } else {
            bool decided = false;
            // A hovered role that offers no talk is attacked only if attackable; one that offers
            // talk gets 19. A role that is neither falls through to the objects and buildings.
            if (m_pHoverRole && !RoleOffersTalk(m_pHoverRole)) {
                if (RoleAttackable(m_pHoverRole)) {
                    UseSkill(s, 0, nullptr);
                    skillUsed = true;
                    decided = true;
                }
            } else if (m_pHoverRole) {
                Send(19, HandleOf(m_pHoverRole), 0, 0);
                decided = true;
            }
            if (!decided) {
                // Cell objects of kind 23, buildings of model 135 to 137 and usable buildings each
                // send their own message and end the click; models 128 to 134 use the own role's
                // first skill; anything else walks to the cell.
                if (m_pHoverObj && m_pHoverObj->m_Kind == 23) {
                    Send(21, HandleOf(m_pHoverObj), 0, 0);
                    return;
                }
                if (m_pHoverBld) {
                    const int32_t model = m_pHoverBld->m_ModelId;
                    if (model == 135 || model == 136) {
                        Send(23, HandleOf(m_pHoverBld), 0, 0);
                        return;
                    }
                    if (model >= 128 && model <= 134) {
                        UseSkill(RoleSkillAt(m_pOwn, 0), 0, nullptr);
                        skillUsed = true;
                    } else if (model == 137) {
                        Send(24, HandleOf(m_pHoverBld), 0, 0);
                        return;
                    } else if (m_pHoverBld->IsUsable()) {
                        Send(20, m_Cell.x, m_Cell.y, HandleOf(m_pHoverBld));
                        return;
                    } else {
                        m_Walk = 1;
                    }
                } else {
                    m_Walk = 1;
                }
            }
        }
    }
    if (!m_pOwn) return;
    // A hovered attackable role without talk also triggers the left skill here when nothing above
    // used one, as on a held press; Shift or an action lock skips this.
    if (!shift && m_pHoverRole && RoleAttackable(m_pHoverRole) && !RoleOffersTalk(m_pHoverRole) &&
        !RoleActionLocked(m_pOwn) && !skillUsed) {
        UseSkill(s, ctrl ? 1 : 0, nullptr);
        return;
    }
    if (m_Walk) Send(1, m_Cell.x, m_Cell.y, 0);
}

// Turns toward the target, then uses the right skill. After a release this always happens, aimed
// at the own role's target when the target hook returns other than -1. While held, it happens only
// when the role is not action locked.
void CPlayerControl::OnRButtonDown(int, int, int) {
    m_RightHeld = 1;
    m_HoverCount = 0;
    if (ClientActive() && m_pOwn && m_pCell) {
        FollowStep();
        if (m_RightReleased) {
            const int32_t field = g_ClientHooks.getRightSkillTarget ? g_ClientHooks.getRightSkillTarget() : -1;
            UseSkill(RightSkill(), 1, field != -1 ? AsRole(m_pOwn->GetTargetRole()) : nullptr);
        } else if (!RoleActionLocked(m_pOwn)) {
            UseSkill(RightSkill(), 1, nullptr);
        }
    }
    m_RightReleased = 0;
}

void CPlayerControl::OnRButtonUp(int, int, int) { m_RightReleased = 1; }

// A first call only starts the timer; later calls act once more than 10 units of Now have passed
// since the last act.
void CPlayerControl::FollowStep() {
    const int32_t now = Now();
    if (m_FollowTimer < 0) m_FollowTimer = now;
    if (std::abs(now - m_FollowTimer) <= 10) return;
    m_FollowTimer = now;
    if (!m_pOwn) return;
    CRole* target = AsRole(m_pOwn->GetTargetRole());
    if (!target) return;
    const int dir = m_pOwn->DirectionTo({target->m_X, target->m_Y}, {m_pOwn->m_X, m_pOwn->m_Y});
    // Only a standing, unlocked role that is not yet facing its target turns, and it sends 14 with
    // the new direction.
    if (m_pOwn->m_Motion == kMotionStand && dir != m_pOwn->m_Facing && !RoleActionLocked(m_pOwn)) {
        m_pOwn->SetDirection(dir);
        Send(14, dir, 0, 0);
    }
}

int32_t CPlayerControl::MaxChainLength() const {
    // The magic code records actions in the server pass, where m_pOwn may
    // not be set yet (or was cleared with the client): the selection's own
    // role is the one whose chains count. Without any role: -1 (unknown).
    const CRole* own = m_pOwn ? m_pOwn : g_Selection ? g_Selection->GetRole() : nullptr;
    if (!own) return -1;
    // The largest child count among the role's skills; 0 when it has none.
    int32_t longest = 0;
    for (int32_t i = 0, n = RoleSkillCount(own); i < n; ++i)
        longest = std::max(longest, ComboChildCount(RoleSkillAt(own, i)));
    return longest;
}

// The stage of skill k's chain that the requested skill would fire, or -1, with that child written
// to *winner.
int32_t CPlayerControl::ChainStage(int32_t k, int32_t requested, ComboChild* winner) {
    const int32_t n = ComboChildCount(k);
    // A child without a record reads trigger -1: it never matches "no skill".
    if (n == 0 || requested < 0) return -1;
    if (m_Actions.empty()) {
        const ComboChild first = ComboChildAt(k, 0);
        if (first.trigger != requested) return -1;
        *winner = first;
        return 0;
    }
    int32_t stage = 0;
    // With fewer actions than children, stage counts the leading children that the actions match
    // in order. A list as long as the chain or longer stays at stage 0. E.g. triggers 5, 7, 9 and
    // actions {5, 7}: stage 2.
    if (static_cast<int32_t>(m_Actions.size()) < n) {
        while (stage < static_cast<int32_t>(m_Actions.size()) && ComboChildAt(k, stage).trigger == m_Actions[size_t(stage)])
            ++stage;
    }
    int32_t at = stage;
    ComboChild child = ComboChildAt(k, at);
    if (stage > 0) {
        // A stage without timing hands over to the first later child with one.
        while (child.timing <= 0 && at + 1 < n) child = ComboChildAt(k, ++at);
    }
    const int32_t dir8 = m_pOwn ? GetDir8(m_Aim, {m_pOwn->m_X, m_pOwn->m_Y}) : 0;
    // The chosen child must trigger the request and pass ComboTimingCheck on the last action, the
    // current time and the 8-way direction between the aim and the own role.
    if (child.trigger != requested || ComboTimingCheck(child, m_Last, Now(), dir8) != 1) return -1;
    *winner = child;
    return at;
}

// Among the own role's usable skills, the chain with the highest stage wins, and ties keep the
// earlier one; skills of 10000 or more skip the chains.
int CPlayerControl::UseSkill(int32_t skill, int32_t force, CRole* target) {
    CRole* own = m_pOwn;
    if (!own || RoleSkillCount(own) == 0) return 0;
    if (!target) target = m_pHoverRole;
    ComboChild win;
    int32_t best = -1;
    // Below 10000 a base skill, -1 (no skill on the button) included: it is
    // used only through a chain, and no chain is triggered by -1, so it is
    // queued and nothing is sent.
    if (skill < 10000) {
        for (int32_t i = 0, n = RoleSkillCount(own); i < n; ++i) {
            const int32_t k = RoleSkillAt(own, i);
            if (k < 0 || own->GetSkillLevel(k) == -1) continue;
            ComboChild c;
            const int32_t stage = ChainStage(k, skill, &c);
            if (stage > best) {
                best = stage;
                win = c;
            }
        }
        // When no chain fits, the request is queued for kQueuedSkillTicks unless one is already
        // queued. A last action whose end was stamped then clears the record, so the chains
        // restart.
        if (best < 0) {
            if (m_QueuedCount <= 0) {
                m_QueuedSkill = skill;
                m_QueuedArg = force;
                m_QueuedCount = kQueuedSkillTicks;
            }
            if (m_Last.end != -1) ClearActions();
            return 0;
        }
        skill = win.skill;
    }
    // A winning child with a positive target field aims at the own role's target when nothing else
    // is targeted.
    if (!target && best >= 0 && win.target > 0) target = AsRole(own->GetTargetRole());
    if (target && g_Selection) g_Selection->SetTarget(target->m_Handle);

    const bool combo = !m_Actions.empty();
    const bool base = skill < 10000;
    const bool targetAlive = target && !target->m_Dead;
    // Outside a combination, a base skill the role lacks or cannot use plays effect 2 and sends
    // nothing. Unforced, a live target gets 11, else a hovered building gets 11, else 10 with the
    // aim point.
    if (!combo) {
        const CSkillDef* def = base ? own->GetKnownSkill(skill) : nullptr;
        if (base && (!def || !own->CanUseSkill(def))) {
            PlayEffect(2, 0, 100, 0);
            return 0;
        }
        if (force == 0) {
            if (targetAlive) Send(11, skill, HandleOf(target), 0);
            else if (m_pHoverBld) Send(11, skill, HandleOf(m_pHoverBld), 0);
            else Send(10, skill, m_Aim.x, m_Aim.y);
        } else if (target) {
            // Forced, a target is aimed at even when it lies dead; only
            // within a combination does a dead one give the aim point.
            Send(9, skill, HandleOf(target), 0);
        } else {
            Send(10, skill, m_Aim.x, m_Aim.y);
        }
    } else if (!targetAlive) {
        Send(10, skill, m_Aim.x, m_Aim.y);
    } else if (force == 0 && base && own->GetSkillRange(skill) < 97) {
        Send(11, skill, HandleOf(target), 0);
    } else {
        Send(9, skill, HandleOf(target), 0);
    }
    return 1;
}

void CPlayerControl::LoadSkillTables() {
    // Both tables are read from the directory that GetMbDirectory gives.
    const std::string dir = GetMbDirectory();
    g_SkillTable.Load((dir + "Skill.ini").c_str());
    g_SkillChildTable.Load((dir + "SkillChild.ini").c_str());
}

// The last action reads -1 in skill, start and end, so UseSkill's end check stays quiet until the
// next stamp.
void CPlayerControl::ClearActions() {
    m_Last.skill = -1;
    m_Last.start = -1;
    m_Last.end = -1;
    m_Actions.clear();
}

// The new last action keeps end -1 until StampActionTick; skill -1 updates the timing without
// adding to the list.
void CPlayerControl::RecordAction(int32_t skill, int32_t a, int32_t b) {
    m_Last = {skill, Now(), -1, a, b};
    if (skill != -1) {
        m_Actions.push_back(skill);
        // A list longer than every chain gives stage 0 anyway: keep one
        // entry more than the longest chain, so a long fight does not grow it.
        const int32_t longest = MaxChainLength();
        // E.g. longest 3: keep 4, so a fifth entry drops the oldest; with no role (-1) nothing is
        // trimmed.
        const size_t keep = static_cast<size_t>(longest) + 1;
        if (longest >= 0 && m_Actions.size() > keep) m_Actions.erase(m_Actions.begin(), m_Actions.end() - static_cast<std::ptrdiff_t>(keep));
    }
    // While the right button is held and a slot is selected, each recorded action raises the use
    // counter by one.
    if (m_RightHeld && HasSelectedSlot() && g_ClientHooks.getUseCounter && g_ClientHooks.setUseCounter)
        g_ClientHooks.setUseCounter(g_ClientHooks.getUseCounter() + 1);
}

// Marks the last action finished now; UseSkill reads this end and passes m_Last to the timing
// check.
void CPlayerControl::StampActionTick() { m_Last.end = Now(); }
