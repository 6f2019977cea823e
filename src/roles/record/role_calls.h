#pragma once
// Role operations the record calls, kept in one place so the record's
// code names them the way it uses them.
#include <cstdint>

class CRole;
class CRoleData;

// CRole::SaveToSheet: name, picture, sprite-set name and pools into the
// record.
void RoleSaveToSheet(CRole* role, CRoleData* record);
// The role's HP, Qi and ST updates with 0 after an equipment change
// (pools above a lowered maximum come down to it).
void RoleRefreshPools(CRole* role);
// CRole::SetSpriteSet (name).
void RoleSetSpriteSet(CRole* role, const char* name);
// The follower's leader becomes `leader` (AI roles only).
void RoleSetLeader(CRole* follower, CRole* leader);
