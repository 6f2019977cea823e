#pragma once
// The game's process-wide state by family, put back as the process starts
// it: one helper per family, shared by every fixture that touches it, so
// that a test passes alone and in any order.
#include "app/links.h"
#include "client/client_hooks.h"
#include "core/msg_endpoint.h"
#include "gfx/effect3d.h"
#include "host/game_host.h"
#include "roles/items/item_record.h"
#include "roles/magic/effect_calls.h"
#include "roles/record/record_hooks.h"
#include "roles/role/role.h"
#include "roles/role_hooks.h"
#include "roles/save/save_record_ops.h"
#include "support/kept.h"
#include "ui/character/character_links.h"
#include "ui/framework/jm_desk.h"
#include "ui/items/item_links.h"
#include "ui/save/jm_ending.h"
#include "ui/talk/talk_hooks.h"
#include "ui/title/jm_settings.h"
#include "world/map/line_walk.h"
#include "world/objects/obj_mng_calls.h"
#include "world/scene/cur_scene.h"
#include "world/scene/scene_hooks.h"
#include "world/scene/world_hooks.h"
#include "world/scene/world_sound.h"

namespace vtest {

// Every table of calls up that a library declares and start-up fills.
using KeptHookTables =
    Kept<g_WorldHooks, g_SceneHooks, g_GridSearchHooks, g_WorldSound, g_ObjMngCalls, g_CurSceneCalls,
         g_EndpointObjects, g_EffectProbe, g_ItemRecordOps, g_RecordHooks, g_RoleHooks, g_RolePackCalls,
         g_SaveRecordOps, g_ClientHooks, g_HostUiHooks, g_JMHooks, g_JMItemHooks, g_JMEndingNarration,
         g_JMCharacterLinks, g_TalkHooks, g_JMSettingsHooks, g_SaveRunningGame, CEffect3D::s_LoadGesturePatterns>;

// The save manager as the process starts it: no save folder yet (it is
// built from the program folder on first use), name "test", slot 0, no
// summary of a loaded game.
void RenewSaveMgr();

// No sound plays, no sound table is loaded and no sound device is open (the
// silent device's thread has ended); a new media manager (music and movies)
// that knows no window, volumes full, the default device factory.
void ReleaseSoundState();

// The clip rectangle of every frame draw back to nothing, as before the
// first frame.
void ResetViewRect();

// The tables start-up reads, emptied.
void ClearStartupTables();

// A running game ended as the program ends it (host, panels, the game
// object's shutdown, display, effect layer), then a new game object and
// everything the game's start leaves behind put back: tables, scene,
// calendar, random generator, message lists and boxes, sound, save manager,
// view. Safe on a game that never started.
void EndGame();

} // namespace vtest
