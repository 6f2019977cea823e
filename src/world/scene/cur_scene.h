#pragma once
// The scene being worked on, as the units below the scenes see it: objects,
// buildings, things and the weather name the current scene and send through
// it, but the scenes (scn_mng.h) sit above them and own their worlds. The
// scenes install these calls when the first scene or scene manager is made;
// a scene is current or the manager is live only after that.
#include <cstdint>

class CScene;
class CScnMng;
class CMsgEndpoint;
class CTxtRow;

// The scene being worked on; SetCurrentScene (scn_mng.h) also makes its
// world current.
extern CScene* g_CurScene;
// The scene manager of the running game (null when none): the client finds
// its scene through it.
extern CScnMng* g_LiveScnMng;

struct CCurSceneCalls {
    // CScene::SendInView, Broadcast, TrackObjectAll.
    void (*sendInView)(CScene* scene, const uint8_t* packet, int x, int y) = nullptr;
    void (*broadcast)(CScene* scene, const uint8_t* packet) = nullptr;
    void (*trackObjectAll)(CScene* scene, uint32_t handle, int on) = nullptr;
    // CScene::TrackBuildingAll.
    void (*trackBuildingAll)(CScene* scene, uint32_t handle, int on) = nullptr;
    // CScene::GetScnType and GetLevelOffset.
    int (*getScnType)(const CScene* scene) = nullptr;
    int (*getLevelOffset)(const CScene* scene) = nullptr;
    // The scene as the endpoint its packets go out by.
    CMsgEndpoint* (*endpoint)(CScene* scene) = nullptr;
    // The scene's weather scheduler takes the "ScnInfo.txt" row.
    void (*loadWeather)(CScene* scene, const CTxtRow* row) = nullptr;
    // CScnMng::EnterScene (name, -1, client, the scene of that id, 0, 0).
    void (*enterSceneById)(CScnMng* mng, const char* name, int clientId, int32_t sceneId) = nullptr;
};

extern CCurSceneCalls g_CurSceneCalls;
