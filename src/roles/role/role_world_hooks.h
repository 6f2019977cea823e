#pragma once
// The roles' classes into the world's and the scenes' hooks: the role
// factory (the AI role, and the player's role for kind 60), the role's
// calls from the world and the scenes, the packs, the sheet copies and the
// magic objects. It stands above every role class it makes.

// The role classes into the world's and the scenes' hooks.
void InstallRoleHooks();
