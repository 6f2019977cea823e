#pragma once
// The world's magic factory: the visible class of a "SkillChild.ini" row
// (projectiles, blasts, bursts, wanderers), installed as the world's
// createMagic hook with the particle ring's hooks.
class CGameObj;

// Builds the class of a "SkillChild.ini" row (null for other kinds), sets
// its position and runs InitFromDefinition and kind 300's placement; not
// registered.
CGameObj* CreateAnimMagic(int defId, int x, int y, CGameObj* parent);

// Installs createMagic and the particle ring hooks.
void InstallAnimMagicHooks();
