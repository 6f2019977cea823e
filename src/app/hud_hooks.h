#pragma once
// The head-up display's and the play panels' hooks: the controller's skill
// questions, the roles' and the record's calls, the save game's HUD block,
// the timer, the combo counter's hit count.
void InstallHudHooks();
