#pragma once
// The roles', scripts' and record's calls into the talk panels
// (g_RoleHooks, g_RecordHooks): installed at start-up.
void InstallTalkPanelHooks();
