/*
 * Maps a skill-child row's kind (and, for kind 201, its column 6) to a magic class, places and
 * initialises that object, and installs the mapping as the world's createMagic hook.
 */
#include "roles/magic/anim/magic_factory.h"

#include "roles/magic/anim/magic_kinds.h"
#include "roles/magic/anim/particle_ring.h"
#include "roles/magic/anim/projectile.h"
#include "roles/tables/skill_table.h"
#include "world/scene/world_hooks.h"

// Unknown kinds and kind-201 rows outside 1-5 return null before anything is allocated, and
// coordinates are cut to 16 bits. Kind 300 runs AfterCreate only after InitFromDefinition has
// copied the owner and target handles its follow choice reads.
CGameObj* CreateAnimMagic(int defId, int x, int y, CGameObj* parent) {
    const CSkillChildDef* def = g_SkillChildTable.GetAt(defId);
    if (!def) return nullptr;
    CAnimMagic* m = nullptr;
    CMagic300* blast = nullptr;
    switch (def->kind) {
    case 201:
        switch (def->col6) {
        case 1:
        case 3:
        case 5: m = new CMagic201; break;
        case 2: m = new CMagic201_2; break;
        case 4: m = new CMagic201_4; break;
        default: return nullptr;
        }
        break;
    case 300: m = blast = new CMagic300; break;
    case 500: m = new CMagic500; break;
    case 510: m = new CMagic510; break;
    default: return nullptr;
    }
    m->SetPos(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
    m->InitFromDefinition(def, parent);
    if (blast) blast->AfterCreate(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
    return m;
}

void InstallAnimMagicHooks() {
    g_WorldHooks.createMagic = CreateAnimMagic;
    InstallParticleRingHooks();
}
