// The object manager: factories, passes and their order, pools, drops,
// finders, camps and the role-frame preloader, with recording hooks.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/txt_table.h"
#include "platform/debug.h"
#include "platform/msgbox.h"
#include "platform/random.h"
#include "datagen/table_writer.h"
#include "world/map/map_grid.h"
#include "world/objects/obj_mng.h"
#include "world/scene/scn_mng.h"
#include "../world_fixture.h"

using wtest::CTestObj;
using wtest::Log;
using wtest::WorldTest;

namespace {

// Loads rows (header row first, key column 1) into a table.
void LoadRows(CTxtTable& table, const datagen::Table& rows) {
    // The table is written to a fixed temporary file and loaded with the arguments 1, 1, 1. Each
    // LoadRows call reuses the same file.
    const std::string path = (std::filesystem::temp_directory_path() / "vt_obj_mng_table.txt").string();
    // ASSERT in a void helper only leaves the helper; the calling test goes on.
    ASSERT_TRUE(datagen::WriteTable(path, rows));
    ASSERT_EQ(table.Load(path.c_str(), 1, 1, 1), 1);
    // The file is deleted once it has been loaded.
    std::remove(path.c_str());
}

// Joins the recorded hook calls with ", ", so a whole call sequence can be checked with one string
// comparison.
std::string Joined() {
    std::string s;
    for (const std::string& c : Log().calls) s += (s.empty() ? "" : ", ") + c;
    return s;
}

class ObjMngTest : public WorldTest {
protected:
    // A registered and filed object of that kind.
    CTestObj* Add(int kind, const char* name, int32_t id = -1) {
        // Register(id) gives the object its handle. Mng().Register(handle) then files the object
        // in a list chosen by its kind.
        auto* o = new CTestObj(kind, name);
        o->Register(id);
        Mng().Register(o->m_Handle);
        return o;
    }
    // A building in the scene-object list and the mechanism pool, as the
    // mechanism classes file themselves.
    CTestObj* AddMech(const char* name) {
        // Kind 12 with id 0 lands in the scene-object list. The pool entry is added separately.
        CTestObj* o = Add(12, name, 0);
        Mng().AddToMechPool(o);
        return o;
    }
    // The model tables are global, so rows loaded by a test are cleared here before the next test
    // runs.
    void TearDown() override {
        g_RoleMdlTable.Clear();
        g_BeastieMdlTable.Clear();
        g_PropMdlTable.Clear();
        WorldTest::TearDown();
    }
};

// A mechanism that leaves the pool when destroyed.
class CTestMech : public CTestObj {
public:
    using CTestObj::CTestObj;
    // Update deletes removed pool members, so this test object takes itself out of the pool as it
    // is destroyed. A plain CTestObj does not.
    ~CTestMech() override {
        if (GetMng()) GetMng()->RemoveFromMechPool(this);
    }
};

// Two roles, a prop, a magic object, a creature, two pooled buildings and one plain building.
TEST_F(ObjMngTest, UpdateTicksListsThenThePoolNewestFirst) {
    Add(31, "r1");
    Add(23, "p1");
    Add(6, "m1");
    Add(40, "r2");
    Add(4, "bird");  // the creature list is the client pass's
    AddMech("b1");
    AddMech("b2");
    Add(11, "plain");  // plain buildings are not ticked
    Log().calls.clear();
    Mng().Update();
    // Update runs the lists in this order: roles (kinds 31 and 40, in insertion order), props,
    // magic, then the pool with b2, the newest, first.
    EXPECT_EQ(Joined(), "tick r1, tick r2, tick p1, tick m1, tick b2, tick b1");
}

// Three objects, one in each of three lists, are marked removed before the pass.
TEST_F(ObjMngTest, DeletionDuringUpdateGoesOnWithTheNextNode) {
    CTestObj* r1 = Add(31, "r1");
    Add(31, "r2");
    CTestObj* p1 = Add(25, "p1");
    Add(26, "p2");
    CTestObj* m1 = Add(6, "m1");
    r1->Remove();
    p1->Remove();
    m1->Remove();
    Log().calls.clear();
    Mng().Update();  // no scene: no trigger request
    // Each removed object is deleted when its turn comes, and the walk goes on with the next
    // object in the same list.
    EXPECT_EQ(Joined(), "delete r1, tick r2, delete p1, tick p2, delete m1");
    CScene scene("s");
    CScene* keep = g_CurScene;
    g_CurScene = &scene;
    // With a current scene, deleting the remaining role also makes a trigger-run request, logged
    // before the next tick.
    static_cast<CTestObj*>(Mng().m_Roles.Head())->Remove();
    Log().calls.clear();
    Mng().Update();
    // The global is set back before the scene on the stack goes out of scope.
    g_CurScene = keep;
    EXPECT_EQ(Joined(), "delete r2, requestRun, tick p2");
    EXPECT_EQ(Mng().m_Roles.GetCount(), 0);
}

TEST_F(ObjMngTest, RemovedPoolMembersAndPlainBuildingsAreDeletedByUpdate) {
    // Each mechanism is registered, filed as a kind-12 scene object and added to the pool.
    auto mk = [&](const char* name) {
        auto* o = new CTestMech(12, name);
        o->Register(0);
        Mng().Register(o->m_Handle);
        Mng().AddToMechPool(o);
        return o;
    };
    CTestObj* a = mk("a");
    mk("b");
    CTestObj* c = mk("c");
    CTestObj* plain = Add(11, "plain");
    // The pool order is c, b, a, because the newest entry comes first.
    a->Remove();  // the last in the pool's order
    c->Remove();  // the first
    plain->Remove();
    Log().calls.clear();
    Mng().Update();
    // Pool members are handled in pool order. The removed plain building is deleted after the pool
    // pass.
    EXPECT_EQ(Joined(), "delete c, tick b, delete a, delete plain");
    EXPECT_EQ(Mng().m_MechPool.GetCount(), 1);
    // Only b is left, both in the pool and in the scene-object list.
    EXPECT_EQ(Mng().m_SceneObjs.GetCount(), 1);
}

// The mechanism pool and the corpse pool share the same limit.
TEST_F(ObjMngTest, PoolsHoldAtMost999) {
    std::vector<std::unique_ptr<CGameObj>> objs;
    for (int i = 0; i < 1000; ++i) {
        objs.push_back(std::make_unique<CGameObj>());
        const int slot = Mng().AddToMechPool(objs.back().get());
        // The first 999 adds get a slot index; the 1000th gets -1 and is not stored.
        if (i < 999)
            ASSERT_GE(slot, 0) << i;
        else
            EXPECT_EQ(slot, -1);
        EXPECT_EQ(Mng().AddToCorpsePool(objs.back().get()) >= 0, i < 999);
    }
    EXPECT_EQ(Mng().m_MechPool.GetCount(), 999);
    // Newest first.
    EXPECT_EQ(Mng().m_MechPool.GetAt(Mng().m_MechPool.First()), objs[998].get());
    EXPECT_EQ(Mng().m_MechPool.GetAt(Mng().m_MechPool.Last()), objs[0].get());
    Mng().RemoveFromMechPool(objs[500].get());
    // Removing a pointer that is not in the pool changes nothing, so the count drops only once, to
    // 998.
    Mng().RemoveFromMechPool(objs[999].get());  // not in it: nothing
    EXPECT_EQ(Mng().m_MechPool.GetCount(), 998);
    EXPECT_GE(Mng().AddToMechPool(objs[999].get()), 0);
    // The pools are emptied before objs frees the objects at the end of the test, so they hold no
    // pointers to freed objects.
    Mng().m_MechPool.RemoveAll();
    Mng().m_CorpsePool.RemoveAll();
}

// Two roles, two magic objects and two creatures; one magic object and one creature are marked
// removed.
TEST_F(ObjMngTest, ActionAndClientPasses) {
    Add(31, "r1");
    Add(60, "hero");
    CTestObj* m1 = Add(6, "m1");
    Add(6, "m2");
    CTestObj* bird = Add(4, "bird");
    Add(4, "bird2");
    m1->Remove();
    bird->Remove();
    Log().calls.clear();
    Mng().PostUpdate();
    // PostUpdate sends op47 to the roles and op19 to all magic, removed m1 included. Then it runs
    // clientSlots, and then the creature list, where the removed bird is deleted.
    EXPECT_EQ(Joined(), "op47 r1, op47 hero, op19 m1, op19 m2, clientSlots, delete bird, tick bird2");
    Log().calls.clear();
    Mng().UpdateActions();
    // m1 survived PostUpdate. UpdateActions sends op11 to the roles, deletes m1 and sends op18 to
    // m2.
    EXPECT_EQ(Joined(), "op11 r1, op11 hero, delete m1, op18 m2");
}

TEST_F(ObjMngTest, ResetCorpsesRemovesCorpsesAndBodyParts) {
    CTestObj* corpse = Add(25, "c");
    CTestObj* part = Add(26, "hd");
    CTestObj* item = Add(23, "i");
    CTestObj* role = Add(31, "r");
    Mng().ResetCorpses();
    // Kinds 25 and 26 are marked removed; the prop (23) and the role (31) are left alone.
    EXPECT_EQ(corpse->m_Removed, 1u);
    EXPECT_EQ(part->m_Removed, 1u);
    EXPECT_EQ(item->m_Removed, 0u);
    EXPECT_EQ(role->m_Removed, 0u);
}

TEST_F(ObjMngTest, RegisterFilesByKindAndIgnoresStaleHandles) {
    struct Case {
        int kind;
        CObjList CObjMng::*list;
    } cases[] = {{21, &CObjMng::m_Props}, {29, &CObjMng::m_Props}, {30, &CObjMng::m_Roles},
                 {100, &CObjMng::m_Roles}, {4, &CObjMng::m_Creatures}, {10, &CObjMng::m_SceneObjs},
                 {20, &CObjMng::m_SceneObjs}, {6, &CObjMng::m_Magic}};
    // Kinds 21 and 29 go to props, 30 and 100 to roles, 4 to creatures, 10 and 20 to scene
    // objects, and 6 to magic.
    for (const Case& c : cases) {
        CTestObj* o = Add(c.kind, "x");
        EXPECT_EQ(o->Owner(), &(Mng().*c.list)) << c.kind;
    }
    // Kind 7 is filed in no list, so the test deletes it itself.
    CTestObj* loose = Add(7, "attached");
    EXPECT_EQ(loose->Owner(), nullptr);
    delete loose;
    auto* o = new CTestObj(31, "stale");
    const ObjHandle h = o->Register(0);
    // Flipping bit 15 changes the generation, so the handle no longer resolves and Register files
    // nothing.
    Mng().Register(h ^ (1u << 15));
    EXPECT_EQ(o->Owner(), nullptr);
    delete o;
}

TEST_F(ObjMngTest, ClearDestroysEveryListAndKeepsThePreloadList) {
    Add(31, "r");
    Add(6, "m");
    AddMech("b");
    Add(23, "p");
    Add(4, "f");
    Mng().AddCampRecord(10000);
    CScene scene("s");
    CScene* keep = g_CurScene;
    g_CurScene = &scene;
    // SetPropToObj adds a drop only while a scene is current, so Clear has one to remove.
    Mng().SetPropToObj(5, 1, 1, "x");
    g_CurScene = keep;
    Mng().m_Preloaded.push_back(3);
    Mng().m_MechPool.RemoveAll();  // CTestObj does not leave the pool by itself
    Log().calls.clear();
    Mng().Clear();
    // Lists are destroyed in the order roles, magic, scene objects, props, creatures.
    EXPECT_EQ(Joined(), "delete r, delete m, delete b, delete p, delete f");
    EXPECT_EQ(Mng().m_Camps.GetCount() + Mng().m_Drops.GetCount(), 0);
    EXPECT_EQ(Mng().m_DrawLayer0.GetCount() + Mng().m_DrawLayer2.GetCount(), 0);
    // The handle table is emptied in both ranges as well.
    EXPECT_EQ(Table().GetLowCount() + Table().GetHighCount(), 0);
    // The preload list survives Clear, so models already loaded are not loaded again.
    EXPECT_EQ(Mng().IsPreloaded(3), 1);
}

TEST_F(ObjMngTest, AddObjMakesRolesThroughTheFactoryHook) {
    LoadRows(g_RoleMdlTable, {{"Name", "Id"}, {"Guard", "7"}});
    // AddObj gets the role object from this hook, then registers and files it.
    g_WorldHooks.createRole = [](int kind) -> CGameObj* { return new CTestObj(kind, "role"); };
    auto* desc = new CObjDesc11;
    desc->m_ModelId = 7;
    desc->m_X = 2;
    desc->m_Y = 3;
    // Kind 40, no handle id, name "BD_002" and placement 9, with the model id and tile from the
    // description.
    CGameObj* role = Mng().AddObj(desc, 40, -1, "BD_002", 9);
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(role->m_Kind, 40);
    EXPECT_EQ(role->m_PlaceIndex, 9);
    // Tile x 2 becomes pixel 2 * 64 + 32 = 160, the centre of a 64-pixel tile.
    EXPECT_EQ(role->m_X, 2 * 64 + 32);
    EXPECT_EQ(role->Owner(), &Mng().m_Roles);
    EXPECT_EQ(Table().Resolve(role->m_Handle), role);
    // The last hook call is op26 with the kind and the name given to AddObj.
    EXPECT_EQ(Log().calls.back(), "op26 40 BD_002");

    // No model row, kinds without a class yet, and a creature id without a
    // "BeastieMdl" row (scripts make ids 1500-2000 by name) all fail alike.
    LoadRows(g_BeastieMdlTable, {{"Name", "Id"}, {"Bird", "1"}});
    struct Case {
        int kind;
        uint16_t model;
    } cases[] = {{31, 8}, {22, 1500}, {22, 20002}, {23, 1}, {5, 7}};
    // Each case fails with the same debug line and makes no object.
    for (const Case& c : cases) {
        plat::ClearDebugCapture();
        auto* d = new CObjDesc11;
        d->m_ModelId = c.model;
        EXPECT_EQ(Mng().AddObj(d, c.kind, -1, 0, -1), nullptr);
        ASSERT_FALSE(plat::DebugCaptured().empty());
        EXPECT_EQ(plat::DebugCaptured().back(), "CObjMng::AddObj Error") << c.kind;
    }
    // Only the role from the first call is still filed.
    EXPECT_EQ(Mng().m_Roles.GetCount(), 1);
}

TEST_F(ObjMngTest, AddRoleBuildsItsRecord) {
    LoadRows(g_RoleMdlTable, {{"Name", "Id"}, {"Guard", "7"}});
    g_WorldHooks.createRole = [](int kind) -> CGameObj* { return new CTestObj(kind, "role"); };
    // Flag 0: a kind-31 role with a CObjDesc13 whose rectangle starts at (4,5).
    CGameObj* a = Mng().AddRole(7, 4, 5, 0, -1, 0, -1, 9);
    ASSERT_NE(a, nullptr);
    auto* d13 = dynamic_cast<CObjDesc13*>(a->GetDesc());
    ASSERT_NE(d13, nullptr);
    EXPECT_EQ(a->m_Kind, 31);
    EXPECT_EQ(d13->m_Logic, 1);
    EXPECT_EQ(d13->m_MoveLevel, 3);
    EXPECT_EQ(d13->m_RectX, 4);
    EXPECT_EQ(d13->m_RectY, 5);
    EXPECT_EQ(d13->m_RectW, 4);
    EXPECT_EQ(d13->m_RectH, 4);
    EXPECT_EQ(d13->m_Value, 16);
    EXPECT_EQ(d13->m_ModelId, 7);

    // Reseeding with 99 before the call reproduces the direction AddRole draws with Rand() & 7.
    plat::SRand(99);
    const int dir = plat::Rand() & 7;
    plat::SRand(99);
    // Flag 1: a kind-60 role with a CObjDesc12, patrol point (10,11) and placement 11, left at -1.
    CGameObj* b = Mng().AddRole(7, 4, 5, 1, -1, 0, 10, 11);
    ASSERT_NE(b, nullptr);
    auto* d12 = dynamic_cast<CObjDesc12*>(b->GetDesc());
    ASSERT_NE(d12, nullptr);
    EXPECT_EQ(b->m_Kind, 60);
    EXPECT_EQ(d12->m_Type, 16u);
    EXPECT_EQ(d12->m_Logic, 4);
    EXPECT_EQ(d12->m_MoveLevel, 4);
    EXPECT_EQ(d12->m_Dir, dir);
    EXPECT_EQ(d12->m_PatrolX, 10);
    EXPECT_EQ(d12->m_PatrolY, 11);
    EXPECT_EQ(d12->m_X, 4);
    EXPECT_EQ(b->m_PlaceIndex, -1);
}

TEST_F(ObjMngTest, AddPropChecksTheIdBeforeReadingARow) {
    plat::ClearRecordedMessageBoxes();
    // An id of -1 shows one message box and makes nothing.
    EXPECT_EQ(Mng().AddProp(-1, 1, 1, 0, 1), nullptr);
    ASSERT_EQ(plat::RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(plat::RecordedMessageBoxes()[0].text, "AddProp \xce\xde" "PicID!");
    // An id with no table row returns null without a second message box.
    EXPECT_EQ(Mng().AddProp(42, 1, 1, 0, 1), nullptr);  // no row: no read past it
    EXPECT_EQ(plat::RecordedMessageBoxes().size(), 1u);
}

TEST_F(ObjMngTest, NewMagicPacketBytes) {
    uint8_t p[7];
    MakeNewMagicPacket(p, 0x1234, 0xABCD, 70000);
    // The packet is type byte 8 followed by three little-endian 16-bit fields. 70000 is 0x11170,
    // so only 0x1170 fits, written as 0x70, 0x11.
    const uint8_t want[7] = {8, 0x34, 0x12, 0xCD, 0xAB, 0x70, 0x11};
    EXPECT_EQ(std::vector<uint8_t>(p, p + 7), std::vector<uint8_t>(want, want + 7));
    // Factory hook: registered and filed; none makes nothing.
    EXPECT_EQ(Mng().AddMagic(1, 0, 0, nullptr, 1), nullptr);
    g_WorldHooks.createMagic = [](int, int x, int y, CGameObj*) -> CGameObj* {
        auto* m = new CTestObj(6, "magic");
        m->SetPos(x, y);
        m->Register(-1);
        return m;
    };
    CGameObj* m = Mng().AddMagic(1, 10, 20, nullptr, 1);
    ASSERT_NE(m, nullptr);
    // The hook only registers the object; AddMagic files it in the magic list.
    EXPECT_EQ(m->Owner(), &Mng().m_Magic);
}

TEST_F(ObjMngTest, DropsByHandleAutoAndName) {
    CScene scene("s");
    CScene* keep = g_CurScene;
    // With no current scene the drop is dropped; g_CurScene is still the saved value here.
    Mng().SetPropToObj(1, 1, 1, "x");  // no scene: ignored
    EXPECT_EQ(Mng().m_Drops.GetCount(), 0);
    g_CurScene = &scene;
    CTestObj* plain = Add(31, "plain");
    CTestObj* autoObj = Add(31, "auto");
    auto* d = new CObjDesc11;
    d->SetText("AUTO");
    autoObj->Init(d);
    CTestObj* named = Add(31, "named");
    auto* d2 = new CObjDesc11;
    d2->SetText("Chest");
    named->Init(d2);

    // Drops 10 and 11 are tied to object handles; drops 12 to 14 are tied to names.
    Mng().SetPropToObj(plain->m_Handle, 10, 1, "");
    Mng().SetPropToObj(autoObj->m_Handle, 11, 2, "");
    Mng().SetPropToObj(0, 12, 3, "chest");
    Mng().SetPropToObj(0, 13, 4, "CHEST");
    Mng().SetPropToObj(0, 14, 5, "other");
    // Names compare without case, and the first match in list order (12) is returned.
    EXPECT_EQ(Mng().FindDropByName("Chest")->m_PropId, 12);
    // FindDropByName leaves the drop list's cursor on the entry it returned.
    EXPECT_EQ(Mng().m_Drops.Cursor(), Mng().FindDropByName("chest"));
    EXPECT_EQ(Mng().FindDropByHandle(autoObj->m_Handle)->m_PropId, 11);

    // No prop rows: AddProp makes nothing, but every entry found is gone.
    Mng().DropProps(plain, 0);
    Mng().DropProps(autoObj, 1);
    EXPECT_EQ(Mng().FindDropByHandle(plain->m_Handle), nullptr);
    EXPECT_EQ(Mng().FindDropByHandle(autoObj->m_Handle), nullptr);
    // With flag 0 only the first match by picture name (12) is removed, so 13 remains.
    Mng().DropProps(named, 0);  // one by name
    EXPECT_EQ(Mng().FindDropByName("chest")->m_PropId, 13);
    Mng().SetPropToObj(0, 15, 6, "Chest");
    // With flag 1 every match by name goes, including the 15 added since.
    Mng().DropProps(named, 1);  // all by name
    EXPECT_EQ(Mng().FindDropByName("chest"), nullptr);
    ASSERT_EQ(Mng().m_Drops.GetCount(), 1);
    EXPECT_EQ(Mng().FindDropByName("other")->m_PropId, 14);
    Mng().RemoveDrop(Mng().FindDropByName("other"));
    EXPECT_EQ(Mng().m_Drops.GetCount(), 0);
    g_CurScene = keep;
}

// Objects of kind k with a picture name.
CTestObj* Named(CTestObj* o, const char* pic) {
    auto* d = new CObjDesc11;
    d->SetText(pic);
    o->Init(d);
    return o;
}

TEST_F(ObjMngTest, NameFindersWalkInOrderWithTheirCursors) {
    CTestObj* m1 = Named(AddMech("m1"), "Door");
    Named(AddMech("m2"), "Gate");
    CTestObj* m3 = Named(AddMech("m3"), "door");
    // Pool order is newest first.
    EXPECT_EQ(Mng().FindFirstObjByName("DOOR"), m3);
    // FindNextObjByName goes on from the previous match, skipping m2's "Gate".
    EXPECT_EQ(Mng().FindNextObjByName(), m1);
    EXPECT_EQ(Mng().FindNextObjByName(), nullptr);
    EXPECT_EQ(Mng().FindFirstObjByName("none"), nullptr);

    CTestObj* r1 = Named(Add(31, "r1"), "Guard");
    CTestObj* r2 = Named(Add(31, "r2"), "guard");
    CTestObj* dead = Named(Add(31, "dead"), "Guard");
    CTestObj* removed = Named(Add(31, "removed"), "Guard");
    CTestObj* r3 = Named(Add(40, "r3"), "GUARD");
    Add(31, "nopic");
    // dead is excluded by the isRoleDead hook, removed by its flag, and nopic because it has no
    // name.
    removed->m_Removed = 1;
    static CGameObj* s_Dead;
    s_Dead = dead;
    g_WorldHooks.isRoleDead = [](const CGameObj* r) { return r == s_Dead ? 1 : 0; };
    // The name walk skips dead, removed and unnamed roles and includes kind 40 (r3).
    EXPECT_EQ(Mng().FindRoleByName("guard"), r1);
    EXPECT_EQ(Mng().FindNextRoleByName("guard"), r2);
    // GetRoleByName leaves the walk where it was.
    EXPECT_EQ(Mng().GetRoleByName("guard"), r1);
    EXPECT_EQ(Mng().FindNextRoleByName("guard"), r3);
    EXPECT_EQ(Mng().FindNextRoleByName("guard"), nullptr);
    // An empty name matches nothing.
    EXPECT_EQ(Mng().FindRoleByName(""), nullptr);

    r2->m_PlaceIndex = 4;
    r3->m_PlaceIndex = 4;
    // Both r2 and r3 carry placement 4; the first in role-list order is returned.
    EXPECT_EQ(Mng().FindRoleByPlacement(4), r2);
    EXPECT_EQ(Mng().FindRoleByPlacement(5), nullptr);
    // CTestObj does not leave the pool by itself, so the pool is emptied by hand.
    Mng().m_MechPool.RemoveAll();
}

TEST_F(ObjMngTest, CampRecordsAndRoleMarks) {
    CCampRecord* rec = Mng().AddCampRecord(10000);
    rec->m_Others.Insert(-1, 20000);
    rec->m_Others.Insert(-1, 7);
    // A second add for the same camp returns the existing record.
    EXPECT_EQ(Mng().AddCampRecord(10000), rec);
    EXPECT_EQ(Mng().FindCampRecord(10000), rec);
    EXPECT_EQ(Mng().FindCampRecord(3), nullptr);
    EXPECT_EQ(Mng().CampListHas(10000, 7), 1);
    EXPECT_EQ(Mng().CampListHas(10000, 8), 0);
    // An unknown camp has no list, so the check gives 0.
    EXPECT_EQ(Mng().CampListHas(3, 7), 0);
    for (int i = 0; i < 200; ++i) rec->m_Others.Insert(-1, 100 + i);
    EXPECT_EQ(rec->m_Others.GetCount(), 200);  // at most 200 camps

    Add(31, "a");
    Add(60, "b");
    Add(23, "prop");
    Log().calls.clear();
    // Only roles (kinds 31 and 60) get a talk mark; the prop does not.
    Mng().RefreshRoleMarks();
    EXPECT_EQ(Joined(), "talk a, talk b");
    EXPECT_EQ(Mng().CountLiveBeasties(), 0);
    // A kind-27 object does not raise the count of live creatures.
    Add(27, "not a creature class");  // kind 27 alone is not a live creature
    EXPECT_EQ(Mng().CountLiveBeasties(), 0);
}

TEST_F(ObjMngTest, PlaceAllEntersRolesAndMarksItemCells) {
    CMapGrid grid;
    ASSERT_EQ(grid.Create(8, 8), 1);
    CMapGrid* keep = g_CurMapGrid;
    // PlaceAll works on the current grid, so a local 8x8 grid is set for the duration of the call.
    g_CurMapGrid = &grid;
    Add(31, "r");
    CTestObj* item = Add(23, "item");
    item->SetTilePos(3, 4);
    CTestObj* corpse = Add(25, "corpse");
    corpse->SetTilePos(5, 5);
    CTestObj* far = Add(23, "far");
    far->SetTilePos(50, 50);  // outside the grid: nothing
    Log().calls.clear();
    Mng().PlaceAll();
    // Restored before the checks, while the local grid is still alive.
    g_CurMapGrid = keep;
    // The role enters the grid. No enter call is logged for the item or the corpse.
    EXPECT_EQ(Joined(), "enter r 1");
    // The item's cell stores the low 16 bits of its handle.
    EXPECT_EQ(grid.GetCell(3, 4)->m_GroundObj, static_cast<uint16_t>(item->m_Handle));
    // The corpse at (5,5) leaves the cell's ground object at kNoObj.
    EXPECT_EQ(grid.GetCell(5, 5)->m_GroundObj, kNoObj);
}

struct PreloadLog {
    // The hook lambdas capture nothing, so they record into this function-local static list.
    static std::vector<std::string>& Calls() {
        static std::vector<std::string> c;
        return c;
    }
};

TEST_F(ObjMngTest, PreloadLoadsRunsOfFramesOncePerModel) {
    // Columns 7-11 and the items of 13 (up to 65535), joined into runs one
    // direction count (8) apart.
    LoadRows(g_RoleMdlTable, {{"Name", "Id", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "c10", "c11", "c12",
                               "c13"},
                              {"Guard", "7", "", "", "", "", "1", "116", "100", "108", "200", "", "", "300*308*65535*400"},
                              {"Cat", "9", "", "", "", "", "", "50", "", "", "", "", "", ""}});
    // Hooks the preloader needs: model row, camp, direction count (8), frame loading, logging and
    // progress.
    g_WorldHooks.getRoleModelRow = [](const CGameObj* r) -> const CTxtRow* {
        return g_RoleMdlTable.GetRow(r->m_ModelId);
    };
    g_WorldHooks.getRoleCamp = [](const CGameObj* r) { return r->m_DataId; };
    g_WorldHooks.getRoleDirCount = [](const CGameObj*) { return 8; };
    g_WorldHooks.setSpriteFrame = [](CGameObj*, int a, int n) {
        PreloadLog::Calls().push_back(std::to_string(a) + "+" + std::to_string(n));
    };
    g_WorldHooks.logLoading = [](int p, const char* name, const char* step) {
        PreloadLog::Calls().push_back(std::to_string(p) + " " + name + " " + step);
    };
    g_WorldHooks.drawLoadingProgress = [](int n) { PreloadLog::Calls().push_back("progress " + std::to_string(n)); };
    PreloadLog::Calls().clear();

    CTestObj guard(31), guard2(31), cat(31), catPlayer(31);
    guard.m_ModelId = guard2.m_ModelId = 7;
    cat.m_ModelId = catPlayer.m_ModelId = 9;
    catPlayer.m_DataId = 10000;  // a player camp preloads without column 6
    // Nothing is loaded until the hostHasClient hook reports 1.
    Mng().PreloadRoleFrames(&guard);  // no client: nothing
    EXPECT_TRUE(PreloadLog::Calls().empty());
    g_WorldHooks.hostHasClient = [] { return 1; };
    Mng().PreloadRoleFrames(&guard);
    Mng().PreloadRoleFrames(&guard2);
    // Guard's 100, 108 and 116 are 8 apart and form one run, 100+24. 200 stands alone as 200+8. In
    // column 13, 300 and 308 give 300+16, and reading stops at 65535, so 400 is never read. guard2
    // shares model 7 and adds nothing.
    const std::vector<std::string> want = {"100+24", "200+8", "300+16", "progress 1", "10 End Guard 7"};
    EXPECT_EQ(PreloadLog::Calls(), want);
    EXPECT_EQ(Mng().IsPreloaded(7), 1);

    PreloadLog::Calls().clear();
    // Cat's row has no column-6 value, so nothing loads, but model 9 is still marked as preloaded.
    Mng().PreloadRoleFrames(&cat);  // nothing to load, but noted
    EXPECT_TRUE(PreloadLog::Calls().empty());
    EXPECT_EQ(Mng().IsPreloaded(9), 1);
    // catPlayer uses model 9, which is already marked, so nothing is loaded again.
    Mng().PreloadRoleFrames(&catPlayer);
    EXPECT_TRUE(PreloadLog::Calls().empty());
}

// A range with no free handle makes no object: it would be filed nowhere
// and never freed.
TEST_F(ObjMngTest, AFullHandleRangeMakesNoObject) {
    LoadRows(g_RoleMdlTable, {{"Name", "Id"}, {"Guard", "7"}});
    g_WorldHooks.createRole = [](int kind) -> CGameObj* { return new CTestObj(kind, "role"); };
    CTestObj filler(1);
    // Allocate returns 0 once the lower range is full, which ends the loop.
    while (Table().Allocate(&filler)) {}
    plat::ClearDebugCapture();
    auto* desc = new CObjDesc11;
    desc->m_ModelId = 7;
    EXPECT_EQ(Mng().AddObj(desc, 40, -1, 0, -1), nullptr);
    EXPECT_EQ(Mng().m_Roles.GetCount(), 0);
    ASSERT_FALSE(plat::DebugCaptured().empty());
    EXPECT_EQ(plat::DebugCaptured().back(), "CObjMng::AddObj Error: no free handle");
    ASSERT_FALSE(Log().calls.empty());
    // The role made by the factory hook is deleted again instead of being left unfiled.
    EXPECT_EQ(Log().calls.back(), "delete role");
    // A free lower slot again: the same call succeeds.
    Table().FreeIndex(5);
    auto* again = new CObjDesc11;
    again->m_ModelId = 7;
    CGameObj* role = Mng().AddObj(again, 40, -1, 0, -1);
    ASSERT_NE(role, nullptr);
    // Slot 5 is the only free lower slot, so the new role gets index 5.
    EXPECT_EQ(role->m_Handle & 0x7FFF, 5u);
}

} // namespace
