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
// The fallbacks (GBK): "保存失败", "读取失败".
inline constexpr const char* kSaveFailedText = "\xB1\xA3\xB4\xE6\xCA\xA7\xB0\xDC";
inline constexpr const char* kLoadFailedText = "\xB6\xC1\xC8\xA1\xCA\xA7\xB0\xDC";
// The notice after a load that took an older slot of the save because the
// newest was damaged (GBK): "最新的存档已损坏，已读取较早的一份。"
inline constexpr const char* kLoadFellBackText =
    "\xD7\xEE\xD0\xC2\xB5\xC4\xB4\xE6\xB5\xB5\xD2\xD1\xCB\xF0\xBB\xB5\xA3\xAC\xD2\xD1\xB6\xC1\xC8\xA1\xBD\xCF"
    "\xD4\xE7\xB5\xC4\xD2\xBB\xB7\xDD\xA1\xA3";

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
// The notice of a load that fell back to an older slot, on the loaded
// game's first tick.
void ShowPendingLoadNotice();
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
