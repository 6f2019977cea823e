#pragma once
// Calls of the game object into other subsystems: the client (its world,
// view and selection) and the save manager. The display surface's calls
// are in display_links.h.
// The client's view is drawn by its view port, the scene painter
// (client/painter.h).
#include <cstdint>
#include <string>

class CSurface;

// Client side (game host's client, its selection and view port).
bool ClientExists();
// The client's active flag (set when its own role is created, cleared by
// host control 13/1).
bool ClientIsActive();
void ClientMakeWorldCurrent();
void ClientDrawView(CSurface* target);
void ClientUpdateViewPort();
void ClientStartShake();
// Scrolls the client's view port by `step` when it has one (-1 repaints
// the whole view).
void ClientScrollView(int step);
// The player's role (the client's selection) has a target role that
// cannot act now.
bool PlayerTargetCannotAct();
// The black-flagged triggers of the client's scene.
void RunSceneBlackTriggers();

// A failed save's or load's box: the text table's line `row` (the fallback
// when the table has none) and the reason under it.
std::string FailureBoxText(int row, const char* fallback, const std::string& reason);

// Save games (g_SaveMgr, roles/save_mgr.h). Returns -1 when there is no
// running game with a player's role, else the save result (0 failure, the
// reason in g_SaveMgr.LastError()). Tests may replace the pointer.
extern int (*g_SaveRunningGame)();
// The running game's player's role (the local client's), null without one.
class CGameObj;
CGameObj* RunningPlayerRole();
// Loads the named save and restarts the game host with it. On failure the
// reason is shown in a message box, the title state is requested and 0
// returned.
int LoadSavedGame(const std::string& name);
// The save manager's part of a new game.
// A summary "Save\<name>.sav" exists in the program folder.
int SaveGameExists(const char* name);
// 1 and stored for a valid birthday (29 February in every year), else 0
// with nothing stored.
int SaveSetMonthDay(int month, int day);
// Name and difficulty of a new game; play time and death count start
// again. A name that is no plain file name is not taken.
void SaveSetNewGame(const char* name, int difficulty);

// The process-wide scene-change flag: CloseSceneJM raises it, roles and
// effects set and clear it, all through g_RoleHooks.setSceneChangeFlag.
extern int32_t g_SceneChangeFlag;
