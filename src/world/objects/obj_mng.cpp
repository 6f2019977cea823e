/*
 * Runs one world's object manager. Every object is made through MakeObj and AddObj from a record
 * whose ownership passes to the call, then filed by its kind into a list by Register, while
 * mechanisms and corpses sit in newest-first pools. The per-frame passes (Update, UpdateActions,
 * PostUpdate) tick members in list order and delete the ones marked removed, moving every
 * proximity walk off a node before its list destroys it. The role name finder keeps its place in
 * the role list's own cursor, which removals also move, so a find sequence resumes from wherever
 * the last cursor user left it. The constructor installs the calls through which records and
 * placement lists reach the current manager (g_CurObjMng).
 */
#include "world/objects/obj_mng.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/packet.h"
#include "core/txt_table.h"
#include "platform/debug.h"
#include "platform/msgbox.h"
#include "platform/random.h"
#include "platform/text.h"
#include "sound/sound_mng.h"
#include "world/map/map_grid.h"
#include "world/objects/obj_kinds.h"
#include "world/objects/obj_mng_calls.h"
#include "world/scene/cur_scene.h"
#include "world/scene/world_globals.h"
#include "world/scene/world_hooks.h"

namespace {

// Only valid for lists whose nodes are CGameObj objects (roles, magic, props, creatures, scene
// objects), not for drops, camps or portal nodes.
CGameObj* AsObj(CObjNode* n) { return static_cast<CGameObj*>(n); }

// Null on either side never matches, so a search for a null name finds nothing.
bool SameName(const char* a, const char* b) { return a && b && plat::EqualsNoCase(a, b); }

// Group 1 entries become kind-31 roles that remember their placement index i (freePlacement later
// clears that index). Group 3 entries become kind-22 creatures, except models 1500 to 2000, which
// are not taken. Each taken record passes to AddObj, which owns it even on failure.
void CreatePlacedObjects(CScnPlacement& placement) {
    CObjMng* mng = g_CurObjMng;
    if (!mng) return;
    for (int i = 0; i < placement.m_Groups[1].count; ++i)
        if (CObjDesc* d = placement.TakeEntry(1, i)) mng->AddObj(d, 31, 0, 0, i);
    for (int i = 0; i < placement.m_Groups[3].count; ++i) {
        const uint16_t model = placement.m_Groups[3].entries[static_cast<size_t>(i)]->m_ModelId;
        if (model >= 1500 && model <= 2000) continue;
        if (CObjDesc* d = placement.TakeEntry(3, i)) mng->AddObj(d, 22, 0, 0, -1);
    }
}

// What objects, records and placement lists reach of their manager.
void InstallObjMngCalls() {
    // Runs in every constructor. The lambdas take the manager as an argument, so reinstalling them
    // for each new manager gives the same table.
    CObjMngCalls& c = g_ObjMngCalls;
    c.addToDrawList = [](CObjMng* mng, CGameObj* obj, int layer) { return mng->AddToDrawList(obj, layer); };
    c.freePlacement = [](CObjMng* mng, int32_t index) { mng->m_Placement.SetUsed(1, index, 0); };
    c.getBldMdl = [](CObjMng* mng) { return mng->m_pBldMdl; };
    c.createPlacedObjects = &CreatePlacedObjects;
}

} // namespace

bool AreRolesHostile(const CGameObj* a, const CGameObj* b) {
    if (!a || !b) return false;
    const auto camp = [](const CGameObj* role) {
        return g_WorldHooks.getRoleCamp ? g_WorldHooks.getRoleCamp(role) : 0;
    };
    const int32_t ca = camp(a), cb = camp(b);
    // For example, camps 5 and 20000 are hostile because 5 lies in 0-99. Camps 20000 and 30000 are
    // hostile only when 20000's record lists 30000, since a's camp is tried first and b's record
    // is read only when a's camp is not in 10000-60000. Camps 150 and 200 are never hostile.
    // Without the camp call both sides read 0 and compare equal.
    if (ca == cb) return false;
    if ((ca >= 0 && ca <= 99) || (cb >= 0 && cb <= 99)) return true;
    CObjMng* mng = g_CurObjMng;
    if (ca >= 10000 && ca <= 60000) return mng && mng->CampListHas(ca, cb);
    if (cb >= 10000 && cb <= 60000) return mng && mng->CampListHas(cb, ca);
    return false;
}

void MakeNewMagicPacket(uint8_t* out, int defId, int x, int y) {
    PacketFields f;
    f.type = kPacketNewMagic;
    f.id = defId;
    f.x = x;
    f.y = y;
    // out must have room for the 7 bytes WritePacket is asked to write.
    WritePacket(f, out, 7);
}

CObjMng::CObjMng() : m_MechPool(nullptr), m_CorpsePool(nullptr) {
    InstallObjMngCalls();
    // A missing creation call leaves the matching pointer null, and every later use of these three
    // pointers checks it first.
    if (g_WorldHooks.createParticleRing) m_pParticles = g_WorldHooks.createParticleRing();
    if (g_WorldHooks.createRoleGroups) m_pRoleGroups = g_WorldHooks.createRoleGroups();
    if (g_WorldHooks.createMerchants) m_pMerchants = g_WorldHooks.createMerchants();
}

CObjMng::~CObjMng() { Teardown(); }

void CObjMng::Teardown() {
    // Clear runs first because it uses the role groups and merchants, which must still exist. Each
    // pointer is nulled after its delete, so a second run (the destructor after an explicit call)
    // deletes nothing twice.
    Clear();
    if (m_pParticles && g_WorldHooks.deleteParticleRing) g_WorldHooks.deleteParticleRing(m_pParticles);
    if (m_pRoleGroups && g_WorldHooks.deleteRoleGroups) g_WorldHooks.deleteRoleGroups(m_pRoleGroups);
    if (m_pMerchants && g_WorldHooks.deleteMerchants) g_WorldHooks.deleteMerchants(m_pMerchants);
    m_pParticles = nullptr;
    m_pRoleGroups = nullptr;
    m_pMerchants = nullptr;
    // Whatever still refers to an object here is let go, not destroyed.
    m_DrawLayer0.DetachAll();
    m_DrawLayer13.DetachAll();
    m_DrawLayer2.DetachAll();
    m_DrawLayer4.DetachAll();
    // Only the portal nodes go; the objects they refer to are not deleted here.
    m_Portals.RemoveAll();
    // The global is cleared only when it names this manager, so tearing down another manager
    // leaves the current one in place.
    if (g_CurObjMng == this) g_CurObjMng = nullptr;
}

// ------------------------------------------------------------ creation

CGameObj* CObjMng::MakeObj(CObjDesc* desc, int kind, int32_t id, const void** model) {
    // Kinds 30-100 are roles. The record's model id must have a row in the role model table and
    // the role creation call must exist, otherwise nothing is made.
    if (kind >= 30 && kind <= 100) {
        const CTxtRow* row = g_RoleMdlTable.GetRow(desc->m_ModelId);
        if (!row || !g_WorldHooks.createRole) return nullptr;
        CGameObj* role = g_WorldHooks.createRole(kind);
        if (!role) return nullptr;
        *model = row;
        // This is the object's own Register with the id, not the manager's Register by handle that
        // AddObj calls later.
        role->Register(id);
        return role;
    }
    if (kind == 23) return g_ObjKindCalls.makeMapProp(desc, id, model);
    if (kind == 22) {
        // Creature rows are model id - 20000; scripts also create ids below
        // 20000 by name, which have no row and make no creature.
        if (desc->m_ModelId < 20000) return nullptr;
        // For example, model id 20005 reads creature row 5.
        const CTxtRow* row = g_BeastieMdlTable.GetRow(desc->m_ModelId - 20000);
        if (!row) return nullptr;
        *model = row;
        return g_ObjKindCalls.makeBeastie(row);
    }
    // Any other kind is not made here; AddObj then deletes the record and returns null.
    return nullptr;
}

CGameObj* CObjMng::AddObj(CObjDesc* desc, int kind, int32_t id, const char* spriteSet, int32_t placeIndex) {
    CGameObj* obj = nullptr;
    const void* model = nullptr;
    // A null record makes nothing and ends in the failure branch below.
    if (desc) obj = MakeObj(desc, kind, id, &model);
    if (obj && !obj->m_Handle) {
        // No free handle (or no world current): it would be filed nowhere
        // and never freed.
        plat::OutputDebugString("CObjMng::AddObj Error: no free handle");
        // When the object has already taken the record, deleting the object frees the record, so
        // clearing desc prevents a second delete.
        if (obj->m_pDesc == desc) desc = nullptr;
        delete obj;
        delete desc;
        return nullptr;
    }
    if (!obj || !obj->Init(desc)) {
        plat::OutputDebugString("CObjMng::AddObj Error");
        if (obj && obj->m_pDesc == desc) desc = nullptr;  // the object owns it
        delete obj;
        delete desc;
        return nullptr;
    }
    obj->InitModel(model);
    if (obj->IsRole()) {
        if (g_WorldHooks.roleSetAppearance) g_WorldHooks.roleSetAppearance(obj, spriteSet);
        PreloadRoleFrames(obj);
        // Roles keep their placement index, which is -1 when they were not made from a placement
        // list, for FindRoleByPlacement.
        obj->m_PlaceIndex = placeIndex;
    }
    // Filing goes by the object's own m_Kind, read back through the current handle table, not by
    // the kind that was asked for.
    Register(obj->m_Handle);
    return obj;
}

CGameObj* CObjMng::AddRole(uint16_t modelId, int x, int y, int player, int32_t id, const char* spriteSet, int patrolX,
                           int patrolY) {
    CObjDesc* desc;
    // If either patrol coordinate is -1, the role gets a CObjDesc13 whose rectangle starts at (x,
    // y) with width and height 4. Otherwise it gets the same patrolling record as
    // CreateObjDesc(16), with a random starting direction 0-7.
    if (patrolX == -1 || patrolY == -1) {
        auto* d = new CObjDesc13;
        d->m_Logic = 1;
        d->m_MoveLevel = 3;
        d->m_RectX = x;
        d->m_RectY = y;
        d->m_RectW = 4;
        d->m_RectH = 4;
        d->m_Value = 16;
        desc = d;
    } else {
        auto* d = new CObjDesc12;
        d->m_Type = 16;
        d->m_Logic = 4;
        d->m_MoveLevel = 4;
        d->m_Dir = plat::Rand() & 7;
        d->m_PatrolX = static_cast<uint16_t>(patrolX);
        d->m_PatrolY = static_cast<uint16_t>(patrolY);
        d->m_Word = 0;
        desc = d;
    }
    desc->m_SubType = 2;
    desc->m_ModelId = modelId;
    desc->m_X = x;
    desc->m_Y = y;
    // A nonzero player is made as kind 60, any other as 31.
    return AddObj(desc, player ? 60 : 31, id, spriteSet, -1);
}

CGameObj* CObjMng::AddProp(int32_t propId, int x, int y, int32_t id, int32_t count) {
    // -1 is refused before any table lookup.
    if (propId == -1) {
        plat::MessageBox("AddProp \xce\xde" "PicID!", "");  // "AddProp 无PicID!"
        return nullptr;
    }
    const CTxtRow* row = g_PropMdlTable.GetRow(propId);
    if (!row) {
        plat::DebugPrintf("AddProp: no PropMdl row %d\n", propId);
        return nullptr;
    }
    // Each call builds a fresh record, since AddObj takes ownership of the one it is given.
    auto make = [&](int32_t n) -> CGameObj* {
        auto* d = new CObjDesc11;
        d->m_SubType = 2;
        d->m_ModelId = static_cast<uint16_t>(propId);
        d->m_X = x;
        d->m_Y = y;
        CGameObj* prop = AddObj(d, 23, id, nullptr, -1);
        if (prop) g_ObjKindCalls.setMapPropCount(prop, n);
        return prop;
    };
    // Column 6 of the prop row decides stacking. 0 makes count separate props of count 1 each and
    // returns the last result, which is null when count <= 0 or the last one failed. Any other
    // value makes one prop that carries the whole count.
    if (row->GetInt(6) == 0) {
        CGameObj* last = nullptr;
        for (int32_t i = 0; i < count; ++i) last = make(1);
        return last;
    }
    return make(count);
}

CGameObj* CObjMng::AddMagic(int defId, int x, int y, CGameObj* parent, int announce) {
    if (!g_WorldHooks.createMagic) return nullptr;
    CGameObj* magic = g_WorldHooks.createMagic(defId, x, y, parent);
    if (!magic) return nullptr;
    // Magic is made by the creation call and only filed here, by its handle.
    Register(magic->m_Handle);
    if (announce && g_CurScene) {
        uint8_t packet[7];
        MakeNewMagicPacket(packet, defId, x, y);
        // The view is taken around the created object's m_X and m_Y, not around the arguments.
        if (g_CurSceneCalls.sendInView) g_CurSceneCalls.sendInView(g_CurScene, packet, magic->m_X, magic->m_Y);
    }
    return magic;
}

void CObjMng::Register(ObjHandle handle) {
    CGameObj* obj = g_CurHandleTable ? g_CurHandleTable->Resolve(handle) : nullptr;
    if (!obj) return;
    const int k = obj->m_Kind;
    // The range tests run in order; a kind outside all of them (such as 5, 7-9 or above 100) is
    // filed in no list. An unresolved handle files nothing.
    if (k >= 21 && k <= 29)
        m_Props.AddTail(obj);
    else if (k >= 30 && k <= 100)
        m_Roles.AddTail(obj);
    else if (k == 4)
        m_Creatures.AddTail(obj);
    else if (k >= 10 && k <= 20)
        m_SceneObjs.AddTail(obj);
    else if (k == 6)
        m_Magic.AddTail(obj);
}

// -------------------------------------------------------------- passes

void CObjMng::TickList(CObjList& list, int roles) {
    CObjNode* n = list.Head();
    while (n) {
        CGameObj* obj = AsObj(n);
        if (obj->m_Removed) {
            // A removed member becomes the list's cursor and is removed through CListWalk, which
            // first moves any proximity walk off it. The list's RemoveCurrent returns the node to
            // continue from.
            list.SetCursor(n);
            n = CListWalk::RemoveCurrent(list);
            // For the role list, the scene is asked to run once for each deleted role.
            if (roles && g_CurScene && g_WorldHooks.requestRun) g_WorldHooks.requestRun(g_CurScene);
        } else {
            obj->Tick();
            // Next is read only after Tick returns.
            n = n->Next();
        }
    }
}

void CObjMng::Update() {
    // The order is particles, roles, props, magic, the mechanism pool, then the remaining removed
    // scene objects. Changing it changes the order in which objects draw from the shared random
    // sequence.
    if (m_pParticles && g_WorldHooks.updateParticleRing) g_WorldHooks.updateParticleRing(m_pParticles);
    TickList(m_Roles, 1);
    TickList(m_Props, 0);
    TickList(m_Magic, 0);
    // The next index is taken before a deletion unlinks the slot.
    for (int i = m_MechPool.First(); i != -1;) {
        const int next = m_MechPool.Next(i);
        CGameObj* obj = m_MechPool.GetAt(i);
        if (obj->m_Removed) {
            // A removed mechanism that is filed as a scene object is removed through that list, so
            // its node is unlinked before it is destroyed. Otherwise it is deleted directly, and
            // its destructor takes it out of the pool.
            if (obj->Owner() == &m_SceneObjs) {
                m_SceneObjs.SetCursor(obj);
                m_SceneObjs.RemoveCurrent();
            } else {
                delete obj;
            }
        } else {
            obj->Tick();
        }
        i = next;
    }
    // Removed buildings outside the pool (plain ones, or refused by a full
    // pool) would otherwise live on until Clear.
    for (CObjNode* n = m_SceneObjs.Head(); n;) {
        if (AsObj(n)->m_Removed) {
            m_SceneObjs.SetCursor(n);
            // RemoveCurrent returns the node to continue from, so n is not read after the removal.
            n = m_SceneObjs.RemoveCurrent();
        } else {
            n = n->Next();
        }
    }
}

void CObjMng::UpdateActions() {
    // Roles are only updated here, never deleted. Removed magic is deleted before its update call
    // would see it.
    if (m_pRoleGroups && g_WorldHooks.updateRoleGroups) g_WorldHooks.updateRoleGroups(m_pRoleGroups);
    for (CObjNode* n = m_Roles.Head(); n; n = n->Next())
        if (g_WorldHooks.roleUpdate) g_WorldHooks.roleUpdate(AsObj(n));
    for (CObjNode* n = m_Magic.Head(); n;) {
        CGameObj* obj = AsObj(n);
        if (obj->m_Removed) {
            m_Magic.SetCursor(n);
            n = CListWalk::RemoveCurrent(m_Magic);
        } else {
            if (g_WorldHooks.magicUpdate) g_WorldHooks.magicUpdate(obj);
            n = n->Next();
        }
    }
}

void CObjMng::PostUpdate() {
    // Client steps run for roles, then magic, then the client slots. Creatures are ticked, and
    // their removed members deleted, last.
    for (CObjNode* n = m_Roles.Head(); n; n = n->Next())
        if (g_WorldHooks.roleClientStep) g_WorldHooks.roleClientStep(AsObj(n));
    for (CObjNode* n = m_Magic.Head(); n; n = n->Next())
        if (g_WorldHooks.magicClientStep) g_WorldHooks.magicClientStep(AsObj(n));
    if (g_WorldHooks.updateClientSlots) g_WorldHooks.updateClientSlots();
    TickList(m_Creatures, 0);
}

void CObjMng::ResetCorpses() {
    for (CObjNode* n = m_Props.Head(); n; n = n->Next()) {
        CGameObj* obj = AsObj(n);
        // Remove is called during the walk and n->Next() is read afterwards, so Remove must leave
        // the node linked.
        if (obj->m_Kind == 25 || obj->m_Kind == 26) obj->Remove();
    }
}

void CObjMng::PlaceAll() {
    // Scene objects are stamped first, then each role enters its cell with flag 1, then each
    // kind-23 prop writes its handle, cut to 16 bits, into its cell as the ground object.
    for (CObjNode* n = m_SceneObjs.Head(); n; n = n->Next()) g_ObjKindCalls.placeSceneObj(AsObj(n));
    for (CObjNode* n = m_Roles.Head(); n; n = n->Next())
        if (g_WorldHooks.roleEnterCell) g_WorldHooks.roleEnterCell(AsObj(n), 1);
    if (!g_CurMapGrid) return;
    for (CObjNode* n = m_Props.Head(); n; n = n->Next()) {
        const CGameObj* prop = AsObj(n);
        if (prop->m_Kind != 23) continue;
        // Pixels map to cells by dividing by 64, so a prop at (130, 70) marks cell (2, 1). A later
        // prop in the same cell overwrites an earlier one.
        CMapCell* cell = g_CurMapGrid->GetCell(prop->m_X / 64, prop->m_Y / 64);
        if (cell) cell->m_GroundObj = static_cast<uint16_t>(prop->m_Handle);
    }
}

void CObjMng::Clear() {
    m_Camps.RemoveAll();
    // The walks are reset before the lists are emptied, so no walk is left pointing into a
    // destroyed node. Draw lists and portals are left to Teardown.
    m_RoleWalk.Reset();
    m_MagicWalk.Reset();
    m_Roles.RemoveAll();
    m_Magic.RemoveAll();
    m_SceneObjs.RemoveAll();
    m_Props.RemoveAll();
    m_Creatures.RemoveAll();
    m_Placement.Clear();
    m_Drops.RemoveAll();
    if (m_pRoleGroups && g_WorldHooks.clearRoleGroups) g_WorldHooks.clearRoleGroups(m_pRoleGroups);
    if (m_pMerchants && g_WorldHooks.clearMerchants) g_WorldHooks.clearMerchants(m_pMerchants);
}

// ---------------------------------------------------------- draw lists

CObjList* CObjMng::GetDrawList(int layer) {
    // Layers 1 and 3 share one list; any other layer has none.
    switch (layer) {
    case 0: return &m_DrawLayer0;
    case 1:
    case 3: return &m_DrawLayer13;
    case 2: return &m_DrawLayer2;
    case 4: return &m_DrawLayer4;
    default: return nullptr;
    }
}

CObjList* CObjMng::AddToDrawList(CGameObj* obj, int layer) {
    CObjList* list = GetDrawList(layer);
    if (!list || !obj) return nullptr;
    // Membership is tested through the node's owner, so adding an object twice to the same list
    // keeps its first position.
    if (obj->m_DrawNode.Owner() != list) list->AddTail(&obj->m_DrawNode);
    return list;
}

void CObjMng::RemoveFromDrawList(CGameObj* obj, CObjList* list) {
    // Does nothing unless the object's draw node belongs to the given list.
    if (obj && list && obj->m_DrawNode.Owner() == list) obj->m_DrawNode.Unlink();
}

// --------------------------------------------------------------- pools

int CObjMng::AddToMechPool(CGameObj* obj) {
    // The pool is full at 999 entries, and -1 is returned. New entries go before the current
    // first, so walks from First see the newest first.
    if (m_MechPool.GetCount() >= kPoolLimit) return -1;
    return m_MechPool.Insert(m_MechPool.First(), obj);
}

void CObjMng::RemoveFromMechPool(CGameObj* obj) { m_MechPool.RemoveValue(obj); }

int CObjMng::AddToCorpsePool(CGameObj* obj) {
    if (m_CorpsePool.GetCount() >= kPoolLimit) return -1;
    return m_CorpsePool.Insert(m_CorpsePool.First(), obj);
}

void CObjMng::RemoveFromCorpsePool(CGameObj* obj) { m_CorpsePool.RemoveValue(obj); }

void CObjMng::AddPortal(CGameObj* obj) {
    // The node is owned by the list; the object it points at is not.
    auto* node = new CObjRefNode;
    node->m_pObj = obj;
    m_Portals.AddTail(node);
}

void CObjMng::RemovePortal(CGameObj* obj) {
    // Only the first node for the object is removed.
    for (CObjNode* n = m_Portals.Head(); n; n = n->Next()) {
        if (static_cast<CObjRefNode*>(n)->m_pObj == obj) {
            m_Portals.SetCursor(n);
            m_Portals.RemoveCurrent();
            return;
        }
    }
}

// --------------------------------------------------------------- drops

void CObjMng::SetPropToObj(ObjHandle handle, int32_t propId, int32_t count, const char* name) {
    // With no current scene, no drop is recorded.
    if (!g_CurScene) return;
    auto* e = new CDropEntry;
    e->m_Name = name ? name : "";
    e->m_Owner = handle;
    e->m_PropId = propId;
    e->m_Count = count;
    m_Drops.AddTail(e);
}

CDropEntry* CObjMng::FindDrop(const char* name, ObjHandle handle, int byName) {
    for (CObjNode* n = m_Drops.Head(); n; n = n->Next()) {
        auto* e = static_cast<CDropEntry*>(n);
        // byName compares names without regard to case; otherwise the owning handle is compared.
        // The match is left as the list's cursor.
        if (byName ? SameName(e->m_Name.c_str(), name) : e->m_Owner == handle) {
            m_Drops.SetCursor(n);
            return e;
        }
    }
    return nullptr;
}

CDropEntry* CObjMng::FindDropByName(const char* name) { return FindDrop(name, 0, 1); }

CDropEntry* CObjMng::FindDropByHandle(ObjHandle handle) { return FindDrop(nullptr, handle, 0); }

void CObjMng::RemoveDrop(CDropEntry* entry) {
    // Only an entry owned by this manager's drop list is removed, through the list cursor.
    if (!entry || entry->Owner() != &m_Drops) return;
    m_Drops.SetCursor(entry);
    m_Drops.RemoveCurrent();
}

void CObjMng::DropProps(CGameObj* obj, int all) {
    if (!obj) return;
    const char* pic = obj->GetPictureName();
    // Drops are matched by name when the object has a picture name that is neither empty nor
    // "auto" in any case; otherwise they are matched by its handle.
    const int byName = pic && pic[0] && !plat::EqualsNoCase(pic, "auto");
    const std::string name = byName ? pic : "";
    for (;;) {
        CDropEntry* e = FindDrop(name.c_str(), obj->m_Handle, byName);
        if (!e) break;
        // The fields are copied out before RemoveDrop destroys the entry.
        const int32_t propId = e->m_PropId;
        const int32_t count = e->m_Count;
        RemoveDrop(e);
        // PixelToTile: toward zero.
        if (g_CurObjMng) g_CurObjMng->AddProp(propId, obj->m_X / 64, obj->m_Y / 64, 0, count);
        // With all = 0 only the first matching drop becomes a prop; otherwise every match does.
        if (!all) break;
    }
}

// ------------------------------------------------------------- finders

CGameObj* CObjMng::FindFirstObjByName(const char* name) {
    // The name is copied, so the caller's string need not outlive the search. Only the mechanism
    // pool is searched, newest first.
    m_NameText = name ? name : "";
    m_NameCursor = m_MechPool.First();
    return FindNextObjByName();
}

CGameObj* CObjMng::FindNextObjByName() {
    while (m_NameCursor != -1) {
        CGameObj* obj = m_MechPool.GetAt(m_NameCursor);
        // The cursor moves before the test, so the next call resumes after the match.
        m_NameCursor = m_MechPool.Next(m_NameCursor);
        if (obj && SameName(obj->GetPictureName(), m_NameText.c_str())) return obj;
    }
    return nullptr;
}

CGameObj* CObjMng::FindRoleByName(const char* name) {
    m_Roles.SetCursor(m_Roles.Head());
    return FindNextRoleByName(name);
}

CGameObj* CObjMng::FindNextRoleByName(const char* name) {
    // The search resumes at the role list's own cursor, which TickList and removals also move.
    // Removed, dead and unnamed roles are skipped.
    for (CObjNode* n = m_Roles.Cursor(); n; n = n->Next()) {
        CGameObj* role = AsObj(n);
        if (role->m_Removed) continue;
        if (g_WorldHooks.isRoleDead && g_WorldHooks.isRoleDead(role)) continue;
        const char* pic = role->GetPictureName();
        if (!pic || !pic[0] || !SameName(pic, name)) continue;
        // The cursor is left on the node after the match; reaching the end leaves it null.
        m_Roles.SetCursor(n->Next());
        return role;
    }
    m_Roles.SetCursor(nullptr);
    return nullptr;
}

CGameObj* CObjMng::GetRoleByName(const char* name) {
    // The cursor is saved and restored, so a FindNextRoleByName sequence in progress is not
    // disturbed.
    CObjNode* keep = m_Roles.Cursor();
    CGameObj* role = FindRoleByName(name);
    m_Roles.SetCursor(keep);
    return role;
}

CGameObj* CObjMng::FindRoleByPlacement(int32_t index) {
    // Returns the first role with the index; roles not made from a placement hold -1.
    for (CObjNode* n = m_Roles.Head(); n; n = n->Next())
        if (AsObj(n)->m_PlaceIndex == index) return AsObj(n);
    return nullptr;
}

int CObjMng::CountLiveBeasties() {
    int count = 0;
    for (CObjNode* n = m_Props.Head(); n; n = n->Next())
        if (AsObj(n)->m_Kind == 27 && g_ObjKindCalls.isBeastieLive(AsObj(n))) ++count;
    return count;
}

void CObjMng::RefreshRoleMarks() {
    if (!g_WorldHooks.updateTalkId) return;
    for (CObjNode* n = m_Roles.Head(); n; n = n->Next()) g_WorldHooks.updateTalkId(AsObj(n));
}

CCampRecord* CObjMng::FindCampRecord(int32_t camp) {
    for (CObjNode* n = m_Camps.Head(); n; n = n->Next())
        if (static_cast<CCampRecord*>(n)->m_Camp == camp) return static_cast<CCampRecord*>(n);
    return nullptr;
}

int CObjMng::CampListHas(int32_t camp, int32_t other) {
    const CCampRecord* rec = FindCampRecord(camp);
    // Returns 1 when the record exists and lists the other camp, else 0.
    return rec && rec->m_Others.Find(other) >= 0 ? 1 : 0;
}

CCampRecord* CObjMng::AddCampRecord(int32_t camp) {
    // There is at most one record per camp: an existing one is returned unchanged.
    CCampRecord* rec = FindCampRecord(camp);
    if (rec) return rec;
    rec = new CCampRecord;
    rec->m_Camp = camp;
    m_Camps.AddTail(rec);
    return rec;
}

int CObjMng::IsPreloaded(int32_t modelId) const {
    // Linear search over the model ids already handled.
    return std::find(m_Preloaded.begin(), m_Preloaded.end(), modelId) != m_Preloaded.end() ? 1 : 0;
}

void CObjMng::PreloadRoleFrames(CGameObj* role) {
    // This only runs when the host has a client.
    if (!role || !g_WorldHooks.hostHasClient || !g_WorldHooks.hostHasClient()) return;
    const CTxtRow* row = g_WorldHooks.getRoleModelRow ? g_WorldHooks.getRoleModelRow(role) : nullptr;
    if (!row) return;
    const int32_t id = row->GetInt(1);
    if (IsPreloaded(id)) return;
    std::vector<int> ids;
    const int32_t camp = g_WorldHooks.getRoleCamp ? g_WorldHooks.getRoleCamp(role) : 0;
    // Frames are gathered only for camps 10000-60000 or rows with column 6 set. They come from
    // columns 7-11 and from the items of column 13 up to the first empty marker.
    if ((camp >= 10000 && camp <= 60000) || row->HasValue(6)) {
        for (int col = 7; col <= 11; ++col)
            if (row->HasValue(col)) ids.push_back(row->GetInt(col));
        const int items = row->GetItemCount(13);
        for (int i = 0; i < items; ++i) {
            const int v = row->GetIntItem(13, i);
            if (v == kTxtEmptyInt) break;
            ids.push_back(v);
        }
        std::sort(ids.begin(), ids.end());
    }
    if (!ids.empty()) {
        int dirs = g_WorldHooks.getRoleDirCount ? g_WorldHooks.getRoleDirCount(role) : 8;
        // A direction count below 1 falls back to 8.
        if (dirs < 1) dirs = 8;
        size_t i = 0;
        while (i < ids.size()) {
            size_t j = i;
            while (j + 1 < ids.size() && ids[j + 1] == ids[j] + dirs) ++j;
            if (g_WorldHooks.setSpriteFrame)
                g_WorldHooks.setSpriteFrame(role, ids[i], ids[j] - ids[i] + dirs);
            i = j + 1;
        }
        g_SoundMng.LoadModelSounds(id);
        if (g_WorldHooks.drawLoadingProgress) g_WorldHooks.drawLoadingProgress(1);
        if (g_WorldHooks.logLoading) {
            const char* name = row->GetString(0);
            char text[300];
            // snprintf cuts the text at 299 characters.
            std::snprintf(text, sizeof text, "%s %d", name ? name : "", id);
            g_WorldHooks.logLoading(10, "End", text);
        }
    }
    // The model id is recorded even when it yielded no frames, so later roles of the same model
    // skip all of this.
    m_Preloaded.push_back(id);
}
