/*
 * Fills the kind-call table with the prop and creature factories and a placement hook that stamps
 * building footprints.
 */
#include "world/objects/obj_kinds.h"

#include "world/buildings/bld.h"
#include "world/things/beastie.h"
#include "world/things/map_prop.h"

namespace {

void PlaceSceneObj(CGameObj* obj) {
    if (auto* b = dynamic_cast<CBld*>(obj)) b->StampFootprint();
}

} // namespace

const CObjKindCalls g_ObjKindCalls = {
    &MakeMapProp, &SetMapPropCount, &MakeBeastie, &IsBeastieLive, &PlaceSceneObj,
};
