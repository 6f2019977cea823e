#pragma once
// The kinds of world object that the object manager makes and files but
// whose classes sit above it: map props (kind 23), creatures (kind 22 rows,
// filed as 27 or 4) and buildings. Those classes need the manager (its
// lists, pools and draw lists), so the manager reaches them through this
// table, which things/thing_kinds.cpp fills at compile time: it is complete
// before any manager exists, in every program that links the world.
#include <cstdint>

class CGameObj;
class CObjDesc;
class CTxtRow;

struct CObjKindCalls {
    // MakeMapProp (things/map_prop.h).
    CGameObj* (*makeMapProp)(CObjDesc* desc, int32_t id, const void** model);
    // SetMapPropCount (things/map_prop.h).
    void (*setMapPropCount)(CGameObj* prop, int32_t count);
    // MakeBeastie (things/beastie.h).
    CGameObj* (*makeBeastie)(const CTxtRow* row);
    // IsBeastieLive (things/beastie.h).
    int (*isBeastieLive)(const CGameObj* obj);
    // A scene object placed on the map: a building stamps its footprint.
    void (*placeSceneObj)(CGameObj* obj);
};

extern const CObjKindCalls g_ObjKindCalls;
