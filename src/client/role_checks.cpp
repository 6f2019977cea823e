/*
 * Answers yes/no questions about a role; each answer is 0 for a null role.
 */
#include "client/role_checks.h"

#include "core/txt_table.h"
#include "roles/role/role.h"
#include "world/scene/world_hooks.h"

int RoleActionLocked(const CRole* role) { return role && role->HasMount() ? 1 : 0; }
int RoleOffersTalk(const CRole* role) { return role && role->m_TalkId != -1 ? 1 : 0; }
int RoleAttackable(const CRole* role) {
    if (!role || role->m_Camp < 0 || role->m_Camp > 99) return 0;
    const CTxtRow* row = g_WorldHooks.getRoleModelRow ? g_WorldHooks.getRoleModelRow(role) : nullptr;
    // With no row hook, a role in camp 0-99 counts as attackable.
    return row && row->HasValue(31) ? 0 : 1;
}
