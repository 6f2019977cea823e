// Body parts a role loses and its death: the death action, the reward, the
// corpse or the flung parts, the death packet to the watching clients.
#include <algorithm>
#include <string>
#include <vector>

#include "core/packet.h"
#include "core/txt_table.h"
#include "gfx/anim.h"
#include "gfx/role_sprite.h"
#include "platform/random.h"
#include "platform/text.h"
#include "roles/magic/magic.h"
#include "roles/role/role.h"
#include "roles/role/role_posture_util.h"
#include "roles/role_hooks.h"
#include "world/objects/obj_mng.h"
#include "world/scene/scn_mng.h"
#include "world/scene/view_tracker.h"
#include "world/scene/world_globals.h"
#include "world/things/corpse.h"

using role_posture::InPlayerCamps;

namespace role_death_cpp {
constexpr int32_t kBloodEffect = 73;
constexpr const char* kFlungParts[9] = {"HD", "TK", "LE", "RE", "LA", "LH", "RA", "RH", "SD"};

// Returns the items of one column of the row in order. An empty list comes back when the row is
// null or the column holds no value or string. Null items, empty items and items that start with a
// space are skipped.
std::vector<std::string> PartList(const CTxtRow* row, int col) {
    std::vector<std::string> out;
    if (!row || !row->HasValue(col) || !row->GetString(col)) return out;
    const int n = row->GetItemCount(col);
    for (int i = 0; i < n; ++i)
        if (const char* s = row->GetStringItem(col, i); s && *s && *s != ' ') out.emplace_back(s);
    return out;
}

// Each later shown candidate replaces the choice with probability 1/(n+1).
const char* PickShown(CRoleSprite* sprite, const std::vector<std::string>& list) {
    // The returned pointer must outlive the list, which callers often pass as a temporary from
    // PartList. It stays valid only until the next call, which overwrites it.
    static std::string s_Pick;
    int n = 0;
    const std::string* pick = nullptr;
    for (const std::string& name : list) {
        if (!IsRoleSpritePartShown(sprite, name.c_str())) continue;
        // With three shown candidates, the first is taken at n=0 (Rand()%1 is always 0). The
        // second replaces it when Rand()%2==0, and the third when Rand()%3==0, so each ends up
        // chosen one time in three.
        if (plat::Rand() % (n + 1) == 0) pick = &name;
        ++n;
    }
    if (!pick) return nullptr;
    s_Pick = *pick;
    return s_Pick.c_str();
}

// The role's current variants as CCorpse::SetSprite reads them: the first
// three characters of each item, four characters apart.
std::string CurrentVariants(const CRoleSprite* sprite) {
    const std::string all = GetRolePartFileName(sprite);
    std::string out;
    size_t start = 0;
    // For "abcd*efgh" the first pass gives "abc" and start 5. The second finds no '*', appends
    // "*efg" and ends with start 10, so the result is "abc*efg". An empty name yields an empty
    // string.
    while (start <= all.size()) {
        size_t end = all.find('*', start);
        if (end == std::string::npos) end = all.size();
        if (!out.empty()) out += '*';
        out += all.substr(start, std::min<size_t>(3, end - start));
        start = end + 1;
    }
    return out;
}
} // namespace role_death_cpp
using namespace role_death_cpp;

// ---------------------------------------------------------------- body parts

const char* CRole::PickLosablePart() {
    if (!m_pSprite) return nullptr;
    const char* pick = PickShown(m_pSprite, PartList(m_pModelRow, 24));
    if (pick && IsRoleSpritePartShown(m_pSprite, pick)) return pick;
    static std::string s_Last;
    const std::vector<std::string> heads = PartList(m_pModelRow, 25);
    for (auto it = heads.rbegin(); it != heads.rend(); ++it)
        if (IsRoleSpritePartShown(m_pSprite, it->c_str())) {
            s_Last = *it;
            return s_Last.c_str();
        }
    return nullptr;
}

int CRole::CanLosePart() {
    // The pick is random, so a later LosePart(nullptr) may choose a different part than the one
    // checked here. The result is 1 only when some part is shown and it is not the column-22 part.
    const char* part = PickLosablePart();
    if (!part || !IsRoleSpritePartShown(m_pSprite, part)) return 0;
    const char* weapon = m_pModelRow ? m_pModelRow->GetString(22) : nullptr;
    return weapon && plat::EqualsNoCase(part, weapon) ? 0 : 1;
}

// With a null name a random losable part is chosen. Nothing happens, and nullptr is returned,
// unless the part is still shown on the role.
CGameObj* CRole::LosePart(const char* name) {
    std::string part = name ? name : "";
    if (!name) {
        const char* pick = PickLosablePart();
        if (!pick) return nullptr;
        part = pick;
    }
    if (!m_pSprite || !IsRoleSpritePartShown(m_pSprite, part.c_str())) return nullptr;
    SetStaggerThreshold(0);
    CGameObj* flung = DropPart(part.c_str(), nullptr);
    const char* weapon = m_pModelRow ? m_pModelRow->GetString(22) : nullptr;
    const char* legs = m_pModelRow ? m_pModelRow->GetStringItem(23, 0) : nullptr;
    // Losing the column-22 part kills the role in mode 6, which can fling a further part in Die.
    // The piece already dropped is still returned.
    if (weapon && ModelHas(22) && plat::EqualsNoCase(part.c_str(), weapon)) {
        Die(6, 0);
    } else if (legs && plat::EqualsNoCase(part.c_str(), legs)) {
        // Losing the first item of column 23 leaves the role unable to run.
        m_RunAllowed = 0;
    }
    return flung;
}

// Moves one named part from the role onto a falling piece, or onto `corpse` when that is already a
// CCorpsePart. Several parts can share one piece this way. Returns the piece, or nullptr for a
// null name or a role without a sprite.
CGameObj* CRole::DropPart(const char* name, CGameObj* corpse) {
    if (!name || !m_pSprite) return nullptr;
    auto* part = dynamic_cast<CCorpsePart*>(corpse);
    if (!part) {
        const std::string variants = CurrentVariants(m_pSprite);
        part = new CCorpsePart;
        part->PlaceAt(6, m_X, m_Y, m_Facing, ModelInt(1), m_Height);
        part->SetSprite(variants.c_str());
        part->SetRoleData(m_pLevelRow, 0);
        part->SetState(CCorpseBase::kFalling);
        // A role knocked up when the part drops starts the piece at its last frame, so the piece
        // does not replay the fall.
        if (m_Posture == kPostureKnockedUp)
            if (CAnimRes* a = part->GetCurAnim())
                if (CAnimPlayer* p = a->CurrentPlayer()) p->m_CurFrame = std::max(0, p->m_FrameCount - 1);
        if (g_CurObjMng) g_CurObjMng->Register(part->m_Handle);
        // A new piece starts with every part hidden, so it shows only the parts dropped onto it.
        ShowAllRoleSpriteParts(part->m_pSprite, 0);
    }
    ShowRoleSpritePart(part->m_pSprite, name, 1);
    ShowRoleSpritePart(m_pSprite, name, 0);
    part->SetPart(name);
    // All parts but these three emit kBloodEffect at the role.
    if (!plat::EqualsNoCase(name, "RH") && !plat::EqualsNoCase(name, "RE") && !plat::EqualsNoCase(name, "LE")) EmitEffect(kBloodEffect);
    return part;
}

// ---------------------------------------------------------------- death

int CRole::DeathAction() {
    if (m_DeathAction == 0) return 0;
    if (m_DeathAction < 0) {
        // A negative value replaces the role with model -m_DeathAction. The old role leaves
        // without a corpse, and its hidden parts, except "SD", stay hidden on the new one.
        m_NoCorpse = 1;
        Remove();
        const CGamePoint cell = GetCell();
        // "Role.txt" may hold any number: below -65535 names no model.
        const int64_t model = -int64_t{m_DeathAction};
        // For m_DeathAction -120, model 120 is added at the old cell. A model above 65535 would
        // wrap in the uint16_t cast, so none is added, yet the old role is still removed and 1
        // returned.
        CRole* next = g_CurObjMng && model <= 65535
                          ? AsRole(g_CurObjMng->AddRole(static_cast<uint16_t>(model), cell.x, cell.y, 0, 0, 0, -1, -1))
                          : nullptr;
        if (next) {
            for (int32_t i = 0, n = GetRoleSpritePartCount(m_pSprite); i < n; ++i) {
                const std::string name = GetRoleSpritePartName(m_pSprite, i);
                if (!IsRoleSpritePartShownAt(m_pSprite, i) && !plat::EqualsNoCase(name.c_str(), "SD"))
                    ShowRoleSpritePart(next->m_pSprite, name.c_str(), 0);
            }
            next->SetPos(m_X, m_Y);
            next->SetMotion(kMotionStand, 0, 0, 0);
            next->UseSkillTowardFacing();
            if (const char* picture = GetPictureName()) next->SetPictureName(picture);
        }
        return 1;
    }
    CGamePoint ahead{m_X, m_Y};
    // The order targets the point 64 units ahead along the 8-way facing.
    MoveDir8(ahead, GetFacing8(), 64);
    PlaySpecialAnim(-1, 1);
    GiveOrder(10, m_DeathAction, ahead.x, ahead.y, 1, 0);
    const int mounted = HasMount();
    // A mounted role is kept at 1 HP or more and the death stops there. An unmounted one goes on
    // to die after giving the order.
    if (mounted && m_Hp < 1.0f) m_Hp = 1.0f;
    m_DeathAction = 0;
    return mounted ? 1 : 0;
}

void CRole::Die(int32_t mode, int32_t flag) {
    if (m_Removed || m_Dead) return;
    m_Nu = 0;
    if (g_CurScene && !InPlayerCamps(m_Camp) && g_RoleHooks.setTriggerDeathFlag)
        g_RoleHooks.setTriggerDeathFlag(g_CurScene->m_pTriggers);
    // Mode 1 skips the death action. The check after it covers a death action that removed the
    // role.
    if (mode != 1 && DeathAction()) return;
    if (m_Removed) return;
    // The role it holds by a hit goes free: a dead role never casts again,
    // and one that dies in place would hold it for good.
    m_GrabNote = 0;
    // Mode -1 takes the role's no-corpse setting as its mode.
    if (mode == -1) mode = m_NoCorpse;
    m_DeathMode = mode;
    // Every death but mode 1 with flag 0 gives the kill reward.
    if (!(mode == 1 && flag == 0)) OnKillReward();
    // Without model column 27 the role is not removed. It stays where it is, dead and untouchable,
    // playing the column-19 animation for its facing.
    if (!ModelHas(27)) {
        if (ModelHas(19)) SetAnimIndex(ModelInt(19) + m_Facing);
        m_Dead = 1;
        SetFlag(kRoleBitUntouchable, 1);
        m_Hp += 1.0f;
        return;
    }
    // The watchers keep the role until its death packet has gone.
    m_Dying = 1;
    m_Dead = 1;
    Remove();
    // finish runs last on every path below, after the death packet where one is sent.
    const auto finish = [this] {
        m_Dying = 0;
        UntrackRole();
    };
    // Mode 1 drops nothing and sends no packet; the death animation plays only when flag is set.
    if (mode == 1) {
        if (flag) PlayDeathOnce();
        finish();
        return;
    }
    PlayDeathOnce();
    if (InPlayerCamps(m_Camp) && g_CurScene)
        if (CViewTracker* t = g_CurScene->FindTrackerByRole(m_Handle)) t->ShowDeathNotice();
    // A tumbling role gets no drop roll; any other role rolls on the always-drop table.
    if (m_Posture != kPostureTumbling) DropRoll(1);
    if (ModelInt(8) == 50) {
        finish();
        return;
    }

    // heads counts the column-25 items, shown or not.
    const int32_t heads = m_pModelRow && m_pModelRow->HasValue(25) ? m_pModelRow->GetItemCount(25) : 0;
    CAnimPlayer* player = GetCurrentAnim();
    const int32_t frame = player ? player->m_CurFrame : 0;
    // Modes 6, 7 and 9 fling parts only for a role with at least two heads that is neither knocked
    // up nor well into a tumble. For example, heads 1 with mode 7 becomes mode 0, builds a whole
    // corpse, and the packet carries 0.
    if (m_Posture == kPostureKnockedUp || (m_Posture == kPostureTumbling && (frame >= 2 || m_PostureSub == 2)) ||
        heads < 2)
        mode = 0;

    // Only roles with fewer than two heads leave a whole corpse, and only while some part is still
    // shown. Parts already lost stay hidden on it.
    if (heads < 2 && m_pSprite) {
        bool anyShown = false;
        for (int32_t i = 0, n = GetRoleSpritePartCount(m_pSprite); i < n; ++i)
            if (IsRoleSpritePartShownAt(m_pSprite, i)) anyShown = true;
        if (anyShown) {
            const std::string variants = CurrentVariants(m_pSprite);
            auto* body = new CCorpse;
            body->PlaceAt(6, m_X, m_Y, m_Facing, ModelInt(1), m_Height);
            body->SetSprite(variants.c_str());
            body->SetState(CCorpseBase::kFalling);
            body->SetRoleData(m_pLevelRow, 0);
            body->SetName(GetName());
            for (int32_t i = 0, n = GetRoleSpritePartCount(m_pSprite); i < n; ++i)
                if (!IsRoleSpritePartShownAt(m_pSprite, i)) ShowRoleSpritePartAt(body->m_pSprite, i, 0);
            // A role on the ground or tumbling leaves a corpse that starts at its last frame.
            if (m_Posture == kPostureKnockedUp || m_Posture == kPostureTumbling)
                if (CAnimRes* a = body->GetCurAnim())
                    if (CAnimPlayer* p = a->CurrentPlayer()) p->m_CurFrame = std::max(0, p->m_FrameCount - 1);
            if (g_CurObjMng) g_CurObjMng->Register(body->m_Handle);
        }
    }

    if (mode == 6) {
        if (const char* head = PickShown(m_pSprite, PartList(m_pModelRow, 25))) {
            const std::string name = head;
            if (auto* part = dynamic_cast<CCorpseBase*>(DropPart(name.c_str(), nullptr)))
                part->SetCountdown(plat::Rand() % 10 + 15);
        }
    } else if (mode == 7) {
        CGameObj* chain = nullptr;
        // The first shown part creates a piece, and each later part is passed that piece, so all
        // flung parts share one object.
        for (const char* name : kFlungParts)
            if (m_pSprite && IsRoleSpritePartShown(m_pSprite, name))
                if (CGameObj* p = DropPart(name, chain)) chain = p;
        if (auto* last = dynamic_cast<CCorpse*>(chain)) last->SetEffect(2);
    } else if (mode == 9) {
        // Column 24 parts come first, then column 25 parts, each on its own piece. The countdowns
        // add up, for example 17, then 17+22=39, so the pieces go one after another.
        std::vector<std::string> names = PartList(m_pModelRow, 24);
        for (const std::string& h : PartList(m_pModelRow, 25)) names.push_back(h);
        int32_t spin = 0;
        for (const std::string& name : names) {
            if (!m_pSprite || !IsRoleSpritePartShown(m_pSprite, name.c_str())) continue;
            spin += plat::Rand() % 10 + 15;
            if (auto* part = dynamic_cast<CCorpseBase*>(DropPart(name.c_str(), nullptr))) part->SetCountdown(spin);
        }
    }

    if (g_CurScene) {
        // The packet carries the final mode, after the forcing to 0 above, so watchers see the
        // death that actually happened.
        PacketFields f;
        f.type = kPacketRoleState;
        f.sub = kRoleSubDeath;
        f.handle = m_Handle;
        f.value = mode;
        uint8_t packet[5];
        WritePacket(f, packet, 5);
        g_CurScene->SendToWatchers(packet);
    }
    finish();
}

void CRole::RemoveBoundMagic() {
    if (m_pBoundMagic) m_pBoundMagic->Remove();
    // Cleared even when null, so a second call does nothing.
    m_pBoundMagic = nullptr;
}

// The last attacker is the handle a hit excludes from its own throw.
CGameObj* CRole::GetLastAttacker() {
    // m_ExcludeHandle, set by OnHit to the hitting magic's owner, takes precedence over
    // m_LastAttacker. A zero handle gives nullptr.
    const ObjHandle h = m_ExcludeHandle ? static_cast<ObjHandle>(m_ExcludeHandle) : m_LastAttacker;
    return h ? GetRoleByHandle(h) : nullptr;
}
