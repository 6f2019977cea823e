#pragma once
// The items' part of the world's hooks: the drops of a dying role or an
// opened building, and each world's merchant registry.

// GenerateDrops and the merchant registry into g_WorldHooks.
void InstallItemHooks();
