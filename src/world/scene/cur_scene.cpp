/*
 * Holds the current scene, the live manager and the scene call table, each empty at start.
 */
#include "world/scene/cur_scene.h"

CScene* g_CurScene = nullptr;
CScnMng* g_LiveScnMng = nullptr;
CCurSceneCalls g_CurSceneCalls;
