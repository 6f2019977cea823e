#pragma once
// The player's record as the lower libraries reach it: the hooks through
// which the scenes, the world, the grid searches, the roles and the items
// ask the host about it. The record itself, made and dropped with the
// running game, is the host's (game_host.h).
#include <cstdint>

#include "roles/record/role_data.h"  // the records the hooks hand around

// The player character's data id.
constexpr int32_t kPlayerDataId = 1;

// The record calls of the scenes (world/scene_hooks.h), the world's
// getItemSkill and getRoleSheetValue, the grid searches' follower test,
// the roles' getLocalPlayerRecord and the items' record operations.
void InstallHostSceneHooks();
