// Role operations the record calls (see role_calls.h).
#include "roles/record/role_calls.h"

#include <algorithm>

#include "core/txt_table.h"
#include "gfx/role_sprite.h"
#include "roles/record/role_data.h"
#include "roles/ai/ai_role.h"
#include "roles/role/role.h"

void RoleSaveToSheet(CRole* role, CRoleData* record) {
    if (!role || !record) return;
    const char* name = role->GetName();
    record->m_Name = name ? name : "";
    const char* picture = role->GetPictureName();
    record->m_PictureName = picture ? picture : "";
    if (role->m_pSprite) record->m_SpritePartName = GetRolePartFileName(role->m_pSprite, true);
    // HP and Qi are clamped before the int cast. 2147483520 is the largest float below 2^31, so
    // the conversion stays in range. A null name or picture saves as an empty string, and with no
    // sprite the part name keeps its old value.
    record->m_HP = static_cast<int32_t>(std::clamp(role->m_Hp, -2147483648.0f, 2147483520.0f));
    record->m_Qi = static_cast<int32_t>(std::clamp(role->m_Qi, -2147483648.0f, 2147483520.0f));
    record->m_Nu = role->m_Nu;
}

void RoleRefreshPools(CRole* role) {
    if (!role) return;
    role->AddHP(0.0f);
    role->AddQi(0.0f);
    role->AddST(0.0f);
}

void RoleSetSpriteSet(CRole* role, const char* name) {
    if (role && name) role->SetSpriteSet(name);
}

void RoleSetLeader(CRole* follower, CRole* leader) {
    // Only AI roles follow a leader.
    if (auto* ai = dynamic_cast<CAiRole*>(follower)) {
        // Other followers are ignored. A null leader clears the link to handle 0 and record id -1.
        ai->m_LeaderHandle = leader ? leader->m_Handle : 0;
        ai->m_LeaderRecordId = leader ? leader->m_DataId : -1;
    }
}
