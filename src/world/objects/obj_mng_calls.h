#pragma once
// What an object, its record and the placement list ask of the object
// manager that owns them. The manager (obj_mng.h) sits above these, since it
// makes and ticks the objects, so it installs these calls when it is made:
// an object, a record lookup or a placement list reaches a manager only
// after one exists.
#include <cstdint>

#include "core/containers.h"

class CGameObj;
class CObjMng;
class CBldMdl;
class CScnPlacement;

struct CObjMngCalls {
    // CObjMng::AddToDrawList: the list filed in, or null.
    CObjList* (*addToDrawList)(CObjMng* mng, CGameObj* obj, int layer) = nullptr;
    // Clears the used flag of a group-1 entry of the manager's placement list.
    void (*freePlacement)(CObjMng* mng, int32_t index) = nullptr;
    // The manager's building models (null when none are loaded).
    CBldMdl* (*getBldMdl)(CObjMng* mng) = nullptr;
    // CScnPlacement::CreateObjects in the current manager.
    void (*createPlacedObjects)(CScnPlacement& placement) = nullptr;
};

extern CObjMngCalls g_ObjMngCalls;
